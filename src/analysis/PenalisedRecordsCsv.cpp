#include "PenalisedRecordsCsv.h"

#include <string>
#include <string_view>

#include "text_encoding.h"

namespace qorva {

namespace {

// One CSV cell: report text (8-bit, read as Latin-1) as UTF-8, quoted when it must be. A
// cell that a spreadsheet would take for a formula gets a leading apostrophe.
std::string CsvCell(std::string_view text) {
  std::string cell;
  if (!text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos)
    cell += '\'';
  bool quote = false;
  for (char c : text) {
    if (c == '"' || c == ',' || c == '\r' || c == '\n') quote = true;
    if (c == '"') cell += '"';
    cell += c;
  }
  const std::string utf8 = Latin1ToUtf8(cell);
  return quote ? '"' + utf8 + '"' : utf8;
}

}  // namespace

void WritePenalisedRecordsCsv(std::ostream& out, const TReportResults& results, int holder_id,
                              int category) {
  out << "Holder_ID,HolderName,Category,Line,Reason\r\n";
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
        out << id << ',' << name << ',' << text << ',' << r.Line << ',' << CsvCell(r.Reason)
            << "\r\n";
    }
  }
}

}  // namespace qorva
