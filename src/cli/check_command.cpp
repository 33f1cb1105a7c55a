// qorva check FILE...|- [--json] [--scores] [--details] [--csv OUT]
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "AtomicOutput.h"
#include "PenalisedRecordsCsv.h"
#include "check_json.h"
#include "check_report.h"
#include "cli_session.h"
#include "command.h"
#include "interrupt.h"

namespace qorva::cli {
namespace {

struct CheckOptions {
  std::vector<std::string> files;
  bool json = false, scores = false, details = false, quiet = false;
  std::string csv;
};

// Streams into an atomic output in large pieces, so a long export is never held whole.
class AtomicOutputBuffer : public std::streambuf {
 public:
  explicit AtomicOutputBuffer(TAtomicOutput& out) : out_(out) { setp(buf_, buf_ + sizeof buf_); }
  ~AtomicOutputBuffer() override = default;

 protected:
  int_type overflow(int_type ch) override {
    Drain();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    return traits_type::not_eof(ch);
  }
  int sync() override {
    Drain();
    return 0;
  }

 private:
  void Drain() {
    out_.Write(pbase(), static_cast<std::size_t>(pptr() - pbase()));  // throws on failure
    setp(buf_, buf_ + sizeof buf_);
  }
  TAtomicOutput& out_;
  char buf_[1 << 16];
};

// Writes every kept record as CSV to `path`, whole or not at all.
bool WriteCsv(const TReportResults& results, const std::string& path) {
  try {
    TAtomicOutput out(path, platform::FileAccess::Usual);
    AtomicOutputBuffer buffer(out);
    std::ostream stream(&buffer);
    stream.exceptions(std::ios::badbit);
    WritePenalisedRecordsCsv(stream, results);
    stream.flush();
    out.Commit();
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qorva: error: %s\n", PrintableMessage(e.what()).c_str());
    return false;
  }
}

// What a loaded file's check prints for people: the table, and the records that cost points.
std::string TextFor(const CheckOptions& o, const CheckedFile& checked) {
  std::string before_verdict;
  if (o.details) before_verdict = PenalisedRecordsText(checked);
  std::string out = ReportTable(checked, o.scores, before_verdict);
  if (!checked.all_pass() && !o.details && LosesPoints(checked.results))
    out += "The records that cost points: qorva check --details (or --csv FILE).\n";
  return out;
}

int StatusOf(const CheckedFile& checked) { return checked.all_pass() ? kExitOk : kExitFailed; }

int RunCheck(const CheckOptions& o) {
  const std::string& file = o.files.front();
  CliSession session;
  ProgressLine progress(stderr, ProgressLine::ShownOn(stderr, o.quiet));
  session.SetProgress(&progress);
  if (!session.Load(file)) {
    ShowOffendingLine(session.rejection());
    if (o.json) WriteRejectedJson(stdout, file, session.rejection());
    return kExitRejected;
  }

  const CheckedFile checked = session.checked();
  if (o.json) {
    WriteLoadedJson(stdout, checked);
  } else {
    const std::string out = TextFor(o, checked);
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  if (!o.csv.empty() && !WriteCsv(checked.results, o.csv)) return kExitRejected;
  return StatusOf(checked);
}

// The CSV of several files, filled as each is checked so that no file's results are kept:
// written whole at the end, or not at all once something failed.
class FilesCsv {
 public:
  explicit FilesCsv(const std::string& path) {
    Try([&] {
      out_.emplace(path, platform::FileAccess::Usual);
      buffer_ = std::make_unique<AtomicOutputBuffer>(*out_);
      stream_ = std::make_unique<std::ostream>(buffer_.get());
      stream_->exceptions(std::ios::badbit);
      WritePenalisedRecordsCsvTitle(*stream_, true);
    });
  }
  void Add(const CheckedFile& checked) {
    Try([&] { WritePenalisedRecordsCsvRows(*stream_, checked.results, checked.file); });
  }
  // Prints why on stderr and returns false when the file was not written.
  bool Commit() {
    Try([&] {
      stream_->flush();
      out_->Commit();
    });
    if (!error_.empty())
      std::fprintf(stderr, "qorva: error: %s\n", PrintableMessage(error_).c_str());
    return error_.empty();
  }

 private:
  template <typename Step>
  void Try(Step step) {
    if (!error_.empty()) return;
    try {
      step();
    } catch (const std::exception& e) {
      error_ = e.what();
      stream_.reset();
      buffer_.reset();
      out_.reset();  // the partial file goes
    }
  }

  std::optional<TAtomicOutput> out_;
  std::unique_ptr<AtomicOutputBuffer> buffer_;
  std::unique_ptr<std::ostream> stream_;
  std::string error_;
};

// One line for a rejected file among several: what stderr says at length.
std::string RejectedLine(const Rejection& rejection) {
  std::string why;
  if (rejection.line) {
    why = "error in line " + std::to_string(*rejection.line) + ": ";
    why += PrintableMessage(rejection.message);
  } else {
    // "File is empty.\r\rUnable to proceed.\r" reads "File is empty. Unable to proceed."
    std::string lines = MessageAsLines(rejection.message), word;
    for (char c : lines + "\n") {
      if (c != '\n') {
        word += c;
        continue;
      }
      while (!word.empty() && word.back() == ' ') word.pop_back();
      if (!word.empty()) why += (why.empty() ? "" : " ") + word;
      word.clear();
    }
    why = PrintableMessage(why);
  }
  return "REJECTED: " + why + "\n";
}

// Each file in turn, then (as text) a summary of all; the worst status of the files.
int RunCheckFiles(const CheckOptions& o) {
  std::optional<FilesCsv> csv;
  if (!o.csv.empty()) {
    // The CSV's working file lives for the whole run: a signal stops the run between two
    // files instead, and the working file goes.
    CatchInterrupts();
    csv.emplace(o.csv);
  }
  std::vector<FileVerdict> verdicts;
  int status = kExitOk;
  for (const std::string& file : o.files) {
    if (!o.json) {
      const std::string heading =
          (verdicts.empty() ? "" : "\n") + std::string("==> ") + PrintableName(file) + " <==\n";
      std::fputs(heading.c_str(), stdout);
    }
    std::fflush(stdout);  // the heading before what stderr says of the file
    CliSession session;
    ProgressLine progress(stderr, ProgressLine::ShownOn(stderr, o.quiet));
    session.SetProgress(&progress);
    session.SetSubject(file);
    FileVerdict verdict{file};
    if (!session.Load(file)) {
      ShowOffendingLine(session.rejection());
      if (o.json)
        WriteRejectedJson(stdout, file, session.rejection(), JsonLayout::OneLine);
      else
        std::fputs(RejectedLine(session.rejection()).c_str(), stdout);
      verdict.status = kExitRejected;
    } else {
      const CheckedFile checked = session.checked();
      if (o.json) {
        WriteLoadedJson(stdout, checked, JsonLayout::OneLine);
      } else {
        const std::string out = TextFor(o, checked);
        std::fwrite(out.data(), 1, out.size(), stdout);
      }
      if (csv) csv->Add(checked);
      verdict.reports = checked.results.TempArray.size();
      verdict.failing = FailingReports(checked.results);
      verdict.status = StatusOf(checked);
    }
    status = std::max(status, verdict.status);
    verdicts.push_back(std::move(verdict));
    if (Interrupted()) {
      csv.reset();
      std::fprintf(stderr, "qorva: interrupted; no CSV file has been written.\n");
      return InterruptedExitStatus();
    }
  }
  if (!o.json) std::fputs(FilesSummary(verdicts).c_str(), stdout);
  if (csv && !csv->Commit()) return kExitRejected;
  return status;
}

CommandRun SetupCheck(CLI::App& app) {
  auto o = std::make_shared<CheckOptions>();
  app.add_option("FILE", o->files,
                 "the holder report files, checked in turn; - reads one from standard input")
      ->required()
      ->type_name("");
  auto* json = app.add_flag("--json", o->json,
                            "print one JSON document instead of the table (with each category's "
                            "penalized records); with several files one per file, one per line");
  app.add_flag("--scores", o->scores, "also list each report's eleven score categories");
  app.add_flag("--details", o->details,
               "also list, per category, the records that cost points (line and reason; 20 "
               "each)")
      ->excludes(json);
  app.add_option("--csv", o->csv,
                 "write every kept penalized record (up to 1,000 per report and category) to "
                 "OUT as CSV: holder id, holder name, category, line, reason (with several "
                 "files, the file first)")
      ->type_name("OUT");
  app.add_flag("--quiet", o->quiet, "no progress indicator (shown on a terminal for long work)");
  return [o] {
    if (std::count(o->files.begin(), o->files.end(), "-") > 1)
      return UsageError("qorva", "check", "standard input (-) can be read only once");
    return o->files.size() == 1 ? RunCheck(*o) : RunCheckFiles(*o);
  };
}

}  // namespace

const Command kCheckCommand{
    "check", "Checks a holder report file: structure, summary totals and quality scores.",
    "Exit status:\n"
    "  0   the file loaded and every report passes\n"
    "  1   the file loaded, but some report fails (summary mismatch or score below "
    "75)\n"
    "  2   the file was rejected: a line error, unreadable, empty or missing; or the CSV "
    "file could not be written\n"
    "  64  bad command line\n"
    "\n"
    "With several files, each is checked in turn under its name, then a summary table\n"
    "follows; the exit status is the worst of the files' (2 over 1 over 0).\n",
    SetupCheck};

}  // namespace qorva::cli
