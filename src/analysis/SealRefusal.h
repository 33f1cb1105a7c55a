// Why a loaded file may not be sealed, in words for the person at the window: which reports
// fail and why, with the unrounded score where the rounded one would look like a pass.
#pragma once

#include <string>
#include <vector>

#include "ReportLoader.h"

namespace qorva {

struct TSealRefusal {
  // Empty when the file may be sealed; else the whole explanation, one report per line.
  std::string text;
  // Per report, in holder order: why it fails, or empty when it passes.
  std::vector<std::string> reports;
};

// Report text (holder names as the file has them, Latin-1), lines ended by '\n'.
TSealRefusal SealRefusalOf(const TReportResults& results);

// Why one report fails ("summary "No Match"; score 74.6471, shown rounded as 75, below 75"),
// or empty when it passes.
std::string ReportFailureText(const TTempRecord& report);

// The unrounded score to four decimals, never rounded up to the pass mark it misses
// (74.99996 reads 74.9999, not 75.0000).
std::string UnroundedScoreText(double score);

}  // namespace qorva
