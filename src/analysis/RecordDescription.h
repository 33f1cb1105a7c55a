// One line of a holder report described field by field as the checks read it, with what the
// checks found at that line: `qorva show` and the record window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "RecordLayout.h"
#include "errors.h"

namespace qorva {

// A field's decoded value.
struct TDecodedValue {
  enum Kind {
    Number,  // `text` is an exact decimal: "123.45", "1.5000", "12"
    Words,   // `text` reads as it stands: "12/31/2001", "no date", "not a date", "not a number"
    Flag,    // `set`: the flag's letter stands there, in either case
  } kind;
  std::string text{};
  bool set = false;
};

struct TFieldDescription {
  TLayoutField field;
  std::string text;  // report text (Latin-1) as found; short or empty beyond the line's end
  std::optional<TDecodedValue> value{};  // for a field with an encoding
};

// What a check found at the line: a penalised record, or the line error that rejects the
// file there (empty category).
struct TLineFinding {
  std::string category;
  std::string reason;
  std::string field;  // the field at fault; empty when the record is judged whole
};

struct TRecordDescription {
  std::int64_t line = 0;         // of the file, from 1, empty lines counted
  std::string text;              // the line's first characters (every field lies in them)
  std::size_t length = 0;        // of the whole line
  char type = 0;                 // 0 for an empty line
  const char* record = nullptr;  // the record's name; nullptr for an unknown type
  // The holder report it belongs to: the last holder record at or above it.
  std::optional<std::int64_t> holder_id{};
  std::string holder_name{};  // trimmed, report text
  std::optional<TReportFormat> format{};
  std::vector<TFieldDescription> fields{};
  std::vector<TLineFinding> findings{};
  std::optional<TLineFinding> error{};  // the file is rejected at this line

  // Whether a finding names `name` as the field at fault.
  bool Faulty(const std::string& name) const;
};

// The value of `text` read with `encoding`; nullopt for plain text.
std::optional<TDecodedValue> DecodeField(TFieldEncoding encoding, std::string_view text);

// Describes line `line` (from 1) of the report file at `path`. Throws Error: the file cannot
// be read, or has fewer lines (kind Internal).
TRecordDescription DescribeReportLine(const std::string& path, std::int64_t line);

}  // namespace qorva
