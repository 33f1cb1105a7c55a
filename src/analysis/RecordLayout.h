// The fields of each record type as the format's tables give them, in their order: what
// `qorva show` and the record window describe.
#pragma once

#include <optional>
#include <span>

#include "ReportText.h"

namespace qorva {

// How a field's text is read, where it has a meaning beyond its text.
enum class TFieldEncoding {
  Text,
  Amount,  // two implied decimals
  Shares,  // four implied decimals
  Count,
  Date,  // YYYYMMDD
  Flag,  // one character, upper case
};

// The format of a holder report: the holder record's FormatFlag or length decides it.
enum class TReportFormat { Qorva1, Qorva2 };
const char* FormatName(TReportFormat format);  // "QORVA 1", "QORVA 2"

struct TLayoutField {
  const char* name;
  TColumn column;
  TFieldEncoding encoding = TFieldEncoding::Text;
  // Set: the field exists only in that format.
  std::optional<TReportFormat> format = std::nullopt;
};

// The record name of a type ("holder record"); nullptr for a type the format does not have.
const char* RecordName(char type);

// The fields of a record of `type`, format-only fields included, in the tables' order; empty
// for a type the format does not have.
std::span<const TLayoutField> RecordLayout(char type);

// Whether `field` belongs to a record of a report in `format`; a format-only field does not
// when the format is unknown.
inline bool FieldApplies(const TLayoutField& field, std::optional<TReportFormat> format) {
  return !field.format || field.format == format;
}

}  // namespace qorva
