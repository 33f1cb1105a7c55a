#include "PenalisedRecordsCsv.h"

#include <string>
#include <string_view>

#include "text_encoding.h"

namespace qorva {

namespace {

// One CSV cell of UTF-8 text, quoted when it must be. A cell that a spreadsheet would take
// for a formula gets a leading apostrophe.
std::string Utf8CsvCell(std::string_view text) {
  std::string cell;
  if (!text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos)
    cell += '\'';
  bool quote = false;
  for (char c : text) {
    if (c == '"' || c == ',' || c == '\r' || c == '\n') quote = true;
    if (c == '"') cell += '"';
    cell += c;
  }
  return quote ? '"' + cell + '"' : cell;
}

// The same of report text (8-bit, read as Latin-1); quoting looks only at ASCII.
std::string CsvCell(std::string_view text) { return Utf8CsvCell(Latin1ToUtf8(text)); }

// The rows of the kept records, each after `prefix` (a first cell and its comma, or nothing).
void WriteRows(std::ostream& out, const TReportResults& results, const std::string& prefix,
               int holder_id, int category) {
  const auto& all = results.PenalisedRecords;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const int id = static_cast<int>(i) + 1;
    if (holder_id != 0 && id != holder_id) continue;
    const std::string name =
        CsvCell(i < results.TempArray.size() ? results.TempArray[i].HolderName : "");
    for (int k = 0; k < kScoreCategoryCount; ++k) {
      if (category >= 0 && k != category) continue;
      const std::string text = CsvCell(ScoreCategoryText(k));
      for (const TPenalisedRecord& r : all[i][static_cast<std::size_t>(k)])
        out << prefix << id << ',' << name << ',' << text << ',' << r.Line << ','
            << CsvCell(r.Reason) << "\r\n";
    }
  }
}

}  // namespace

void WritePenalisedRecordsCsvTitle(std::ostream& out, bool with_file) {
  out << (with_file ? "file," : "") << "Holder_ID,HolderName,Category,Line,Reason\r\n";
}

void WritePenalisedRecordsCsv(std::ostream& out, const TReportResults& results, int holder_id,
                              int category) {
  WritePenalisedRecordsCsvTitle(out, false);
  WriteRows(out, results, "", holder_id, category);
}

void WritePenalisedRecordsCsvRows(std::ostream& out, const TReportResults& results,
                                  const std::string& file) {
  WriteRows(out, results, Utf8CsvCell(file) + ",", 0, -1);
}

}  // namespace qorva
