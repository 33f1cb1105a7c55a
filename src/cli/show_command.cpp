// qorva show FILE LINE [--json]
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "RecordDescription.h"
#include "command.h"
#include "text_encoding.h"

namespace qorva::cli {
namespace {

// CLI11 fills this during parsing and RunShow reads it afterwards. It lives in a shared_ptr that
// the returned closure keeps alive after setup ends.
struct ShowOptions {
  std::string file;
  std::int64_t line = 0;
  bool json = false;
};

// The column's span as text, both ends included. For example, first 12 with length 3 gives
// "12-14", and a one-character column gives just "12".
std::string Columns(const TColumn& c) {
  const std::size_t last = c.first + c.length - 1;
  return c.length == 1 ? std::to_string(c.first)
                       : std::to_string(c.first) + "-" + std::to_string(last);
}

// Flags print as "set" or "not set"; every other kind prints its text.
std::string ValueText(const TDecodedValue& v) {
  return v.kind == TDecodedValue::Flag ? (v.set ? "set" : "not set") : v.text;
}

// Builds the JSON by hand. Report text is converted from Latin-1 and the file name through
// ForeignTextToUtf8 before AppendJsonString. Absent parts print null.
std::string Json(const TRecordDescription& d, const std::string& file) {
  std::string out = "{\n  \"file\": ";
  AppendJsonString(out, ForeignTextToUtf8(file));
  out += ",\n  \"line\": " + std::to_string(d.line) + ",\n  \"type\": ";
  // A zero type byte gives null instead of a one-character string.
  if (d.type)
    AppendJsonString(out, Latin1ToUtf8(std::string(1, d.type)));
  else
    out += "null";
  out += ",\n  \"record\": ";
  if (d.record)
    AppendJsonString(out, d.record);
  else
    out += "null";
  out += ",\n  \"holder_id\": " + (d.holder_id ? std::to_string(*d.holder_id) : "null");
  out += ",\n  \"holder_name\": ";
  // The name is written only beside a holder id; without one the key is null whatever the name
  // holds.
  if (d.holder_id)
    AppendJsonString(out, Latin1ToUtf8(d.holder_name));
  else
    out += "null";
  out += ",\n  \"format\": ";
  if (d.format)
    AppendJsonString(out, FormatName(*d.format));
  else
    out += "null";
  out += ",\n  \"fields\": [";
  for (std::size_t i = 0; i < d.fields.size(); ++i) {
    const TFieldDescription& f = d.fields[i];
    // The separator goes before every element after the first, so there is no trailing comma. An
    // empty array closes as "[]", and a filled one closes on its own line.
    out += i ? ",\n    {\"name\": " : "\n    {\"name\": ";
    AppendJsonString(out, f.field.name);
    out += ", \"first\": " + std::to_string(f.field.column.first) +
           ", \"last\": " + std::to_string(f.field.column.first + f.field.column.length - 1) +
           ", \"text\": ";
    AppendJsonString(out, Latin1ToUtf8(f.text));
    if (f.value) {
      out += ", \"value\": ";
      // Numbers are written bare from their text, flags as JSON booleans, and other kinds as
      // strings. A field without a decoded value gets no "value" key at all.
      if (f.value->kind == TDecodedValue::Number)
        out += f.value->text;
      else if (f.value->kind == TDecodedValue::Flag)
        out += f.value->set ? "true" : "false";
      else
        AppendJsonString(out, f.value->text);
    }
    out += "}";
  }
  out += d.fields.empty() ? "]" : "\n  ]";
  out += ",\n  \"findings\": [";
  for (std::size_t i = 0; i < d.findings.size(); ++i) {
    out += i ? ",\n    {\"category\": " : "\n    {\"category\": ";
    AppendJsonString(out, d.findings[i].category);
    out += ", \"reason\": ";
    AppendJsonString(out, Latin1ToUtf8(d.findings[i].reason));
    out += "}";
  }
  out += d.findings.empty() ? "]" : "\n  ]";
  // The "error" key appears only when this line rejects the file.
  if (d.error) {
    out += ",\n  \"error\": ";
    AppendJsonString(out, Latin1ToUtf8(d.error->reason));
  }
  return out + "\n}\n";
}

std::string Text(const TRecordDescription& d) {
  std::string out = "Line " + std::to_string(d.line) + ": ";
  // Length 0 marks an empty line, so type, record and length are left out.
  if (d.length == 0)
    out += "an empty line (skipped by the checks)\n";
  else
    out += "type \"" + TerminalTextFromLatin1(std::string(1, d.type)) + "\", " +
           (d.record ? d.record : "not a record type of the format") + ", " +
           std::to_string(d.length) + " characters\n";
  // The format is dereferenced only when a holder id is present.
  if (d.holder_id)
    out += "Holder report " + std::to_string(*d.holder_id) + ": " +
           TerminalTextFromLatin1(d.holder_name) + " (" + FormatName(*d.format) + " format)\n";
  else
    out += "No holder record above it: format unknown, its own fields left out\n";

  if (!d.fields.empty()) {
    // The widths start from the headings. The name width adds 2 for the "* " or "  " marker put
    // before every name.
    std::size_t name_width = 5, column_width = 7, text_width = 4;
    std::vector<std::string> texts;
    for (const TFieldDescription& f : d.fields) {
      // Each quoted text is built once, so the widths measured here match the cells printed below.
      texts.push_back("\"" + TerminalTextFromLatin1(f.text) + "\"");
      name_width = std::max(name_width, std::string(f.field.name).size() + 2);
      column_width = std::max(column_width, Columns(f.field.column).size());
      text_width = std::max(text_width, texts.back().size());
    }
    // Pads on the right up to the width. Longer text is left whole, so a wide cell pushes its row
    // out instead of being cut.
    const auto pad = [](std::string s, std::size_t width) {
      return s.size() < width ? s + std::string(width - s.size(), ' ') : s;
    };
    out += "\n  " + pad("  Field", name_width) + "  " + pad("Columns", column_width) + "  " +
           pad("Text", text_width) + "  Value\n";
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
      const TFieldDescription& f = d.fields[i];
      const std::string name = std::string(d.Faulty(f.field.name) ? "* " : "  ") + f.field.name;
      std::string row = "  " + pad(name, name_width) + "  " +
                        pad(Columns(f.field.column), column_width) + "  " +
                        pad(texts[i], text_width) + "  " + (f.value ? ValueText(*f.value) : "");
      while (row.back() == ' ') row.pop_back();
      out += row + "\n";
    }
    out += "  (* the field at fault; text in quotes as it stands, empty beyond the line's end)\n";
  }

  out += "\n";
  if (d.error)
    out += "The file is rejected at this line: " + TerminalTextFromLatin1(d.error->reason) + "\n";
  // Findings are listed whenever there are any. The "no check" sentence appears only when there
  // are neither findings nor a rejection.
  if (!d.findings.empty()) {
    out += "Penalised:\n";
    for (const TLineFinding& f : d.findings)
      out += "  " + f.category + ": " + TerminalTextFromLatin1(f.reason) + "\n";
  } else if (!d.error) {
    out += "No check penalises this line.\n";
  }
  return out;
}

int RunShow(const ShowOptions& o) {
  try {
    // Any std::exception, such as an unreadable file or a line past the end, goes to Failure, and
    // its status is returned.
    const TRecordDescription d = DescribeReportLine(o.file, o.line);
    const std::string out = o.json ? Json(d, o.file) : Text(d);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return kExitOk;
  } catch (const std::exception& e) {
    return Failure("qorva", e.what());
  }
}

CommandRun SetupShow(CLI::App& app) {
  auto o = std::make_shared<ShowOptions>();
  app.add_option("FILE", o->file, "the holder report file")->required()->type_name("");
  // The range check refuses 0 and negative numbers while parsing, so DescribeReportLine only sees
  // lines from 1 up.
  app.add_option("LINE", o->line,
                 "the line of the file, from 1, empty lines counted (as the penalized "
                 "records' lines are)")
      ->required()
      ->check(CLI::Range(std::int64_t{1}, std::numeric_limits<std::int64_t>::max()))
      ->type_name("");
  app.add_flag("--json", o->json, "print one JSON document instead of the description");
  // The closure shares ownership of the options CLI11 writes into during parse.
  return [o] { return RunShow(*o); };
}

}  // namespace

const Command kShowCommand{
    "show",
    "Describes one line of a holder report field by field, as the checks read it, with what "
    "they found there.",
    "Exit status:\n"
    "  0   the line was described\n"
    "  2   the file could not be read, or has no such line\n"
    "  64  bad command line\n",
    SetupShow};

}  // namespace qorva::cli
