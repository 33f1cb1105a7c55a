#include "check_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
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

// ASCII reads the same in Latin-1 and UTF-8: most report text needs no conversion.
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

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

  // Layout and values; a line feed here is layout (strings escape theirs). The only call
  // that may pass the piece on, so that the others append with nothing to check.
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
    text_ += "\": ";
    return *this;
  }
  JsonWriter& Utf8(std::string_view text) {
    AppendJsonString(text_, text);
    return *this;
  }
  JsonWriter& ReportText(std::string_view latin1) {
    if (IsAscii(latin1)) return Utf8(latin1);
    utf8_.clear();
    AppendLatin1AsUtf8(utf8_, latin1);
    return Utf8(utf8_);
  }
  JsonWriter& Integer(std::int64_t value) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    text_.append(digits, end);
    return *this;
  }
  JsonWriter& Number(double value) {
    if (value == 0 && !std::signbit(value)) {
      text_ += '0';  // most penalties: what JsonNumber writes, without the conversion
      return *this;
    }
    text_ += JsonNumber(value);
    return *this;
  }
  JsonWriter& Bool(bool value) {
    text_ += value ? "true" : "false";
    return *this;
  }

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

// The eleven category names come again in every report: each is escaped once.
class CategoryNames {
 public:
  void Write(JsonWriter& w, std::size_t k, std::string_view name) {
    Name& n = names_[k % names_.size()];
    if (!n.json || n.text != name) {
      n.text = name;
      n.json.emplace();
      AppendJsonString(*n.json, IsAscii(name) ? std::string(name) : Latin1ToUtf8(name));
    }
    w.Raw(*n.json);
  }

 private:
  struct Name {
    std::string text;
    std::optional<std::string> json;
  };
  std::array<Name, kScoreCategoryCount> names_;
};

// Keys are written with the text around them, as one piece: a report has some eighty.
void WriteCategory(JsonWriter& w, CategoryNames& names, std::size_t k, const TTempReportScore& c,
                   const std::vector<TPenalisedRecord>& kept) {
  w.Raw("{\"category\": ");
  names.Write(w, k, c.Category);
  w.Raw(", \"records_evaluated\": ").Integer(c.RecordsEvaluated);
  w.Raw(", \"records_penalized\": ").Integer(c.RecordsPenalized);
  w.Raw(", \"max_penalty\": ").Integer(c.MaxPenalty);
  w.Raw(", \"penalty_assessed\": ").Number(c.PenaltyAssessed);
  w.Raw(", \"records\": [");
  for (std::size_t i = 0; i < kept.size(); ++i) {
    w.Raw(i ? ", {\"line\": " : "{\"line\": ").Integer(kept[i].Line);
    w.Raw(", \"reason\": ").ReportText(kept[i].Reason).Raw("}");
  }
  w.Raw("]}");
}

void WriteReport(JsonWriter& w, CategoryNames& names, const TReportResults& results,
                 std::size_t index) {
  const TTempRecord& r = results.TempArray[index];
  w.Raw("{\"holder_id\": ").Integer(static_cast<std::int64_t>(index) + 1);
  w.Raw(", \"holder_name\": ").ReportText(r.HolderName);
  w.Raw(", \"num_rec_count\": ").Integer(r.NumRecCount);
  w.Raw(", \"sum_rec_count\": ").Integer(r.SumRecCount);
  w.Raw(", \"num_props\": ").Integer(r.NumProps);
  w.Raw(", \"sum_props\": ").Integer(r.SumProps);
  w.Raw(", \"num_owners\": ").Integer(r.NumOwners);
  w.Raw(", \"sd_boxes\": ").Integer(r.SDBoxes);
  w.Raw(", \"cash_to_remit\": ").Number(AmountNumber(r.CashRemit));
  w.Raw(", \"sum_cash_to_remit\": ").Number(AmountNumber(r.SumCashRemit));
  w.Raw(", \"shares_to_remit\": ").Number(r.SharesRemit);
  w.Raw(", \"sum_shares_to_remit\": ").Number(r.SumSharesRemit);
  w.Raw(", \"summary_matches\": ").Bool(r.SummaryMatches);
  w.Raw(", \"score\": ").Number(r.Score);
  w.Raw(", \"file_score\": ").Integer(FileScore(r.Score));
  w.Raw(", \"pass\": ").Bool(ReportPasses(r.SummaryMatches, r.Score));
  w.Raw(",\n     \"categories\": [");
  const auto scores = results.ScoresOf(index);
  for (std::size_t k = 0; k < scores.size(); ++k) {
    w.Raw(k ? ",\n      " : "\n      ");
    WriteCategory(w, names, k, scores[k], results.PenalisedRecords[index][k]);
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
  CategoryNames names;
  for (std::size_t i = 0; i < results.TempArray.size(); ++i) {
    w.Raw(i ? ",\n    " : "\n    ");
    WriteReport(w, names, results, i);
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
