// A copy of a holder report without the owners' personal data that checks exactly like the
// original: every byte a check reads stays, the letters and digits of everything else go.
#pragma once

#include <cstddef>
#include <string>

#include "progress.h"

namespace qorva {

// Masks a report as it streams by, in pieces of any size. Kept, byte for byte: line breaks,
// every line's length, the record type, Ctrl-Z, and the columns whose content a check reads
// (tax ID, format flag, holder name, contact phones; amounts, counts, codes, dates, CUSIP,
// share counts, state and the zip code's first three characters; the safe-deposit box's id
// and code; the summary's totals, flag and software fields). Everything else loses its
// letters and digits: letters and bytes above 127 become "X", digits "0". Spaces, control
// characters and punctuation stay wherever they are, so every blank test and the
// punctuation test see what they saw.
class TReportMasker {
 public:
  // Appends the masked bytes of `data` to `out` (a line's bytes as soon as its end is seen).
  void Feed(const char* data, std::size_t n, std::string& out);
  // Appends what is still held: the last line, when no line break ends it.
  void Finish(std::string& out);

 private:
  void EndLine(std::string& out, std::size_t length);

  std::string line_;         // the open line's bytes, up to kHeld
  bool streaming_ = false;   // the open line is longer than kHeld: its head is written
  bool text_ended_ = false;  // after Ctrl-Z nothing is read
};

// Writes the masked copy of the report at `path` to `output`, whole or not at all. Throws
// Error: `output` is the report itself, or a file cannot be read or written.
void WriteMaskedReport(const std::string& path, const std::string& output,
                       const Progress& progress = {});

}  // namespace qorva
