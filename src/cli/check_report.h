// What `qorva check` prints for people, formatted from the loader's results: the reports
// table of the grid, the summary of a mismatching report, each report's score categories and
// the records that cost points.
#pragma once

#include <cstddef>
#include <string>

#include "cli_session.h"

namespace qorva::cli {

// `before_verdict` goes between the tables and the closing verdict.
std::string ReportTable(const CheckedFile& checked, bool with_scores,
                        const std::string& before_verdict = {});
// For each report that loses points, each category that takes them with its penalised
// records (line and reason), at most `per_category` each and a count of the rest.
std::string PenalisedRecordsText(const CheckedFile& checked, std::size_t per_category = 20);
// Whether some report loses points.
bool LosesPoints(const TReportResults& results);

}  // namespace qorva::cli
