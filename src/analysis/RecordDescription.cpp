/*
 * Describes one line of a report file for display. DescribeReportLine first reads the file up to
 * that line with a TLineReader, noting the last holder record at or above it. It then splits the
 * line into its layout's fields, decoding each through DecodeField. Finally it loads the whole
 * file again with the line marked, so that every finding there is kept. The first handle is closed
 * before the second load opens the path again, and Faulty later answers per field whether the line
 * error or a kept record names it.
 */
#include "RecordDescription.h"

#include <memory>
#include <utility>

#include "ReportColumns.h"
#include "ReportLines.h"
#include "ReportLoader.h"
#include "ReportScore.h"
#include "platform.h"

namespace qorva {
namespace {

// A whole number with `decimals` implied decimals, as exact decimal text.
std::string Decimal(std::int64_t value, int decimals) {
  const bool negative = value < 0;
  // Via the unsigned magnitude: the most negative value has no positive counterpart.
  std::string digits = std::to_string(negative ? 0 - static_cast<std::uint64_t>(value)
                                               : static_cast<std::uint64_t>(value));
  if (decimals > 0) {
    // Pads with zeros so that at least one digit stays before the point: Decimal(5, 2) makes
    // "005", then "0.05"; Decimal(-12345, 2) gives "-123.45".
    if (digits.size() <= static_cast<std::size_t>(decimals))
      digits.insert(0, decimals + 1 - digits.size(), '0');
    digits.insert(digits.size() - decimals, 1, '.');
  }
  return negative ? "-" + digits : digits;
}

// What the loader knows of the holder record that opens a report.
struct THolderAbove {
  // Holder records are numbered from 1 in file order.
  std::int64_t id = 0;
  std::string name;
  TReportFormat format = TReportFormat::Qorva1;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
struct Found {};  // stops the reading at the described line

}  // namespace

std::optional<TDecodedValue> DecodeField(TFieldEncoding encoding, std::string_view text) {
  // Text that TryParseWholeNumber rejects becomes the words "not a number" rather than a failure,
  // so a bad field still shows.
  const auto number = [&](int decimals) {
    std::int64_t v;
    if (!TryParseWholeNumber(text, v)) return TDecodedValue{TDecodedValue::Words, "not a number"};
    return TDecodedValue{TDecodedValue::Number, Decimal(v, decimals)};
  };
  switch (encoding) {
    case TFieldEncoding::Text:
      return std::nullopt;
    case TFieldEncoding::Amount:
      return number(2);
    case TFieldEncoding::Shares:
      return number(4);
    case TFieldEncoding::Count:
      return number(0);
    case TFieldEncoding::Date: {
      const TReportDate date = ReadReportDate(text);
      if (date.kind == TReportDate::Absent) return TDecodedValue{TDecodedValue::Words, "no date"};
      if (date.kind == TReportDate::Invalid)
        return TDecodedValue{TDecodedValue::Words, "not a date"};
      // Reached only for a date ReadReportDate accepts, so the text is YYYYMMDD and each slice is
      // in range: "20011231" reads "12/31/2001".
      return TDecodedValue{TDecodedValue::Words, std::string(text.substr(4, 2)) + "/" +
                                                     std::string(text.substr(6, 2)) + "/" +
                                                     std::string(text.substr(0, 4))};
    }
    case TFieldEncoding::Flag: {
      TDecodedValue flag{TDecodedValue::Flag};
      // Any other text, blanks included, leaves `set` false.
      flag.set = text == "R" || text == "r" || text == "Y" || text == "y";
      return flag;
    }
  }
  // Reached only for an encoding value outside the enumerators above.
  return std::nullopt;
}

bool TRecordDescription::Faulty(const std::string& name) const {
  if (error && error->field == name) return true;
  for (const TLineFinding& f : findings)
    if (f.field == name) return true;
  return false;
}

TRecordDescription DescribeReportLine(const std::string& path, std::int64_t line) {
  TRecordDescription d;
  d.line = line;
  {
    // Opened in its own block so the handle is closed before LoadReportFile reopens the path
    // below.
    std::unique_ptr<std::FILE, FileCloser> f(platform::OpenStdioFile(path, "rb"));
    if (!f) {
      const std::error_code reason(errno, std::generic_category());
      throw Error(ErrorKind::Io, WithReason("Cannot open " + path, reason), reason);
    }
    const TLoadOptions options;
    // A total of 0 makes the reader report progress against the bytes read so far.
    TLineReader reader(f.get(), options, 0);
    std::optional<THolderAbove> holder;
    std::int64_t at = 0;
    try {
      reader.Run([&](const TReportLine& l) {
        ++at;
        // The same format test as the loader's holder step: flag R or r, or the revised holder
        // length. It runs before the line check, so a holder record at the described line belongs
        // to its own report.
        if (l.length > 0 && l.text[0] == '1') {
          const std::string_view flag = Column(l.text, columns::kFormatFlag);
          const bool revised =
              flag == "R" || flag == "r" || l.length == columns::kRevisedHolderLength;
          holder = THolderAbove{holder ? holder->id + 1 : 1,
                                std::string(TrimBlanks(Column(l.text, columns::kHolderName))),
                                revised ? TReportFormat::Qorva2 : TReportFormat::Qorva1};
        }
        if (at < line) return;
        // Copied because the line's text points into the reader's buffer or its local head. Only
        // the first kLineStartKept characters are kept, and every field lies in them.
        d.text = l.text.substr(0, kLineStartKept);
        d.length = l.length;
        throw Found{};
      });
    } catch (const Found&) {
      if (holder) {
        d.holder_id = holder->id;
        d.holder_name = holder->name;
        d.format = holder->format;
      }
    }
    // Without Found the reader ran out first. A `line` of 0 or below is reached at the first line.
    if (at < line)
      throw Error(ErrorKind::Internal, "The file has " + std::to_string(at) +
                                           (at == 1 ? " line" : " lines") + ", no line " +
                                           std::to_string(line) + ".");
  }

  // An empty line keeps type 0 and no fields. With no holder above, `format` stays empty, so
  // FieldApplies drops every format-only field.
  if (d.length > 0) {
    d.type = d.text[0];
    d.record = RecordName(d.type);
    for (const TLayoutField& field : RecordLayout(d.type)) {
      if (!FieldApplies(field, d.format)) continue;
      TFieldDescription fd{field, std::string(Column(d.text, field.column))};
      fd.value = DecodeField(field.encoding, fd.text);
      d.fields.push_back(std::move(fd));
    }
  }

  TLoadOptions options;
  // Marks the line so that TReportPass keeps every penalised record there beyond the per-category
  // cap, and a line error still hands back the results gathered before it.
  options.described_line = line;
  const TLoadOutcome outcome = LoadReportFile(path, options);
  // The error is this line's only when the pass stopped on it; its category stays empty.
  if (outcome.kind == TLoadOutcome::LineError && outcome.physical_line == line)
    d.error = TLineFinding{"", outcome.message, outcome.field};
  // Findings come from every report and category, in report order and then category order.
  for (const TCategoryRecords& report : outcome.results.PenalisedRecords)
    for (int k = 0; k < kScoreCategoryCount; ++k)
      for (const TPenalisedRecord& r : report[k])
        if (r.Line == line)
          d.findings.push_back({std::string(ScoreCategoryText(k)), r.Reason, r.Field});
  return d;
}

}  // namespace qorva
