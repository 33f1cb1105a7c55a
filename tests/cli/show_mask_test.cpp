// qorva show and qorva mask, run as programs on the shipped samples, the fixtures and random
// reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform.h"
#include "platform_test_support.h"
#include "qorva_program_test.h"
#include "random_report.h"

namespace qorva {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Json = nlohmann::json;

using testing::RunResult;
using testing::Sample;
using testing::Slurp;

// Adds a work folder inside the per-test private folder; generated inputs and masked copies go
// there, so the folder listings at the ends of tests see only what those tests made.
class ShowMaskTest : public testing::QorvaProgramTest {
 protected:
  void SetUp() override {
    QorvaProgramTest::SetUp();
    // A fatal failure in the base SetUp means dir_ was never made, so creating work under it would
    // only raise a second, misleading error.
    if (HasFatalFailure()) return;
    fs::create_directories(dir_ / "work");
  }
  // Only builds the path; nothing is created. Shell quoting is left to the caller through Q.
  std::string Work(const std::string& name) { return (dir_ / "work" / name).string(); }
};

// Qorva takes the whole command line as one string, so every path is quoted before it is joined
// in; a path with a space would otherwise split into two arguments.
std::string Q(const std::string& s) { return testing::ShellQuote(s); }

TEST_F(ShowMaskTest, ShowDescribesAPenalisedRecord) {
  const RunResult r = Qorva("show " + Q(Sample("QORVA_FAILING.txt")) + " 18 --json");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Json d = Json::parse(r.out);
  EXPECT_EQ(d["line"], 18);
  EXPECT_EQ(d["type"], "2");
  EXPECT_EQ(d["record"], "property record");
  EXPECT_EQ(d["holder_id"], 3);
  EXPECT_EQ(d["holder_name"], "PINECREST PAYROLL SERVICES");
  EXPECT_EQ(d["format"], "QORVA 2");
  EXPECT_FALSE(d.contains("error"));
  ASSERT_EQ(d["fields"].size(), 17u);
  const Json& type_code = d["fields"][10];
  EXPECT_EQ(type_code, Json::parse(R"({"name": "PropertyTypeCode", "first": 305, "last": 308,
                                       "text": "    "})"));
  EXPECT_EQ(d["fields"][11]["name"], "CashAmount");
  EXPECT_EQ(d["fields"][11]["value"], 1596.30);
  EXPECT_EQ(d["fields"][8]["value"], "03/15/1980");
  EXPECT_EQ(d["findings"], Json::parse(R"([{"category": "Missing Prop. Type Codes",
                                            "reason": "PropertyTypeCode is blank"}])"));

  const RunResult text = Qorva("show " + Q(Sample("QORVA_FAILING.txt")) + " 18");
  // The text form marks the penalised field with "*" and puts columns and quoted raw text in one
  // row. Only substrings are matched, so layout elsewhere may change.
  EXPECT_THAT(text.out, HasSubstr("\n  * PropertyTypeCode   305-308  \"    \""));
  EXPECT_THAT(text.out, HasSubstr("Missing Prop. Type Codes: PropertyTypeCode is blank"));
}

// Every record that qorva check penalises, shown on its own, carries that reason.
TEST_F(ShowMaskTest, ShowFindsEveryPenalisedRecordOfTheCheck) {
  const std::string file = Sample("QORVA_FAILING.txt");
  // check --json groups penalised records by report, then by category, each with its line and
  // reason. Every such line is shown on its own and must carry the same holder and that
  // category/reason pair.
  const Json check = Json::parse(Qorva("check --json " + Q(file)).out);
  int seen = 0;
  for (const Json& report : check["reports"])
    for (const Json& category : report["categories"])
      for (const Json& record : category["records"]) {
        const RunResult r = Qorva("show --json " + Q(file) + " " + record["line"].dump());
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const Json d = Json::parse(r.out);
        EXPECT_EQ(d["holder_id"], report["holder_id"]);
        const Json finding{{"category", category["category"]}, {"reason", record["reason"]}};
        // std::find compares whole JSON objects, so category and reason must both match. A show
        // that lists more findings than check for that line still passes.
        EXPECT_NE(std::find(d["findings"].begin(), d["findings"].end(), finding),
                  d["findings"].end())
            << record;
        ++seen;
      }
  // Guards against the loop passing vacuously if check found nothing or its output changed shape.
  EXPECT_GT(seen, 5);
}

TEST_F(ShowMaskTest, ShowOnARejectedFileAndItsErrors) {
  const std::string broken = Sample("QORVA_BROKEN.txt");
  const Json at = Json::parse(Qorva("show --json " + Q(broken) + " 20").out);
  EXPECT_EQ(at["error"], "Empty Owner Lastname.");
  EXPECT_TRUE(at["findings"].empty());
  const Json after = Json::parse(Qorva("show --json " + Q(broken) + " 21").out);
  EXPECT_FALSE(after.contains("error"));
  EXPECT_EQ(after["holder_id"], at["holder_id"]);
  EXPECT_EQ(after["format"], "QORVA 2");
  const RunResult text = Qorva("show " + Q(broken) + " 20");
  EXPECT_THAT(text.out, HasSubstr("  * OwnerLastName "));
  EXPECT_THAT(text.out, HasSubstr("The file is rejected at this line: Empty Owner Lastname."));

  const RunResult beyond = Qorva("show " + Q(broken) + " 99");
  EXPECT_EQ(beyond.exit_code, 2);
  EXPECT_THAT(beyond.err, HasSubstr("The file has 24 lines, no line 99."));
  EXPECT_EQ(Qorva("show " + Q(broken) + " 0").exit_code, 64);
  EXPECT_EQ(Qorva("show " + Q(Work("missing.txt")) + " 1").exit_code, 2);
}

// The files whose mask must check exactly like them: the samples, the fixtures and random
// reports, each also rejected by a stray line at its end.
// The first letter, digit or byte above 127 but the mask's X and 0 in an owner's name, address
// or city, or in a column of a detail record that no check reads ("" for none).
std::string OwnerDataLeft(const std::string& text) {
  // Columns are 1-based and inclusive per record type, the type being the line's first character;
  // SIZE_MAX runs to the end of the line.
  struct Span {
    char type;
    std::size_t first, last;
  };
  static const Span kOwnerData[] = {
      {'2', 10, 49}, {'2', 116, 235}, {'3', 9, 48}, {'5', 2, SIZE_MAX}, {'8', 2, SIZE_MAX}};
  std::istringstream lines(text);
  std::string line;
  for (int n = 1; std::getline(lines, line); ++n) {
    for (const Span& span : kOwnerData) {
      if (line.empty() || line[0] != span.type) continue;
      // The bound c <= line.size() stops at short lines. For a type-2 line of 300 characters,
      // columns 10 to 49 and 116 to 235 are read, each as line[c - 1].
      for (std::size_t c = span.first; c <= span.last && c <= line.size(); ++c) {
        const unsigned char b = static_cast<unsigned char>(line[c - 1]);
        // The byte is cast to unsigned char before std::isalnum so that bytes above 127 are valid
        // arguments; such bytes count as leftover data on their own.
        if ((std::isalnum(b) && b != 'X' && b != '0') || b >= 0x80)
          return "line " + std::to_string(n) + " column " + std::to_string(c);
      }
    }
  }
  return "";
}

// Yields the three samples, every .txt fixture, and for seeds 1 to 6 a random file of 12 reports
// plus a copy with a stray line appended. The fixed seeds make each run see the same files.
std::vector<std::string> MaskCases(const fs::path& work) {
  std::vector<std::string> files;
  for (const char* name : {"QORVA_SAMPLE.txt", "QORVA_FAILING.txt", "QORVA_BROKEN.txt"})
    files.push_back(Sample(name));
  for (const auto& entry : fs::directory_iterator(fs::path(QORVA_FIXTURES) / "fixtures"))
    if (entry.path().extension() == ".txt") files.push_back(entry.path().string());
  for (int seed = 1; seed <= 6; ++seed) {
    const std::string file = (work / ("random" + std::to_string(seed) + ".txt")).string();
    {
      std::ofstream out(file, std::ios::binary);
      gen::WriteRandomReports(out, static_cast<std::uint64_t>(seed), 12);
    }
    files.push_back(file);
    const std::string rejected = file + ".rejected.txt";
    // The temporary stream writes and closes within this statement. The appended line starts with
    // type 7, which makes check reject the copy.
    std::ofstream(rejected, std::ios::binary) << Slurp(file) << "7 NOT A RECORD\r\n";
    files.push_back(rejected);
  }
  return files;
}

// check --json names the checked file, which differs between original and copy. Only that key is
// dropped, so all else must be equal. Output that is not JSON throws and fails the test.
Json WithoutFile(const std::string& text) {
  Json j = Json::parse(text);
  j.erase("file");
  return j;
}

TEST_F(ShowMaskTest, MaskedCopyChecksLikeTheOriginal) {
  std::set<int> statuses;
  for (const std::string& file : MaskCases(dir_ / "work")) {
    SCOPED_TRACE(file);
    const std::string copy = Work("masked.txt");
    const RunResult mask = Qorva("mask " + Q(file) + " --output " + Q(copy));
    ASSERT_EQ(mask.exit_code, 0) << mask.err;
    EXPECT_EQ(mask.out, copy + "\n");
    const std::string original = Slurp(file), masked = Slurp(copy);
    // Equal size, with CR and LF at the same offsets, keeps every line number and column of the
    // original. That is what lets the check output match exactly.
    ASSERT_EQ(masked.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
      if (original[i] == '\n' || original[i] == '\r') {
        ASSERT_EQ(masked[i], original[i]) << i;
      }
    }
    const RunResult a = Qorva("check --json " + Q(file)), b = Qorva("check --json " + Q(copy));
    EXPECT_EQ(a.exit_code, b.exit_code);
    EXPECT_EQ(WithoutFile(a.out), WithoutFile(b.out));
    statuses.insert(a.exit_code);
    EXPECT_EQ(OwnerDataLeft(masked), "");
    // The copy is removed each round, so every mask run creates masked.txt anew rather than
    // overwriting an earlier one.
    fs::remove(copy);
  }
  // The case list must reach all three exit statuses. If the samples, fixtures or generator change
  // so that one status vanishes, this fails.
  EXPECT_EQ(statuses, (std::set<int>{0, 1, 2}));  // loaded, failing and rejected files
  // Every copy was removed in the loop, so any name still containing "masked" was left by mask
  // itself.
  for (const auto& entry : fs::directory_iterator(dir_ / "work"))
    EXPECT_EQ(entry.path().filename().string().find("masked"), std::string::npos)
        << "left behind: " << entry.path();
}

TEST_F(ShowMaskTest, MaskedCopyHoldsNoOwnerData) {
  const std::string file = Sample("QORVA_FAILING.txt"), copy = Work("masked.txt");
  ASSERT_EQ(Qorva("mask " + Q(file) + " --output " + Q(copy)).exit_code, 0);
  const std::string original = Slurp(file), masked = Slurp(copy);
  // Each string must first be present in the original; otherwise its absence from the copy would
  // prove nothing.
  for (const char* owner_data : {"ROSSITER", "174 HARBOR STREET", "BRANTWOOD", "YARBOROUGH",
                                 "HAROLD BIXBY", "unclaimed@holder.example"}) {
    EXPECT_THAT(original, HasSubstr(owner_data));
    EXPECT_THAT(masked, Not(HasSubstr(owner_data)));
  }
  // What the checks read stays: the holder's name, tax ID and phone, codes, amounts, dates.
  for (const char* kept : {"PINECREST PAYROLL SERVICES", "582034417", "9195550163", "CK01",
                           "0000159630", "19800315", "Ledgerline Escheat"})
    EXPECT_THAT(masked, HasSubstr(kept));
}

TEST_F(ShowMaskTest, MaskNeverReplacesItsInputNorLeavesAPartialFile) {
  const std::string file = Work("report.txt");
  fs::copy_file(Sample("QORVA_SAMPLE.txt"), file);
  const std::string before = Slurp(file);
  // The second form reaches the input through "." to show that the output is compared with the
  // input by location, not by spelling.
  for (const std::string& same : {file, (dir_ / "work" / "." / "report.txt").string()}) {
    const RunResult r = Qorva("mask " + Q(file) + " --output " + Q(same));
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_THAT(r.err, HasSubstr("no file has been written"));
  }
  EXPECT_EQ(Slurp(file), before);
  EXPECT_EQ(Qorva("mask " + Q(file) + " --output " + Q(Work("no/such/folder.txt"))).exit_code, 2);
  EXPECT_EQ(Qorva("mask " + Q(Work("missing.txt")) + " --output " + Q(Work("out.txt"))).exit_code,
            2);
  EXPECT_EQ(Qorva("mask " + Q(file)).exit_code, 64);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_ / "work"))
    left.push_back(entry.path().filename().string());
  // Only the input is left, so none of the failed runs above left a partial output or a temporary
  // file.
  EXPECT_EQ(left, std::vector<std::string>{"report.txt"});
}

}  // namespace
}  // namespace qorva
