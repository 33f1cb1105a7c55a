// The single pass over a holder report file: structure checks, counts, totals, the
// summary comparison and the scoring, kept in memory until the whole file is accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Currency.h"
#include "ReportScore.h"
#include "ReportText.h"
#include "errors.h"
#include "progress.h"

namespace qorva {

// Results of one holder report, in file order: what the command line prints and what the
// data module publishes into its datasets. "Sum" values are the summary record's own.
struct TTempRecord {
  std::string HolderName;       // trimmed; report text (Latin-1)
  bool SummaryMatches = false;  // the summary record agrees with the counts and totals
  std::int32_t NumProps = 0;
  std::int32_t SumProps = 0;
  std::int32_t NumRecCount = 0;  // holder and summary records included
  std::int32_t SumRecCount = 0;
  std::int32_t NumOwners = 0;  // property records plus owner records
  std::int32_t SDBoxes = 0;
  double Score = 0;  // unrounded
  Currency CashRemit;
  Currency SumCashRemit;
  double SharesRemit = 0;
  double SumSharesRemit = 0;
};

struct TReportResults {
  std::vector<TTempRecord> TempArray;
  std::vector<TTempReportScore> TempReportScore;              // eleven rows per report
  std::vector<TCategoryRecords> PenalisedRecords;             // one per report, in file order
  std::string FileCreator, SoftwareVersion, SoftwareContact;  // from the last summary record
  bool AllReportsPass = true;

  // The score rows of report `index` (from 0), in category order: the reports close in
  // file order, eleven rows each.
  std::span<const TTempReportScore> ScoresOf(std::size_t index) const {
    return std::span<const TTempReportScore>(TempReportScore)
        .subspan(index * kScoreCategoryCount, kScoreCategoryCount);
  }
};

// The summary comparison as the datasets and the command line show it.
inline const char* SummaryText(bool matches) { return matches ? "Match" : "No Match"; }

// One line without its line break. For a line longer than the read block, `text` holds
// only its head (every field lies there) and the punctuation of the whole line is given.
struct TReportLine {
  std::string_view text;
  std::size_t length = 0;  // of the whole line
  bool punctuation_known = false;
  bool punctuation = false;
};

// A structural error at the current line; ends the load. Its message is the line error's
// inner text ("Empty Owner Lastname.").
class TLineError : public Error {
 public:
  explicit TLineError(const std::string& message, std::string field = {},
                      std::optional<TColumn> column = {})
      : Error(ErrorKind::Damaged, message), field(std::move(field)), column(column) {}

  // The field at fault, when the error is about one: its name and place in the line.
  std::string field;
  std::optional<TColumn> column;
};

class TReportPass {
 public:
  // `now`: the current moment, against which dates are judged.
  explicit TReportPass(double now) : now_(now) {}

  // Processes one line; empty lines are skipped. Throws TLineError.
  void Line(const TReportLine& line);
  // End-of-file check. Throws TLineError.
  void Finish();

  std::int64_t LineCounter() const { return LineCounter_; }
  // Line of the file of the last non-empty line, empty lines counted.
  std::int64_t PhysicalLine() const { return LastNonEmptyLine_; }
  // Length of the open report's holder record; 0 when no report is open.
  std::size_t HolderLength() const { return Report_In_Process_ ? HolderLength_ : 0; }
  TReportResults& Results() { return results_; }
  // Keeps every penalised record of file line `line` (empty lines counted), beyond the cap.
  void KeepAllAt(std::int64_t line) { KeepAllAt_ = line; }
  // Some count does not fit the 32-bit integers it is published as (a file of many
  // gigabytes): the load is refused.
  bool TooLarge() const { return TooLarge_ || ReportCount_ > INT32_MAX; }

 private:
  void HolderRecord(const TReportLine& line);
  void SummaryRecord(std::string_view text, char type);
  void PropertyRecord(std::string_view text);
  void OwnerRecord(std::string_view text);
  void OtherDetailRecord(std::string_view text, char type);
  void PunctuationTest(const TReportLine& line, char type);
  void ZeroValueTest();
  void DateTest(std::string_view text, TColumn column, const char* name, double window);
  // Keeps a penalised record of the open report; `reason` is only built when it is kept.
  template <class Reason>
  void Keep(int category, std::int64_t line, const char* field, Reason&& reason);

  const double now_;
  TReportResults results_;
  std::int64_t LineCounter_ = 0;
  std::int64_t PhysicalLine_ = 0;      // every line, empty ones too
  std::int64_t LastNonEmptyLine_ = 0;  // PhysicalLine_ of the last non-empty line
  std::int64_t PropLine_ = 0;          // line of the current property record
  std::int64_t KeepAllAt_ = 0;
  std::size_t HolderLength_ = 0;
  TCategoryRecords* records_ = nullptr;  // of the open report
  std::int64_t ReportCount_ = 0;
  bool TooLarge_ = false;
  bool Report_In_Process_ = false;
  bool QORVA_Revised_ = false;
  TReportCounts counts_;
  std::int64_t CashRemitted_ = 0;  // currency: ten-thousandths
  long double Shares_ = 0;
  bool PropHasValue_ = false;
  bool PropBadDate_ = false;
  TScoreCounters score_;
};

struct TLoadOptions {
  std::size_t block_size = 1u << 20;
  // Hears the bytes read so far of the file's size; its Cancelled stops the load.
  Progress progress;
  // A line of the file (empty lines counted) being described: its penalised records are all
  // kept, and a line error keeps the results of the reports read so far. 0: none.
  std::int64_t described_line = 0;
};

struct TLoadOutcome {
  // CannotAccess: unreadable, or too large for the published counts.
  enum Kind { Loaded, CannotAccess, Empty, LineError, Cancelled } kind = Loaded;
  std::int64_t line = 0;  // for LineError: non-empty lines counted
  std::string message{};  // inner text of a LineError
  std::string field{};    // for a LineError: the field at fault, when it is about one
  // For a LineError: what locates the fault (the field's columns, the text found there, a
  // hint at a recognisable cause), lines separated by carriage returns; may be empty. For
  // CannotAccess after a failed read: the system's reason.
  std::string detail{};
  std::int64_t physical_line = 0;  // the offending line's place among all lines of the file
  std::string line_start{};        // its first kLineStartKept characters, kept from the pass
  bool line_cut = false;           // the line is longer than line_start
  TReportResults results{};        // for Loaded, and a LineError with described_line
};

inline constexpr std::size_t kLineStartKept = 1024;

// What a failed load shows: the line error's box text ("Error in line ...") or the whole
// message; nothing for a cancelled load. `name` is the file's path, or what stands for it.
std::string LoadFailureText(const TLoadOutcome& outcome, const std::string& name);
std::string LineErrorText(std::int64_t line, const std::string& message);

// Reads and checks the whole file; shows nothing. Never throws.
TLoadOutcome LoadReportFile(const std::string& path, const TLoadOptions& options = {});
// The same on an open stream (standard input, a pipe), read once; `size` is its size when
// known, else 0 (for progress only).
TLoadOutcome LoadReportStream(std::FILE* in, std::uint64_t size, const TLoadOptions& options = {});

// The detail text of a line error on `line` (its head) of `length` characters;
// `holder_length` is the open report's holder record length (0: none).
std::string LineErrorDetail(const TLineError& error, std::string_view line, std::size_t length,
                            std::size_t holder_length);

}  // namespace qorva
