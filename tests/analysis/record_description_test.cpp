// qorva show's description of one line: the fields of each record type in both formats, the
// decoded values, short lines, lines after a line error, and what the checks found there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RecordDescription.h"
#include "ReportFixture.h"

namespace qorva::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class RecordDescriptionTest : public LoaderTest {
 protected:
  TRecordDescription Describe(const std::vector<std::string>& lines, std::int64_t line,
                              const std::string& eol = "\r\n") {
    return DescribeReportLine(Write(Join(lines, eol)), line);
  }
};

// Collects field names in the order the description lists them, so whole layouts can be compared.
std::vector<std::string> Names(const TRecordDescription& d) {
  std::vector<std::string> names;
  for (const TFieldDescription& f : d.fields) names.push_back(f.field.name);
  return names;
}

// Returns the first field with that name. It throws when there is none, so a misspelt name fails
// the test instead of reading another field.
const TFieldDescription& FieldOf(const TRecordDescription& d, const std::string& name) {
  for (const TFieldDescription& f : d.fields)
    if (f.field.name == name) return f;
  throw std::runtime_error("no field " + name);
}

// Renders a field's decoded value: "(none)" when the field has no decoding, "set" or "not set" for
// a flag, and the decoded text otherwise.
std::string Value(const TRecordDescription& d, const std::string& name) {
  const TFieldDescription& f = FieldOf(d, name);
  if (!f.value) return "(none)";
  if (f.value->kind == TDecodedValue::Flag) return f.value->set ? "set" : "not set";
  return f.value->text;
}

TEST_F(RecordDescriptionTest, EveryRecordTypeInBothFormats) {
  std::vector<std::string> lines;
  for (bool v2 : {false, true}) {
    const std::vector<std::string> report =
        Report(v2, {Property(), Owner(), Box(), Line(40, {{1, "5"}}), Line(40, {{1, "8"}})});
    lines.insert(lines.end(), report.begin(), report.end());
  }
  lines[7] = Put(lines[7], {{37, "SECOND HOLDER"}});
  const struct {
    std::int64_t line;
    char type;
    const char* record;
    TReportFormat format;
    std::vector<std::string> fields;
  } cases[] = {
      {1,
       '1',
       "holder record",
       TReportFormat::Qorva1,
       {"type", "HolderTaxID", "FormatFlag", "HolderName", "Contact1Name", "Contact1Phone",
        "Contact2Name", "Contact2Phone"}},
      {2,
       '2',
       "property record",
       TReportFormat::Qorva1,
       {"type", "OwnerLastName", "OwnerAddress1", "OwnerAddress2", "OwnerAddress3", "OwnerCity",
        "OwnerState", "OwnerZip", "DateA", "DateB", "PropertyTypeCode", "CashAmount", "CUSIP",
        "ShareCount", "SharesRemitted"}},
      {3,
       '3',
       "owner record",
       TReportFormat::Qorva1,
       {"type", "OwnerLastName", "DateC", "OwnerTypeCode", "OwnerRelationCode"}},
      {4,
       '6',
       "safe-deposit-box record",
       TReportFormat::Qorva1,
       {"type", "TangibleId", "TangibleDescription", "TangibleCode"}},
      {5, '5', "other detail record", TReportFormat::Qorva1, {"type"}},
      {6, '8', "other detail record", TReportFormat::Qorva1, {"type"}},
      {7,
       '4',
       "summary record, QORVA 1 format",
       TReportFormat::Qorva1,
       {"type", "RecordCount", "PropertyCount", "CashTotal", "SharesTotal", "NegativeReportFlag"}},
      {8,
       '1',
       "holder record",
       TReportFormat::Qorva2,
       {"type", "HolderTaxID", "FormatFlag", "HolderName", "Contact1Name", "Contact1Phone",
        "Contact1Email", "Contact2Name", "Contact2Phone", "Contact2Email"}},
      {9,
       '2',
       "property record",
       TReportFormat::Qorva2,
       {"type", "OwnerLastName", "OwnerAddress1", "OwnerAddress2", "OwnerAddress3", "OwnerCity",
        "OwnerState", "OwnerZip", "DateA", "DateB", "PropertyTypeCode", "CashAmount", "CUSIP",
        "ShareCount", "SharesRemitted", "OwnerTypeCode", "OwnerRelationCode"}},
      {14,
       '9',
       "summary record, QORVA 2 format",
       TReportFormat::Qorva2,
       {"type", "RecordCount", "PropertyCount", "CashTotal", "SharesTotal", "NegativeReportFlag",
        "SoftwareVersion", "FileCreator", "SoftwareContact"}},
  };
  const std::string path = Write(Join(lines));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const TRecordDescription d = DescribeReportLine(path, c.line);
    EXPECT_EQ(d.type, c.type);
    EXPECT_STREQ(d.record, c.record);
    EXPECT_EQ(d.format, c.format);
    EXPECT_EQ(d.holder_id, c.line < 8 ? 1 : 2);
    EXPECT_EQ(d.holder_name, c.line < 8 ? "ACME HOLDINGS" : "SECOND HOLDER");
    EXPECT_EQ(Names(d), c.fields);
    EXPECT_TRUE(d.findings.empty());
    EXPECT_FALSE(d.error);
  }
  // The same columns read as different fields in the two formats.
  const TRecordDescription v1 = DescribeReportLine(path, 1), v2 = DescribeReportLine(path, 8);
  // Column 317 starts Contact2Name in QORVA 1 but Contact1Email in QORVA 2, which moves
  // Contact2Name to 367.
  EXPECT_EQ(FieldOf(v1, "Contact2Name").field.column.first, 317u);
  EXPECT_EQ(FieldOf(v2, "Contact1Email").field.column.first, 317u);
  EXPECT_EQ(FieldOf(v2, "Contact1Email").text.substr(0, 17), "jane@acme.example");
  EXPECT_EQ(FieldOf(v2, "Contact2Name").field.column.first, 367u);
}

TEST_F(RecordDescriptionTest, DecodedValues) {
  const std::vector<std::string> lines =
      Report(false,
             {Property(12345, 15000, {{281, "00000000"}, {289, "20200230"}}),
              Property(100, 0, {{281, "        "}, {289, "20201231"}, {365, "00000001 5"}})},
             {{74, "000000012445"}, {142, "y"}});
  // 12345 cents decode as 123.45 and 15000 share units as 1.5000. Both 00000000 and blanks are no
  // date, while 20200230 fails as a calendar date. The blank inside 00000001 5 makes CashAmount
  // not a number. The summary's CashTotal 000000012445 reads 124.45 with its raw text kept, and a
  // lowercase y sets the negative flag.
  const std::string path = Write(Join(lines));
  const TRecordDescription holder = DescribeReportLine(path, 1);
  EXPECT_EQ(Value(holder, "FormatFlag"), "not set");
  // HolderName has no decoding, so Value gives "(none)".
  EXPECT_EQ(Value(holder, "HolderName"), "(none)");
  const TRecordDescription first = DescribeReportLine(path, 2);
  EXPECT_EQ(Value(first, "CashAmount"), "123.45");
  EXPECT_EQ(Value(first, "SharesRemitted"), "1.5000");
  EXPECT_EQ(Value(first, "DateA"), "no date");
  EXPECT_EQ(Value(first, "DateB"), "not a date");
  EXPECT_EQ(Value(first, "ShareCount"), "(none)");  // a plain number, not an encoding
  const TRecordDescription second = DescribeReportLine(path, 3);
  EXPECT_EQ(Value(second, "DateA"), "no date");
  EXPECT_EQ(Value(second, "DateB"), "12/31/2020");
  EXPECT_EQ(Value(second, "CashAmount"), "not a number");
  EXPECT_EQ(Value(second, "SharesRemitted"), "0.0000");
  const TRecordDescription summary = DescribeReportLine(path, 4);
  // The holder, two properties and summary make four records.
  EXPECT_EQ(Value(summary, "RecordCount"), "4");
  EXPECT_EQ(Value(summary, "PropertyCount"), "2");
  EXPECT_EQ(Value(summary, "CashTotal"), "124.45");
  EXPECT_EQ(Value(summary, "NegativeReportFlag"), "set");
  EXPECT_EQ(FieldOf(summary, "CashTotal").text, "000000012445");
}

TEST_F(RecordDescriptionTest, ShortLinesAndLinesWithoutARecord) {
  std::vector<std::string> lines = Report(false, {Property(), Owner()});
  lines[2] = lines[2].substr(0, 284);  // DateC cut short, the codes beyond the end
  lines.insert(lines.begin() + 1, "");
  const std::string path = Write(Join(lines, "\n"));
  const TRecordDescription owner = DescribeReportLine(path, 4);
  EXPECT_EQ(owner.length, 284u);
  // DateC starts at column 280, so the 284-character line keeps five of its characters.
  EXPECT_EQ(FieldOf(owner, "DateC").text, "20200");
  EXPECT_EQ(Value(owner, "DateC"), "not a date");
  // Codes past the end of the line read as empty text, and both short fields are marked faulty.
  EXPECT_EQ(FieldOf(owner, "OwnerTypeCode").text, "");
  EXPECT_TRUE(owner.Faulty("DateC"));
  EXPECT_TRUE(owner.Faulty("OwnerTypeCode"));

  // An empty line has type 0 and no fields, but it still belongs to holder 1.
  const TRecordDescription empty = DescribeReportLine(path, 2);
  EXPECT_EQ(empty.type, 0);
  EXPECT_TRUE(empty.fields.empty());
  EXPECT_EQ(empty.holder_id, 1);

  // Asking for a line past the last one throws Error, and the message names the line count.
  try {
    DescribeReportLine(path, 6);
    FAIL() << "a line beyond the end";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "The file has 5 lines, no line 6.");
  }
}

TEST_F(RecordDescriptionTest, FindingsOfTheLine) {
  const std::vector<std::string> lines = Report(
      true,
      {Property(10000, 0, {{305, "    "}, {289, "20200230"}}), Property(), Owner({{288, "  "}})});
  const std::string path = Write(Join(lines));
  const TRecordDescription d = DescribeReportLine(path, 2);
  ASSERT_EQ(d.findings.size(), 2u);
  EXPECT_EQ(d.findings[0].category, ScoreCategoryText(scBadDate));
  EXPECT_EQ(d.findings[0].reason, "DateB 02/30/2020 is not a calendar date");
  EXPECT_EQ(d.findings[1].category, ScoreCategoryText(scMissingPropType));
  EXPECT_TRUE(d.Faulty("DateB"));
  EXPECT_TRUE(d.Faulty("PropertyTypeCode"));
  EXPECT_FALSE(d.Faulty("DateA"));
  EXPECT_TRUE(DescribeReportLine(path, 3).findings.empty());
  // The owner record's blank at column 288 falls in OwnerTypeCode.
  EXPECT_EQ(DescribeReportLine(path, 4).findings.at(0).reason, "OwnerTypeCode is blank");
}

TEST_F(RecordDescriptionTest, RecordsBeyondTheKeptOnesAreFound) {
  // There are kKeptRecordsPerCategory + 5 properties, each missing its PropertyTypeCode, so one
  // category holds more faults than are kept.
  std::vector<std::string> details(kKeptRecordsPerCategory + 5,
                                   Property(10000, 0, {{305, "    "}}));
  const std::string path = Write(Join(Report(true, details)));
  // This line is the (kKeptRecordsPerCategory + 3)th property, past the kept ones, yet its finding
  // is still reported.
  const TRecordDescription d = DescribeReportLine(path, kKeptRecordsPerCategory + 4);
  ASSERT_EQ(d.findings.size(), 1u);
  EXPECT_EQ(d.findings[0].reason, "PropertyTypeCode is blank");
}

TEST_F(RecordDescriptionTest, LinesAtAndAfterALineError) {
  std::vector<std::string> lines =
      Report(true, {Property(10000, 0, {{305, "    "}}),
                    Property(10000, 0, {{10, std::string(40, ' ')}}), Property()});
  const std::string path = Write(Join(lines));
  const TRecordDescription at = DescribeReportLine(path, 3);
  ASSERT_TRUE(at.error);
  EXPECT_EQ(at.error->reason, "Empty Owner Lastname.");
  EXPECT_TRUE(at.Faulty("OwnerLastName"));
  // Before the error the checks had their say; after it the format still comes from above.
  EXPECT_EQ(DescribeReportLine(path, 2).findings.at(0).reason, "PropertyTypeCode is blank");
  const TRecordDescription after = DescribeReportLine(path, 4);
  EXPECT_FALSE(after.error);
  EXPECT_TRUE(after.findings.empty());
  EXPECT_EQ(after.format, TReportFormat::Qorva2);
  EXPECT_EQ(Names(after).back(), "OwnerRelationCode");

  // No holder record above: the format-only fields are left out.
  const std::string orphan = Write(Join({Property(), Holder(true)}), "orphan.txt");
  // The property comes before any holder, so it has no holder id or format. Its fields stop at
  // SharesRemitted, without the owner codes that only QORVA 2 properties list.
  const TRecordDescription d = DescribeReportLine(orphan, 1);
  EXPECT_FALSE(d.holder_id);
  EXPECT_FALSE(d.format);
  EXPECT_EQ(Names(d).back(), "SharesRemitted");
  // A type 7 line has no record layout, so it shows no fields and carries the loader's
  // unknown-type message as its error.
  const TRecordDescription unknown = DescribeReportLine(Write("7 stray\n", "stray.txt"), 1);
  EXPECT_EQ(unknown.record, nullptr);
  EXPECT_TRUE(unknown.fields.empty());
  ASSERT_TRUE(unknown.error);
  EXPECT_EQ(unknown.error->reason, "Line must begin with 1, 2, 3, 4, 5, 6, 8 or 9.");
}

}  // namespace
}  // namespace qorva::testing
