/*
 * Builds the explanation shown when a loaded file may not be sealed. SealRefusalOf asks
 * ReportFailureText about each report in turn. ReportFailureText returns nothing for a report the
 * pass rule accepts; otherwise it names an unmatched summary and a score under 75.
 * UnroundedScoreText prints the score to four decimals, so a failing score whose rounded value
 * shows 75 is explained.
 */
#include "SealRefusal.h"

#include <cmath>
#include <cstdio>

#include "PassRule.h"
#include "ReportScore.h"

namespace qorva {

std::string UnroundedScoreText(double score) {
  double shown = std::round(score * 10000) / 10000;
  // Rounding to four places can reach the pass mark: 74.99996 becomes 75.0000, so a failing score
  // is pinned to 74.9999 instead.
  if (score < kPassingScore && shown >= kPassingScore) shown = 74.9999;
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", shown);
  return text;
}

std::string ReportFailureText(const TTempRecord& r) {
  if (ReportPasses(r.SummaryMatches, r.Score)) return {};
  std::string why;
  if (!r.SummaryMatches) why = "summary \"No Match\"";
  if (r.Score < kPassingScore) {
    if (!why.empty()) why += "; ";
    const std::int32_t rounded = FileScore(r.Score);
    // A whole score such as 70 rounds to itself, so only a fractional score gets its unrounded
    // text beside the rounded one.
    if (r.Score == std::floor(r.Score))
      why += "score " + std::to_string(rounded);
    else
      why +=
          "score " + UnroundedScoreText(r.Score) + ", shown rounded as " + std::to_string(rounded);
    why += ", below 75";
  }
  return why;
}

TSealRefusal SealRefusalOf(const TReportResults& results) {
  TSealRefusal refusal;
  const std::vector<TTempRecord>& reports = results.TempArray;
  if (reports.empty()) {
    refusal.text = "The file cannot be encrypted: it holds no holder report.";
    return refusal;
  }
  std::size_t failing = 0;
  std::string lines;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    std::string why = ReportFailureText(reports[i]);
    if (!why.empty()) {
      ++failing;
      lines += "\nReport " + std::to_string(i + 1) + ", " + reports[i].HolderName + ": " + why;
    }
    refusal.reports.push_back(std::move(why));
  }
  if (failing > 0)
    refusal.text = "The file cannot be encrypted: " + std::to_string(failing) + " of " +
                   std::to_string(reports.size()) +
                   (reports.size() == 1 ? " report fails" : " reports fail") +
                   " (a report passes when its summary matches and it scores at least 75)." + lines;
  return refusal;
}

}  // namespace qorva
