// The penalised records the loader kept, as CSV for a spreadsheet.
#pragma once

#include <ostream>
#include <string>

#include "ReportLoader.h"

namespace qorva {

// A title row, then one row per kept record (holder id, holder name, category, line,
// reason) in report, category and line order; `holder_id` 0 writes every report, else only
// that one (and `category` >= 0 only that category). Text as UTF-8, rows ended by CR LF.
void WritePenalisedRecordsCsv(std::ostream& out, const TReportResults& results, int holder_id = 0,
                              int category = -1);

// Several files' records in one CSV, written as each file is checked: the title row (with
// `with_file`, a first column File), then each file's rows after its name (UTF-8).
void WritePenalisedRecordsCsvTitle(std::ostream& out, bool with_file);
void WritePenalisedRecordsCsvRows(std::ostream& out, const TReportResults& results,
                                  const std::string& file);

}  // namespace qorva
