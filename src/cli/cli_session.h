// Loading a report file from the command line: the loader's result as it comes, progress on
// stderr, and the messages of a failure printed on stderr.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ReportLoader.h"
#include "program.h"
#include "progress_line.h"
#include "w_dialog.h"

namespace qorva::cli {

// Holds the messages that the loader and the envelope show until the operation ends, so that
// they print as "error:" when it failed and "warning:" when it went through anyway.
// Questions get the answer No (the command line never waits for input).
class CliMessages : public IMessageHelper {
 public:
  void Show(MessageKind kind, const std::string& text) override;
  // The detail prints as lines after the message.
  void ShowDetailed(MessageKind kind, const std::string& text, const std::string& detail) override;
  bool AskYesNo(const std::string& text) override;
  // Prints what is held on stderr, each message with its prefix, and forgets it.
  void Report(bool failed);
  // Names the file in each message ("qorva: error: FILE: ..."), for a run over several.
  void SetSubject(std::string file) { subject_ = std::move(file); }

 private:
  struct Held {
    bool question;
    std::string text;
    std::string detail{};
  };
  std::vector<Held> held_;
  std::string subject_;
};

// Why a file was not loaded.
struct Rejection {
  std::optional<std::int64_t> line;  // for a line error: non-empty lines counted
  std::string message;               // a line error's inner text, else the whole message
  // For a line error: the line's place among all lines of the file and its start, kept from
  // the one read.
  std::int64_t physical_line = 0;
  std::string line_start{};
  bool line_cut = false;  // the line goes on beyond line_start
};

// A loaded file as the command line reports it: its name as given and the loader's results.
struct CheckedFile {
  std::string file;
  const TReportResults& results;
  // Every report passes and there is at least one: the file may be sealed.
  bool all_pass() const;
};

class CliSession {
 public:
  CliSession();
  ~CliSession();
  CliSession(const CliSession&) = delete;
  CliSession& operator=(const CliSession&) = delete;

  // Loads `path`, or standard input for "-" (read once). A file that is missing, a folder or
  // cannot be opened is rejected up front, with the system's reason. On failure prints why
  // on stderr and returns false; rejection() then says why.
  bool Load(const std::string& path);
  // Shows the load's progress on `line` (not owned; nullptr for none).
  void SetProgress(ProgressLine* line) { progress_ = line; }
  // Prints the messages shown since the last load or report (an envelope run's).
  void ReportMessages(bool failed) { messages_.Report(failed); }
  // Names `file` in the messages printed from now on (see CliMessages::SetSubject).
  void SetSubject(std::string file) { messages_.SetSubject(std::move(file)); }

  // The last successful load.
  CheckedFile checked() const { return {file_, results_}; }
  const Rejection& rejection() const { return rejection_; }

 private:
  bool Reject(Rejection rejection, const std::string& text, const std::string& detail = {});

  CliMessages messages_;
  IMessageHelper* previous_helper_;
  ProgressLine* progress_ = nullptr;
  std::string file_;
  TReportResults results_;
  Rejection rejection_;
};

// Prints, on stderr, the start of the line that a line error names, so that the user finds
// it at once.
void ShowOffendingLine(const Rejection& rejection);

}  // namespace qorva::cli
