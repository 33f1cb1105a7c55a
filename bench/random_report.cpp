/*
 * Builds random holder reports from a seed. A small wrapper over std::mt19937_64 supplies counts,
 * chances, words, digit strings, dates and codes; RandomHolder draws one Holder, with its
 * properties, owners, boxes and summary skews, from that wrapper; WriteRandomReports passes each
 * holder to WriteReport. One engine is shared across all the reports of a call, so each draw
 * shifts every draw after it. A seed gives the same holders only while the order and the number of
 * draws stay the same.
 */
#include "random_report.h"

#include <random>
#include <string>

#include "report_writer.h"

namespace qorva::gen {
namespace {

// std::mt19937_64 is the same everywhere; the standard's distributions are not.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // Reduces with a plain modulo, so the result depends only on the engine. An n of zero returns 0
  // without drawing, which avoids a division by zero.
  std::uint64_t Below(std::uint64_t n) { return n ? engine_() % n : 0; }
  // A percent of 0 is never true and 100 is always true.
  bool Chance(int percent) { return Below(100) < static_cast<std::uint64_t>(percent); }

  // Upper-case words, now and then with punctuation, a control character or a byte of
  // 0x80-0xFF in them; blank sometimes.
  std::string Text(std::size_t max_length, int blank_percent = 5) {
    if (Chance(blank_percent)) return "";
    static const char* const kWords[] = {"HARBOR", "CR\xC8ME", "M\xDCLLER", "NORTH",     "TRUST",
                                         "CO.",    "O'NEIL",   "SMITH",     "\xC9TOILE", "BANK"};
    std::string out;
    const std::size_t words = 1 + Below(4);
    for (std::size_t i = 0; i < words; ++i) {
      if (i) out += ' ';
      out += kWords[Below(std::size(kWords))];
      if (Chance(10)) out += static_cast<char>(0x80 + Below(0x80));
      // Any C0 control but those that end a line or the text.
      if (Chance(3)) {
        // Draws 1 to 31. When the draw is line feed, carriage return or 0x1A, the word gets no
        // control at all, so a control appears in a little under 3% of words.
        const char c = static_cast<char>(1 + Below(31));
        if (c != '\n' && c != '\r' && c != '\x1a') out += c;
      }
      if (Chance(2)) out += '\x7f';
      if (Chance(5)) out += ",.\"*\\?"[Below(6)];
    }
    // Trims only after the whole text is built, so a word or its stray byte can be cut at
    // max_length.
    return out.substr(0, max_length);
  }

  std::string Digits(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += static_cast<char>('0' + Below(10));
    return out;
  }

  // A YYYYMMDD date: absent, plausible, in the future, far in the past, not a date, or
  // holding stray bytes.
  std::string Date() {
    switch (Below(10)) {
      case 0:
        return "00000000";
      case 1:
        return "";
      case 2:
        return "2199" + Digits(4);
      case 3:
        return "18" + Digits(6);
      case 4:
        return "20200230";
      case 5:
        return "20" + std::string(1, static_cast<char>(0x80 + Below(0x80))) + "1" + Digits(4);
      default:
        // Gives years 1990-2019, months 01-09 and days 10-18. For example, draws 5, 2 and 4 give
        // "19950314".
        return std::to_string(1990 + Below(30)) + "0" + std::to_string(1 + Below(9)) + "1" +
               std::to_string(Below(9));
    }
  }

  std::string Code(std::size_t n) { return Chance(10) ? std::string() : Digits(n); }

 private:
  std::mt19937_64 engine_;
};

Holder RandomHolder(Random& r) {
  Holder h;
  h.revised = r.Chance(70);
  // Two of six draws give malformed tax IDs (0 gives an empty one, 1 gives stray bytes); 2 to 5
  // give nine digits.
  switch (r.Below(6)) {
    case 0:
      h.tax_id = "";
      break;
    case 1:  // a digit run, with odd bytes after it for the reason to quote
      h.tax_id = "1111111" + std::string(1, static_cast<char>(0x80 + r.Below(0x80))) + "\x01";
      break;
    default:
      h.tax_id = r.Digits(9);
  }
  h.name = r.Text(40, 2);
  h.contact1_name = r.Text(40, 15);
  // Each nested conditional draws only along the branch it takes, so the number of draws consumed
  // here varies.
  h.contact1_phone = r.Chance(20) ? "5555555" + r.Text(3, 0) : r.Chance(10) ? "" : r.Digits(10);
  h.contact1_email = r.Chance(20) ? "" : "help@holder.example";
  h.contact2_name = r.Text(40, 50);
  h.contact2_phone = r.Chance(50) ? "" : r.Digits(10);
  h.contact2_email = r.Chance(50) ? "" : r.Text(50, 0);
  h.software_version = r.Text(20, 10);
  h.file_creator = r.Text(20, 10);
  h.software_contact = r.Text(70, 10);

  // 8% of holders get no properties and are then marked negative; the rest get 1 to 12.
  const std::size_t properties = r.Chance(8) ? 0 : 1 + r.Below(12);
  h.negative = properties == 0;
  for (std::size_t i = 0; i < properties; ++i) {
    Property p;
    p.last_name = r.Text(40, 0);
    p.first_name = r.Text(30);
    p.address1 = r.Text(30, 20);
    p.address2 = r.Text(30, 70);
    p.city = r.Text(30, 15);
    p.state = r.Chance(15) ? "" : "MA";
    p.zip = r.Chance(15) ? "" : r.Chance(10) ? "000" + r.Digits(6) : r.Digits(9);
    p.date_a = r.Date();
    p.date_b = r.Date();
    p.type_code = r.Chance(15) ? "" : "MS0" + r.Digits(1);
    p.cash_cents = r.Chance(20) ? 0 : r.Below(100000000);
    if (r.Chance(20)) {
      p.share_count = r.Below(1000);
      p.shares_e4 = r.Below(100000000);
      p.cusip = r.Chance(30) ? "" : r.Chance(30) ? "000000000" : "4Q7" + r.Digits(6);
    }
    p.owner_type = r.Code(2);
    p.owner_relation = r.Code(2);
    // Zero to two owners, counted down from a single draw.
    for (std::size_t o = r.Below(3); o > 0; --o) {
      Owner owner;
      owner.last_name = r.Text(40, 0);
      owner.first_name = r.Text(30);
      owner.date = r.Date();
      owner.type_code = r.Code(2);
      owner.relation_code = r.Code(2);
      p.owners.push_back(owner);
    }
    if (r.Chance(10))
      p.boxes.push_back({r.Text(11, 20), r.Text(125, 20), r.Chance(20) ? "" : "SD01"});
    if (r.Chance(10)) p.other_records = 1 + static_cast<int>(r.Below(2));
    h.properties.push_back(p);
  }
  // Ten percent of holders get a record count off by one in either direction, and separately ten
  // percent get a cash total off by a cent.
  if (r.Chance(10)) h.record_count_skew = r.Chance(50) ? 1 : -1;
  if (r.Chance(10)) h.cash_skew_cents = 1;
  return h;
}

}  // namespace

// One generator serves every report, so the first reports for a seed are the same whatever count
// is asked for.
void WriteRandomReports(std::ostream& out, std::uint64_t seed, std::uint64_t reports) {
  Random r(seed);
  for (std::uint64_t i = 0; i < reports; ++i) WriteReport(out, RandomHolder(r));
}

}  // namespace qorva::gen
