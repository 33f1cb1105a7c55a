// Holder reports with random content and random defects: both formats, negative reports,
// mismatching summaries, blank and odd fields, dates out of range, and text fields holding
// punctuation, control characters and Latin-1 bytes 0x80-0xFF. The same seed always gives the
// same bytes, on every system, so outputs of two builds can be compared byte for byte.
#pragma once

#include <cstdint>
#include <ostream>

namespace qorva::gen {

// Writes `reports` random holder reports made from `seed`.
void WriteRandomReports(std::ostream& out, std::uint64_t seed, std::uint64_t reports);

}  // namespace qorva::gen
