/*
 * Formats the loader's results as terminal text for people. ReportTable gives the file header, the
 * reports grid, a reported-versus-counted table for each report whose summary does not match,
 * optional per-category score tables and a closing verdict. A small Table class sizes each column
 * by the code points of text already converted for the terminal, so Latin-1 report text is
 * converted in Add, before Render measures it. The grid, the failing count and FailingReports all
 * judge a report with ReportPasses, while the closing PASS comes from CheckedFile::all_pass.
 * PenalisedRecordsText lists the records that cost points, and FilesSummary tabulates a run over
 * several files.
 */
#include "check_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "PassRule.h"
#include "ReportDisplay.h"
#include "SealRefusal.h"
#include "text_encoding.h"

namespace qorva::cli {
namespace {

// Display width of terminal text (one column per code point).
std::size_t PrintableWidth(const std::string& printable) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é" stored as C3 A9
  // counts as one column; this holds only for text already converted to UTF-8.
  std::size_t width = 0;
  for (unsigned char c : printable)
    if ((c & 0xc0) != 0x80) ++width;
  return width;
}

// In the title line, Right and Centre columns are both centred; Left columns stay left.
enum class Align { Left, Right, Centre };

struct Column {
  std::string title;
  Align align;
};

// Lays out rows of cells under titles, each column as wide as its widest cell.
class Table {
 public:
  explicit Table(std::vector<Column> columns) : columns_(std::move(columns)) {}
  // Cells of report text, or (`printable`) made for the terminal already.
  void Add(std::vector<std::string> cells, bool printable = false) {
    // Converting here, before Render takes widths, makes widths count terminal code points rather
    // than Latin-1 bytes.
    if (!printable)
      for (auto& cell : cells) cell = TerminalTextFromLatin1(cell);
    rows_.push_back(std::move(cells));
  }
  std::string Render(const std::string& indent) const {
    std::vector<std::size_t> widths;
    // Widths start at each title's width, so a column is never narrower than its title; cells
    // beyond the last column are not measured.
    for (const auto& c : columns_) widths.push_back(PrintableWidth(c.title));
    for (const auto& row : rows_)
      for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i)
        widths[i] = std::max(widths[i], PrintableWidth(row[i]));
    std::string out;
    // Written straight into `out`: a table may have a row per holder report.
    auto line = [&](const std::vector<std::string>& cells, bool title) {
      static const std::string kNone;
      // The trimming below stops at `start`, so it removes only this line's trailing spaces and
      // never text from earlier lines.
      const std::size_t start = out.size();
      out += indent;
      for (std::size_t i = 0; i < columns_.size(); ++i) {
        // A row shorter than the columns is padded with empty cells.
        const std::string& cell = i < cells.size() ? cells[i] : kNone;
        // No underflow: widths[i] is at least the width of every title, rule and row cell in
        // column i.
        const std::size_t gap = widths[i] - PrintableWidth(cell);
        const Align align =
            title && columns_[i].align != Align::Left ? Align::Centre : columns_[i].align;
        // Example: gap 5 gives 2 spaces before and 3 after when centred, and 5 before and 0 after
        // when right-aligned.
        std::size_t before = align == Align::Right ? gap : align == Align::Centre ? gap / 2 : 0;
        if (i) out += "  ";
        out.append(before, ' ');
        out += cell;
        out.append(gap - before, ' ');
      }
      while (out.size() > start && out.back() == ' ') out.pop_back();
      out += '\n';
    };
    std::vector<std::string> titles;
    for (const auto& c : columns_) titles.push_back(c.title);
    line(titles, true);
    std::vector<std::string> rules;
    for (std::size_t w : widths) rules.push_back(std::string(w, '-'));
    // One dash per column of width, so each rule is exactly as wide as its column.
    line(rules, false);
    for (const auto& row : rows_) line(row, false);
    return out;
  }

 private:
  std::vector<Column> columns_;
  std::vector<std::vector<std::string>> rows_;
};

// Strips every trailing byte at or below space, control bytes included, from the padded header
// fields.
std::string TrimRight(std::string s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  return s;
}

// Whole scores as they are, others unrounded.
std::string Score(double score) {
  // Example: 100.0 prints as "100", while 74.6 goes to UnroundedScoreText. The 1e6 bound keeps the
  // int cast in range.
  if (score == std::floor(score) && std::fabs(score) < 1e6)
    return std::to_string(static_cast<int>(score));
  return UnroundedScoreText(score);
}

// A report's values as the grid and the summary window show them.
struct ReportTexts {
  // Built once per report, so the grid and the mismatch table show the same texts.
  explicit ReportTexts(const TTempRecord& r)
      : pass(ReportPasses(r.SummaryMatches, r.Score)),
        file_score(FileScore(r.Score)),
        props(CountText(r.NumProps)),
        cash(MoneyText(r.CashRemit)),
        shares(SharesText(r.SharesRemit)) {}
  bool pass;
  std::int32_t file_score;
  std::string props, cash, shares;
};

}  // namespace

bool LosesPoints(const TReportResults& results) {
  // Stops at the first category of any report that has a penalised record.
  for (const TTempReportScore& s : results.TempReportScore)
    if (s.RecordsPenalized > 0) return true;
  return false;
}

std::size_t FailingReports(const TReportResults& results) {
  std::size_t failing = 0;
  for (const TTempRecord& r : results.TempArray)
    if (!ReportPasses(r.SummaryMatches, r.Score)) ++failing;
  return failing;
}

std::string FilesSummary(const std::vector<FileVerdict>& files) {
  Table table({{"File", Align::Left},
               {"Reports", Align::Right},
               {"Failing Reports", Align::Right},
               {"Verdict", Align::Left}});
  std::size_t sealable = 0;
  for (const FileVerdict& f : files) {
    // A rejected file has no reports, so its counts show as "-".
    const bool loaded = f.status != kExitRejected;
    // Only kExitOk counts as sealable; a loaded file whose reports fail shows as FAIL.
    sealable += f.status == kExitOk;
    // Passed as printable because PrintableName has already converted the name; converting it
    // again would mangle it.
    table.Add({PrintableName(f.file), loaded ? std::to_string(f.reports) : "-",
               loaded ? std::to_string(f.failing) : "-",
               f.status == kExitOk ? "PASS"
               : loaded            ? "FAIL"
                                   : "REJECTED"},
              true);
  }
  return "\nSummary of " + std::to_string(files.size()) + " files:\n" + table.Render("") + "\n" +
         std::to_string(sealable) + " of " + std::to_string(files.size()) +
         " files can be encrypted.\n";
}

std::string PenalisedRecordsText(const CheckedFile& f, std::size_t per_category) {
  const TReportResults& results = f.results;
  std::string out;
  for (std::size_t i = 0; i < results.TempArray.size(); ++i) {
    const TTempRecord& r = results.TempArray[i];
    // PenalisedRecords[i][k] runs parallel to ScoresOf(i)[k], so k pairs each category with its
    // kept records.
    const auto scores = results.ScoresOf(i);
    std::string report;
    for (std::size_t k = 0; k < scores.size(); ++k) {
      const TTempReportScore& c = scores[k];
      // Categories that took no points are skipped. A report with none leaves `report` empty and
      // is dropped below.
      if (c.RecordsPenalized <= 0) continue;
      const std::vector<TPenalisedRecord>& kept = results.PenalisedRecords[i][k];
      report += "  " + TerminalTextFromLatin1(c.Category) + " (" +
                std::to_string(c.RecordsPenalized) + " of " + std::to_string(c.RecordsEvaluated) +
                " penalized, " + PenaltyText(c.PenaltyAssessed) + " points):\n";
      std::size_t shown = 0;
      for (const TPenalisedRecord& rec : kept) {
        if (shown == per_category) break;
        report += "    line " + std::to_string(rec.Line) + ": " +
                  TerminalTextFromLatin1(rec.Reason) + "\n";
        ++shown;
      }
      // RecordsPenalized counts every penalised record, while `kept` may hold fewer. Example: 45
      // penalised with 20 shown prints "... and 25 more records". The signed type keeps a count
      // below `shown` from wrapping.
      const auto rest = static_cast<long long>(c.RecordsPenalized) - static_cast<long long>(shown);
      // The --csv hint appears only when per_category cut the kept list, not when the loader
      // itself kept fewer records.
      if (rest > 0)
        report += "    ... and " + std::to_string(rest) +
                  (rest == 1 ? " more record" : " more records") +
                  (kept.size() > shown ? " (--csv lists up to 1,000)" : "") + "\n";
    }
    if (report.empty()) continue;
    out += "\nPenalized records of report " + std::to_string(i + 1) + ", " +
           TerminalTextFromLatin1(r.HolderName) + " (score " + Score(r.Score) + "):\n" + report;
  }
  return out;
}

std::string ReportTable(const CheckedFile& f, bool with_scores, const std::string& before_verdict) {
  const TReportResults& results = f.results;
  std::string out = "File:     " + PrintableName(f.file) + "\n";
  // Header fields lose their trailing padding before conversion.
  out += "Software: " + TerminalTextFromLatin1(TrimRight(results.FileCreator)) + "\n";
  out += "Version:  " + TerminalTextFromLatin1(TrimRight(results.SoftwareVersion)) + "\n";
  out += "Contact:  " + TerminalTextFromLatin1(TrimRight(results.SoftwareContact)) + "\n\n";

  Table reports({{"Holder Name", Align::Left},
                 {"# Props.", Align::Right},
                 {"# Owners", Align::Right},
                 {"$ to Remit", Align::Right},
                 {"Shares to Remit", Align::Right},
                 {"SD Boxes", Align::Right},
                 {"Summary", Align::Left},
                 {"Score", Align::Right},
                 {"Pass", Align::Left}});
  std::size_t failing = 0;
  std::string notes;
  for (std::size_t i = 0; i < results.TempArray.size(); ++i) {
    const TTempRecord& r = results.TempArray[i];
    const ReportTexts t(r);
    // The holder name goes in raw; Add converts it from Latin-1 with the other cells.
    reports.Add({r.HolderName, t.props, CountText(r.NumOwners), t.cash, t.shares,
                 BoxCountText(r.SDBoxes), SummaryText(r.SummaryMatches),
                 std::to_string(t.file_score), t.pass ? "yes" : "NO"});
    if (!t.pass) ++failing;
    // The Score column shows file_score. For a failing report with a matching summary, that value
    // can reach kPassingScore while the real score is lower, so the note gives the unrounded score
    // to explain the NO.
    if (!t.pass && r.SummaryMatches && t.file_score >= kPassingScore)
      notes += "Note: report " + std::to_string(i + 1) + " scores " + UnroundedScoreText(r.Score) +
               ", below 75; its score shows rounded.\n";
  }
  out += reports.Render("");
  if (!notes.empty()) out += "\n" + notes;

  // What the summary window shows for a mismatch: the summary record's totals against the
  // counted ones, compared exactly in their own kind.
  for (std::size_t i = 0; i < results.TempArray.size(); ++i) {
    const TTempRecord& r = results.TempArray[i];
    // Only reports whose summary does not match get a totals table.
    if (r.SummaryMatches) continue;
    const ReportTexts t(r);
    out += "\nSummary of report " + std::to_string(i + 1) + ", " +
           TerminalTextFromLatin1(r.HolderName) + ": No Match\n";
    Table totals({{"", Align::Left},
                  {"Reported", Align::Right},
                  {"Actual", Align::Right},
                  {"", Align::Left}});
    // An empty mark for equal totals leaves that trailing cell blank, and Render trims it away.
    auto mark = [](bool differ) { return std::string(differ ? "differs" : ""); };
    // Record counts are compared and printed as plain integers. The other totals use the same text
    // helpers as the grid, so Reported and Actual line up in format.
    totals.Add({"Records In File", std::to_string(r.SumRecCount), std::to_string(r.NumRecCount),
                mark(r.SumRecCount != r.NumRecCount)});
    totals.Add({"# of Properties", CountText(r.SumProps), t.props, mark(r.SumProps != r.NumProps)});
    totals.Add({"Cash Remittance", MoneyText(r.SumCashRemit), t.cash,
                mark(r.SumCashRemit != r.CashRemit)});
    totals.Add({"Shares Remittance", SharesText(r.SumSharesRemit), t.shares,
                mark(r.SumSharesRemit != r.SharesRemit)});
    out += totals.Render("  ");
  }

  if (with_scores) {
    for (std::size_t i = 0; i < results.TempArray.size(); ++i) {
      const TTempRecord& r = results.TempArray[i];
      out += "\nScores of report " + std::to_string(i + 1) + ", " +
             TerminalTextFromLatin1(r.HolderName) + " (score " + Score(r.Score) + "):\n";
      Table scores({{"Category", Align::Left},
                    {"Recs. Evaluated", Align::Right},
                    {"Recs. Penalized", Align::Right},
                    {"Max. Penalty", Align::Right},
                    {"Penalty Assessed", Align::Right}});
      for (const TTempReportScore& c : results.ScoresOf(i))
        scores.Add({std::string(c.Category), std::to_string(c.RecordsEvaluated),
                    std::to_string(c.RecordsPenalized), std::to_string(c.MaxPenalty),
                    PenaltyText(c.PenaltyAssessed)});
      out += scores.Render("  ");
    }
  }

  // Callers place extra text here, after all tables and before the verdict.
  out += before_verdict;
  const std::size_t total = results.TempArray.size();
  out += "\n";
  // An empty file is handled first, so its FAIL explains that there is nothing to encrypt rather
  // than giving "0 of 0".
  if (total == 0)
    out += "FAIL: the file holds no holder report; there is nothing to encrypt.\n";
  else if (f.all_pass())
    out += total == 1 ? "PASS: the report passes; the file can be encrypted.\n"
                      : "PASS: all " + std::to_string(total) +
                            " reports pass; the file can be encrypted.\n";
  else
    out += "FAIL: " + std::to_string(failing) + " of " + std::to_string(total) +
           (total == 1 ? " report fails" : " reports fail") +
           " (a report passes when its summary matches and it scores at least 75); the file "
           "cannot be encrypted.\n";
  return out;
}

}  // namespace qorva::cli
