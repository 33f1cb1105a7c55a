// What `qorva check` prints for people, formatted from the loader's results: the reports
// table of the grid, the summary of a mismatching report, each report's score categories and
// the records that cost points.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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
// How many reports fail (summary mismatch or score below the pass mark).
std::size_t FailingReports(const TReportResults& results);

// One file of a run over several, for the summary that closes it.
struct FileVerdict {
  std::string file;                      // as given
  int status = 0;                        // the file's exit status (see program.h)
  std::size_t reports = 0, failing = 0;  // of a loaded file
};
// The table of the files (file, reports, failing reports, verdict) and how many may be sealed.
std::string FilesSummary(const std::vector<FileVerdict>& files);

}  // namespace qorva::cli
