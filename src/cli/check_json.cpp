#include "check_json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "PassRule.h"
#include "text_encoding.h"

namespace qorva::cli {

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  // to_chars may write "1e+20"; JSON accepts that form, and "-0" too.
  return text.empty() ? "null" : text;
}

namespace {

// Writes JSON text in large pieces as it is made. A writer of our own rather than
// nlohmann's serializer: the layout (one report per line) is ours, and building the
// library's document of a large file first cost more than the whole check.
class JsonWriter {
 public:
  JsonWriter(std::FILE* out, JsonLayout layout)
      : out_(out), one_line_(layout == JsonLayout::OneLine) {
    text_.reserve(kPiece + 4096);
  }
  ~JsonWriter() { Flush(); }
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  // Layout and values; a line feed here is layout (strings escape theirs).
  JsonWriter& Raw(std::string_view text) {
    if (one_line_ && text.find('\n') != std::string_view::npos)
      OneLine(text);
    else
      text_ += text;
    if (text_.size() >= kPiece) Flush();
    return *this;
  }
  // `"name": `
  JsonWriter& Key(std::string_view name) {
    text_ += '"';
    text_ += name;
    return Raw("\": ");
  }
  JsonWriter& Utf8(std::string_view text) {
    AppendJsonString(text_, text);
    return Raw({});
  }
  JsonWriter& ReportText(std::string_view latin1) {
    utf8_.clear();
    AppendLatin1AsUtf8(utf8_, latin1);
    return Utf8(utf8_);
  }
  JsonWriter& Integer(std::int64_t value) { return Raw(std::to_string(value)); }
  JsonWriter& Number(double value) { return Raw(JsonNumber(value)); }
  JsonWriter& Bool(bool value) { return Raw(value ? "true" : "false"); }

 private:
  static constexpr std::size_t kPiece = 1 << 16;
  // Drops the line breaks and their indents but the one that ends the document (the last
  // character of its last piece); a comma keeps a space after it.
  void OneLine(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\n' || i + 1 == text.size()) {
        text_ += text[i];
        continue;
      }
      while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
      if (!text_.empty() && text_.back() == ',') text_ += ' ';
    }
  }

  void Flush() {
    std::fwrite(text_.data(), 1, text_.size(), out_);  // main() checks the stream at the end
    text_.clear();
  }

  std::FILE* out_;
  bool one_line_;
  std::string text_;
  std::string utf8_;  // report text once converted, kept to spare allocations
};

// The nearest double to the exact amount (Currency's own conversion rounds twice for
// amounts beyond 2^53 units).
double AmountNumber(const Currency& amount) {
  return std::strtod(amount.ToString().c_str(), nullptr);
}

void WriteCategory(JsonWriter& w, const TTempReportScore& c,
                   const std::vector<TPenalisedRecord>& kept) {
  w.Raw("{").Key("category").ReportText(c.Category);
  w.Raw(", ").Key("records_evaluated").Integer(c.RecordsEvaluated);
  w.Raw(", ").Key("records_penalized").Integer(c.RecordsPenalized);
  w.Raw(", ").Key("max_penalty").Integer(c.MaxPenalty);
  w.Raw(", ").Key("penalty_assessed").Number(c.PenaltyAssessed);
  w.Raw(", ").Key("records").Raw("[");
  for (std::size_t i = 0; i < kept.size(); ++i) {
    w.Raw(i ? ", {" : "{").Key("line").Integer(kept[i].Line);
    w.Raw(", ").Key("reason").ReportText(kept[i].Reason).Raw("}");
  }
  w.Raw("]}");
}

void WriteReport(JsonWriter& w, const TReportResults& results, std::size_t index) {
  const TTempRecord& r = results.TempArray[index];
  w.Raw("{").Key("holder_id").Integer(static_cast<std::int64_t>(index) + 1);
  w.Raw(", ").Key("holder_name").ReportText(r.HolderName);
  w.Raw(", ").Key("num_rec_count").Integer(r.NumRecCount);
  w.Raw(", ").Key("sum_rec_count").Integer(r.SumRecCount);
  w.Raw(", ").Key("num_props").Integer(r.NumProps);
  w.Raw(", ").Key("sum_props").Integer(r.SumProps);
  w.Raw(", ").Key("num_owners").Integer(r.NumOwners);
  w.Raw(", ").Key("sd_boxes").Integer(r.SDBoxes);
  w.Raw(", ").Key("cash_to_remit").Number(AmountNumber(r.CashRemit));
  w.Raw(", ").Key("sum_cash_to_remit").Number(AmountNumber(r.SumCashRemit));
  w.Raw(", ").Key("shares_to_remit").Number(r.SharesRemit);
  w.Raw(", ").Key("sum_shares_to_remit").Number(r.SumSharesRemit);
  w.Raw(", ").Key("summary_matches").Bool(r.SummaryMatches);
  w.Raw(", ").Key("score").Number(r.Score);
  w.Raw(", ").Key("file_score").Integer(FileScore(r.Score));
  w.Raw(", ").Key("pass").Bool(ReportPasses(r.SummaryMatches, r.Score));
  w.Raw(",\n     ").Key("categories").Raw("[");
  const auto scores = results.ScoresOf(index);
  for (std::size_t k = 0; k < scores.size(); ++k) {
    w.Raw(k ? ",\n      " : "\n      ");
    WriteCategory(w, scores[k], results.PenalisedRecords[index][k]);
  }
  w.Raw("]}");
}

}  // namespace

void WriteLoadedJson(std::FILE* out, const CheckedFile& f, JsonLayout layout) {
  const TReportResults& results = f.results;
  JsonWriter w(out, layout);
  w.Raw("{\n  ").Key("file").Utf8(ForeignTextToUtf8(f.file));
  w.Raw(",\n  ").Key("loaded").Bool(true);
  w.Raw(",\n  ").Key("all_pass").Bool(f.all_pass());
  w.Raw(",\n  ").Key("software").Raw("{").Key("creator").ReportText(results.FileCreator);
  w.Raw(", ").Key("version").ReportText(results.SoftwareVersion);
  w.Raw(", ").Key("contact").ReportText(results.SoftwareContact).Raw("}");
  w.Raw(",\n  ").Key("reports").Raw("[");
  for (std::size_t i = 0; i < results.TempArray.size(); ++i) {
    w.Raw(i ? ",\n    " : "\n    ");
    WriteReport(w, results, i);
  }
  w.Raw(results.TempArray.empty() ? "]" : "\n  ]").Raw("\n}\n");
}

void WriteRejectedJson(std::FILE* out, const std::string& file, const Rejection& rejection,
                       JsonLayout layout) {
  JsonWriter w(out, layout);
  w.Raw("{\n  ").Key("file").Utf8(ForeignTextToUtf8(file));
  w.Raw(",\n  ").Key("loaded").Bool(false);
  w.Raw(",\n  ").Key("error").Raw("{").Key("line");
  if (rejection.line)
    w.Integer(*rejection.line);
  else
    w.Raw("null");
  w.Raw(", ").Key("message").Utf8(ForeignTextToUtf8(rejection.message)).Raw("}\n}\n");
}

}  // namespace qorva::cli
