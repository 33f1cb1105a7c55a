/*
 * Loads one report file, or standard input, for the command line and holds the messages shown
 * meanwhile. Constructing a CliSession installs its CliMessages as the message helper, and
 * destroying it restores the previous helper. Messages from the loader and the envelope therefore
 * wait in held_ until Report prints them as errors or warnings. Load first checks the path with
 * the file system so that a missing or unreadable file gets a precise reason. It then runs the
 * loader, with progress when set, and turns any failure into a Rejection that rejection() and
 * ShowOffendingLine read.
 */
#include "cli_session.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "PassRule.h"
#include "platform.h"
#include "text_encoding.h"

namespace qorva::cli {

// The kind is ignored; Report chooses the prefix from whether the operation failed.
void CliMessages::Show(MessageKind, const std::string& text) { held_.push_back({false, text}); }

void CliMessages::ShowDetailed(MessageKind, const std::string& text, const std::string& detail) {
  held_.push_back({false, text, detail});
}

bool CliMessages::AskYesNo(const std::string& text) {
  // Answers No at once and keeps the question with " [No]", so the user sees what was declined.
  held_.push_back({true, text + " [No]"});
  return false;
}

void CliMessages::Report(bool failed) {
  for (const Held& h : held_) {
    std::string lines = MessageAsLines(h.text);
    while (!lines.empty() && lines.back() == '\n') lines.pop_back();
    const std::string subject = subject_.empty() ? "" : PrintableName(subject_) + ": ";
    std::fprintf(stderr, "%s%s%s\n",
                 h.question ? "qorva: "
                 : failed   ? "qorva: error: "
                            : "qorva: warning: ",
                 subject.c_str(), PrintableMessage(lines).c_str());
    std::string detail = MessageAsLines(h.detail);
    while (!detail.empty() && detail.back() == '\n') detail.pop_back();
    if (!detail.empty()) std::fprintf(stderr, "%s\n", PrintableMessage(detail).c_str());
  }
  // Cleared so a later Report does not print the same messages again.
  held_.clear();
}

// The previous helper is saved here and put back by the destructor, so sessions nest.
CliSession::CliSession() : previous_helper_(SetMessages(&messages_)) {}

CliSession::~CliSession() { SetMessages(previous_helper_); }

bool CheckedFile::all_pass() const { return FileMayBeEncrypted(results); }

namespace {

// Why `path` cannot be loaded before the loader tries: "No such file" only when it is missing;
// otherwise the system's reason (a folder without search permission, an unreadable file).
std::string CannotOpen(const std::string& path) {
  const std::filesystem::path where = platform::PathFromUtf8(path);
  std::error_code ec;
  const auto status = std::filesystem::status(where, ec);
  // Only a missing path gets "No such file"; every other status error carries the system's
  // message.
  if (ec == std::errc::no_such_file_or_directory) return "No such file: " + path;
  if (ec) return "Cannot open " + path + ": " + ec.message();
  if (std::filesystem::is_directory(status)) return "Is a folder, not a report file: " + path;
  // A named pipe or a device can be read only once: the loader's own opening tells.
  if (!std::filesystem::is_regular_file(status)) return "";
  // errno is reset so a stale value is never reported. If opening fails without setting it, the
  // fallback text is used.
  errno = 0;
  std::ifstream in(where, std::ios::binary);
  if (in) return "";
  const int error = errno;
  return "Cannot open " + path + ": " +
         (error ? std::generic_category().message(error) : std::string("cannot be read"));
}

}  // namespace

bool CliSession::Reject(Rejection rejection, const std::string& text, const std::string& detail) {
  ShowWarning(text, detail);
  // Prints the held messages, this one included, as errors now.
  ReportMessages(true);
  rejection_ = std::move(rejection);
  return false;
}

bool CliSession::Load(const std::string& path) {
  file_ = path;
  // Reset first, so neither state reflects an earlier load after this one fails.
  results_ = {};
  rejection_ = {};
  // "-" skips the up-front check and the progress line; standard input is read once, by the
  // loader.
  const bool standard_input = path == "-";
  if (!standard_input)
    if (const std::string problem = CannotOpen(path); !problem.empty())
      return Reject({std::nullopt, problem}, problem);

  TLoadOptions options;
  if (progress_ && !standard_input) {
    progress_->Start("Checking");
    options.progress = progress_->Reporter();
  }
  TLoadOutcome outcome;
  if (standard_input) {
    // Binary mode passes bytes through unchanged where the platform would translate line endings.
    platform::SetBinaryMode(stdin);
    outcome = LoadReportStream(stdin, 0, options);
  } else {
    outcome = LoadReportFile(path, options);
  }
  if (progress_ && !standard_input) progress_->Finish();

  // Built before the switch because the cases below move fields out of `outcome`.
  const std::string text = LoadFailureText(outcome, standard_input ? "standard input" : path);
  switch (outcome.kind) {
    case TLoadOutcome::Loaded:
      results_ = std::move(outcome.results);
      return true;
    case TLoadOutcome::LineError:
      // A line error keeps the line's numbers and start for ShowOffendingLine.
      return Reject({outcome.line, outcome.message, outcome.physical_line,
                     std::move(outcome.line_start), outcome.line_cut},
                    text, outcome.detail);
    default:
      return Reject({std::nullopt, text}, text, outcome.detail);
  }
}

void ShowOffendingLine(const Rejection& error) {
  // Prints nothing for rejections that are not line errors, or when no line start was kept.
  if (!error.line || error.line_start.empty()) return;
  // The start of the line, as kept by the loader's one pass over the input.
  std::string start = error.line_start.substr(0, 72);
  // Marked cut when the loader says the line goes on, or when more than 72 characters were kept.
  // Example: a kept start of 100 characters prints its first 72, then " ...".
  const bool cut = error.line_cut || error.line_start.size() > start.size();
  while (!start.empty() && start.back() == ' ') start.pop_back();
  std::fprintf(stderr, "Line %lld (line %lld of the file, empty lines included) starts:\n  %s%s\n",
               static_cast<long long>(*error.line), static_cast<long long>(error.physical_line),
               TerminalTextFromLatin1(start).c_str(), cut ? " ..." : "");
}

}  // namespace qorva::cli
