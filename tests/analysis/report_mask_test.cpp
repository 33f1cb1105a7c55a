// The masked copy of a report: what stays and what goes, on the line forms where the loader's
// reading is subtle (format by length, line breaks, Ctrl-Z, lines longer than any field).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ReportFixture.h"
#include "ReportLoader.h"
#include "ReportMask.h"

namespace qorva::testing {
namespace {

std::string Mask(const std::string& text, std::size_t piece) {
  TReportMasker masker;
  std::string out;
  for (std::size_t at = 0; at < text.size(); at += piece)
    masker.Feed(text.data() + at, std::min(piece, text.size() - at), out);
  masker.Finish(out);
  return out;
}

// What the checks make of a file, as text: outcome, counts, scores and every kept record.
std::string Verdict(const std::string& path) {
  const TLoadOutcome o = LoadReportFile(path);
  std::string v = std::to_string(o.kind) + " " + std::to_string(o.physical_line) + " " + o.message +
                  "\n" + o.results.FileCreator + "|" + o.results.SoftwareVersion + "|" +
                  o.results.SoftwareContact + "\n";
  for (std::size_t i = 0; i < o.results.TempArray.size(); ++i) {
    const TTempRecord& r = o.results.TempArray[i];
    v += r.HolderName + " " + std::to_string(r.Score) + " " + std::to_string(r.SummaryMatches) +
         " " + std::to_string(r.NumRecCount) + " " + std::to_string(r.NumProps) + " " +
         r.CashRemit.ToString() + " " + std::to_string(r.SharesRemit) + "\n";
    for (const auto& category : o.results.PenalisedRecords[i])
      for (const TPenalisedRecord& p : category)
        v += std::to_string(p.Line) + " " + p.Field + ": " + p.Reason + "\n";
  }
  return v;
}

class ReportMaskTest : public LoaderTest {
 protected:
  // Masks `text` whole and in small pieces; both copies check as the original does.
  std::string Checked(const std::string& text) {
    const std::string masked = Mask(text, text.size() + 1);
    EXPECT_EQ(Mask(text, 7), masked);
    EXPECT_EQ(masked.size(), text.size());
    EXPECT_EQ(Verdict(Write(masked, "masked.txt")), Verdict(Write(text)));
    return masked;
  }
};

TEST_F(ReportMaskTest, KeepsWhatTheChecksReadAndMasksTheRest) {
  const std::string text =
      Join(Report(true, {Property(12345, 0, {{50, "JOHN Q. PUBLIC 123-45-6789"}, {261, "123456"}}),
                         Owner({{9, "M\xDCLLER"}}), Box({{36, "GOLD RING"}}),
                         Line(30, {{1, "5"}, {2, "NOTES 42"}})}));
  const std::string masked = Checked(text);
  EXPECT_EQ(masked.substr(0, 625),
            Put(Holder(true), {{129, "XXXX XXX"}, {317, "XXXX@XXXX.XXXXXXX"}}));
  const std::string property = masked.substr(627, 625);
  EXPECT_EQ(property.substr(9, 66), "XXXXX" + std::string(35, ' ') + "XXXX X. XXXXXX 000-00-0000");
  EXPECT_EQ(property.substr(255, 11), "IL627000000");  // state and the zip's head stay
  EXPECT_EQ(property.substr(364, 10), "0000012345");
  EXPECT_THAT(masked, ::testing::HasSubstr("BOX-17     XXXX XXXX"));
  EXPECT_THAT(masked, ::testing::Not(::testing::HasSubstr("GOLD")));
  EXPECT_THAT(masked, ::testing::HasSubstr("5XXXXX 00"));
}

TEST_F(ReportMaskTest, LineFormsTheLoaderReadsSubtly) {
  // A 625-character holder record without its flag is in the QORVA 2 format: its second
  // phone is at 541 and stays; the same line one character shorter reads as QORVA 1.
  for (std::size_t length : {625u, 624u}) {
    SCOPED_TRACE(length);
    std::vector<std::string> lines = Report(true, {Property()});
    lines[0] = Put(Holder(true), {{22, " "}, {367, "BOB"}, {491, "5550000000"}, {541, "55512"}});
    lines[0].resize(length, ' ');
    if (length == 624) lines.back()[0] = '4';  // a QORVA 1 report closes with type 4
    const std::string masked = Checked(Join(lines, "\n"));
    EXPECT_EQ(masked.substr(540, 5), length == 625 ? "55512" : "00000");
    EXPECT_EQ(masked.substr(490, 10), length == 625 ? "0000000000" : "5550000000");
  }
  // Ctrl-Z ends the text inside a line; nothing after it is read.
  const std::string report = Join(Report(true, {Property()}));
  Checked(report + "200000001SMITH\x1a" + "2 AFTER THE END 12\r\n");
  // A last line without a line break keeps its carriage return as a character.
  Checked(report.substr(0, report.size() - 1));
  // A line longer than any field, with punctuation at its far end.
  std::vector<std::string> lines = Report(true, {Property(10000, 0, {{9000, "NAME, X"}})});
  EXPECT_THAT(Verdict(Write(Join(lines))), ::testing::HasSubstr("holds ','"));
  const std::string masked = Checked(Join(lines));
  EXPECT_EQ(masked.substr(627 + 8999, 7), "XXXX, X");
  // Empty lines, a one-character line and a line error.
  Checked("\r\n" + report + "\n7\n" +
          Join(Report(false, {Owner(), Property(0, 0, {{10, std::string(40, ' ')}})})));
}

TEST_F(ReportMaskTest, NeverOverTheReportItself) {
  const std::string path = Write(Join(Report(true, {Property()})));
  const std::string before = Verdict(path);
  EXPECT_THROW(WriteMaskedReport(path, path), Error);
  EXPECT_EQ(Verdict(path), before);
}

}  // namespace
}  // namespace qorva::testing
