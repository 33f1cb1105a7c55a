// Regenerates the shipped sample reports, the loader's fuzz seeds and the command-line test
// fixtures from fixed data, so that their summaries agree by construction.
// Usage: qorva-make-samples REPO_ROOT
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "report_writer.h"

namespace fs = std::filesystem;
using namespace qorva::gen;

namespace {

const char* kLastNames[] = {"ABERNATHY", "BLACKWOOD", "CASTELLANO", "DRUMMOND",  "ELLSWORTH",
                            "FAIRCHILD", "GALLOWAY",  "HOLLOWAY",   "IVERSEN",   "JANSSEN",
                            "KESTREL",   "LINDQVIST", "MORROW",     "NAKAMURA",  "OKONKWO",
                            "PEMBERTON", "QUINTERO",  "ROSSITER",   "SALAZAR",   "THORNBURY",
                            "UMBERLAND", "VASQUEZ",   "WHITFORD",   "YARBOROUGH"};
const char* kFirstNames[] = {"ADA",   "BENNETT", "CORA", "DESMOND", "EDITH", "FELIX",
                             "GRETA", "HOMER",   "INES", "JASPER",  "KAREN", "LEON",
                             "MABEL", "NOLAN",   "OPAL", "PERCY",   "RUTH",  "SILAS"};
const char* kStreets[] = {"LARKSPUR LANE", "OLD MILL ROAD", "HARBOR STREET",   "CEDAR HOLLOW DRIVE",
                          "MARKET SQUARE", "WILLOW BEND",   "NORTHGATE AVENUE"};
struct Place {
  const char* city;
  const char* state;
  const char* zip;
};
const Place kPlaces[] = {{"BRANTWOOD", "MA", "021380000"},     {"ELMSHADE", "OH", "441020000"},
                         {"FENWICK FALLS", "OR", "972010000"}, {"GRAYMOOR", "TX", "750010000"},
                         {"HOLLIS PARK", "NC", "276010000"},   {"LOWERBY", "WI", "537010000"}};

template <class T, std::size_t N>
const T& Pick(const T (&items)[N], std::size_t i) {
  return items[i % N];
}

// A complete, valued property with a full address; `i` varies the data.
Property MakeProperty(std::size_t i, std::uint64_t cash_cents) {
  Property p;
  p.last_name = Pick(kLastNames, i * 7 + 3);
  p.first_name = Pick(kFirstNames, i * 5 + 1);
  p.address1 = std::to_string(100 + (i * 37) % 900) + " " + Pick(kStreets, i);
  if (i % 4 == 1) p.address2 = "APT " + std::to_string(2 + i % 30);
  const Place& place = Pick(kPlaces, i * 3);
  p.city = place.city;
  p.state = place.state;
  p.zip = place.zip;
  p.date_a = std::to_string(1940 + (i * 11) % 60) + "0" + std::to_string(1 + i % 9) + "15";
  p.date_b =
      std::to_string(2016 + i % 8) + "1" + std::to_string(i % 3) + "0" + std::to_string(1 + i % 9);
  static const char* const kTypeCodes[] = {"MS01", "MS04", "CK01", "SC08", "IN05"};
  p.type_code = Pick(kTypeCodes, i);
  p.cash_cents = cash_cents;
  p.owner_type = "01";
  p.owner_relation = i % 3 == 0 ? "02" : "01";
  return p;
}

Owner MakeOwner(std::size_t i) {
  Owner o;
  o.last_name = Pick(kLastNames, i * 5 + 11);
  o.first_name = Pick(kFirstNames, i * 3 + 7);
  o.date = std::to_string(1950 + (i * 13) % 50) + "1" + std::to_string(i % 3) + "2" +
           std::to_string(i % 9);
  o.type_code = "02";
  o.relation_code = "03";
  return o;
}

Holder MakeHolder(bool revised, const std::string& tax_id, const std::string& name,
                  const std::string& contact, const std::string& phone) {
  Holder h;
  h.revised = revised;
  h.tax_id = tax_id;
  h.name = name;
  h.contact1_name = contact;
  h.contact1_phone = phone;
  if (revised) h.contact1_email = "unclaimed@holder.example";
  return h;
}

// Properties worth a spread of amounts, every third with co-owners.
void AddCashProperties(Holder& h, std::size_t first, std::size_t count) {
  for (std::size_t i = first; i < first + count; ++i) {
    Property p = MakeProperty(i, 1250 + (i * 7919) % 250000);
    if (i % 3 == 0) p.owners.push_back(MakeOwner(i));
    h.properties.push_back(p);
  }
}

void AddShareProperties(Holder& h, std::size_t first, std::size_t count) {
  for (std::size_t i = first; i < first + count; ++i) {
    Property p = MakeProperty(i, i % 2 ? 0 : 4200 + i * 13);
    p.type_code = "SC01";
    p.cusip = "4Q7" + std::to_string(100000 + i * 17);
    p.share_count = 10 + i % 90;
    p.shares_e4 = (10 + i % 90) * 10000 + (i * 2500) % 10000;
    h.properties.push_back(p);
  }
}

std::string Report(const Holder& h) {
  std::ostringstream out;
  WriteReport(out, h);
  return out.str();
}

void Save(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  std::printf("wrote %s (%zu bytes)\n", path.string().c_str(), text.size());
}

// Five reports in both formats, cash, shares, co-owners, safe-deposit boxes and a negative
// report; every one matches its summary and scores 100.
std::string Sample() {
  std::string text;
  Holder bank = MakeHolder(true, "041876532", "HARBORVIEW MUTUAL SAVINGS BANK", "MIRIAM OSTRANDER",
                           "6175550142");
  bank.contact2_name = "TOBIAS WREN";
  bank.contact2_phone = "6175550187";
  bank.contact2_email = "twren@harborview.example";
  AddCashProperties(bank, 0, 14);
  text += Report(bank);

  Holder insurer =
      MakeHolder(true, "362219874", "CALLOWAY INSURANCE GROUP", "DEVIKA RAMANATHAN", "3125550119");
  AddShareProperties(insurer, 20, 6);
  AddCashProperties(insurer, 30, 4);
  text += Report(insurer);

  Holder payroll =
      MakeHolder(false, "582034417", "PINECREST PAYROLL SERVICES", "HAROLD BIXBY", "9195550163");
  payroll.contact2_name = "LUCILLE MARSH";
  payroll.contact2_phone = "9195550164";
  AddCashProperties(payroll, 40, 9);
  text += Report(payroll);

  Holder trust = MakeHolder(true, "135500981", "MARROWFIELD TRUST COMPANY", "GIDEON FAIRWEATHER",
                            "2125550130");
  AddCashProperties(trust, 50, 3);
  for (std::size_t i = 0; i < 2; ++i) {
    // A box is the property's only value.
    Property p = MakeProperty(60 + i, 0);
    p.type_code = "SD01";
    p.boxes.push_back({"BX" + std::to_string(40117 + i),
                       "SEALED ENVELOPE WITH BONDS AND A POCKET WATCH", "SD01"});
    p.other_records = 1;
    trust.properties.push_back(p);
  }
  text += Report(trust);

  Holder credit = MakeHolder(true, "710043328", "QUILLON VALLEY CREDIT UNION", "PRIYA DESROCHERS",
                             "5035550171");
  credit.negative = true;
  text += Report(credit);
  return text;
}

// Loads, but the second report does not match its summary, the third scores 71 and the
// fourth scores 74.65 (shown rounded as 75, yet failing); the first and last pass, the last
// at exactly 75.
std::string Failing() {
  std::string text;
  Holder good = MakeHolder(true, "041876532", "HARBORVIEW MUTUAL SAVINGS BANK", "MIRIAM OSTRANDER",
                           "6175550142");
  AddCashProperties(good, 0, 5);
  text += Report(good);

  Holder skewed =
      MakeHolder(true, "362219874", "CALLOWAY INSURANCE GROUP", "DEVIKA RAMANATHAN", "3125550119");
  AddCashProperties(skewed, 10, 4);
  skewed.record_count_skew = 1;
  text += Report(skewed);

  // No property type codes (-20), an incomplete second contact (-4), two of six properties
  // without value (-5).
  Holder poor =
      MakeHolder(true, "582034417", "PINECREST PAYROLL SERVICES", "HAROLD BIXBY", "9195550163");
  poor.contact2_name = "LUCILLE MARSH";
  AddCashProperties(poor, 20, 6);
  for (auto& p : poor.properties) p.type_code = "";
  poor.properties[1].cash_cents = 0;
  poor.properties[4].cash_cents = 0;
  text += Report(poor);

  // Eight properties with one co-owner each (16 owners, 17 records tested for punctuation):
  // no type codes (-20), an incomplete second contact (-4), one partial address (-0.5), one
  // owner without type code (-0.5): 75 exactly.
  auto borderline = [](const std::string& tax_id, const std::string& name) {
    Holder h = MakeHolder(true, tax_id, name, "GIDEON FAIRWEATHER", "2125550130");
    h.contact2_name = "NELL PARRISH";
    for (std::size_t i = 0; i < 8; ++i) {
      Property p = MakeProperty(70 + i, 3000 + i * 101);
      p.type_code = "";
      p.owners.push_back(MakeOwner(70 + i));
      h.properties.push_back(p);
    }
    h.properties[2].address1.clear();
    h.properties[5].owners[0].type_code = "";
    return h;
  };
  Holder near = borderline("135500981", "MARROWFIELD TRUST COMPANY");
  near.properties[6].owners[0].first_name = "J. R.";  // one record with punctuation: -6/17
  text += Report(near);

  text += Report(borderline("710043328", "QUILLON VALLEY CREDIT UNION"));
  return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// A good first report, then a property record without owner last name on the 19th
// non-empty line; an empty line before it makes its position in the file the 20th.
std::string Broken() {
  Holder first = MakeHolder(true, "041876532", "HARBORVIEW MUTUAL SAVINGS BANK", "MIRIAM OSTRANDER",
                            "6175550142");
  AddCashProperties(first, 0, 8);
  Holder second =
      MakeHolder(true, "362219874", "CALLOWAY INSURANCE GROUP", "DEVIKA RAMANATHAN", "3125550119");
  AddCashProperties(second, 10, 6);
  second.properties[3].last_name = "";
  std::vector<std::string> lines = SplitLines(Report(first) + Report(second));
  lines.insert(lines.begin() + 5, "");
  return JoinLines(lines);
}

// Two small reports for exact checks: the first in the QORVA 2 format with cash, shares and
// a Latin-1 holder name; the last one has a control character in its name, and its software
// fields hold padding, a tab and quotes.
std::string Small() {
  Holder a = MakeHolder(true, "041876532", "CR\xc8ME DE LA CR\xc8ME BAKERY", "MIRIAM OSTRANDER",
                        "6175550142");
  a.properties.push_back(MakeProperty(1, 12345));
  Property shares = MakeProperty(2, 0);
  shares.cusip = "4Q7100034";
  shares.share_count = 15;
  shares.shares_e4 = 15000;
  a.properties.push_back(shares);
  a.properties[0].owners.push_back(MakeOwner(1));

  Holder b = MakeHolder(true, "362219874", "CALLOWAY\x01INSURANCE GROUP", "DEVIKA RAMANATHAN",
                        "3125550119");
  b.properties.push_back(MakeProperty(3, 99));
  b.properties[0].type_code = "";  // -20
  b.software_version = "4.2.1";
  b.file_creator = "Ledgerline Escheat";
  b.software_contact = "help\t\"desk\"";
  return Report(a) + Report(b);
}

// Reports that lose points in every category, with report text the outputs must carry
// exactly: Latin-1 letters, C1 and C0 control bytes in the holder name and the software
// fields, and quoted in the reasons (a tax ID and a telephone after their digit runs, dates
// that are no dates). The first report, in the QORVA 1 format, does not match its summary.
// No date is judged against today, so the outputs never change.
std::string Penalised() {
  Holder a = MakeHolder(true, "1111111\xc9\x85", "\xc9TOILE \x85 CR\xc8ME, \x1b[1mBOLD\x7f",
                        "NOR\xc9 BLACKWOOD", "5555555\xe9\x01\xff");
  a.contact2_name = "PERCY \xd8";
  a.software_version = "";
  a.file_creator =
      "L\xe9"
      "dger \"one\"";
  a.software_contact = "\xa0\t";
  for (std::size_t i = 0; i < 6; ++i) {
    Property p = MakeProperty(80 + i, i % 3 == 0 ? 0 : 5000 + i);
    p.date_a = "00000000";
    p.date_b = "00000000";
    if (i == 0)
      p.date_b =
          "20\xc9\x80"
          "12\x01"
          "31";
    if (i == 1)
      p.date_a =
          "1999\xff\xfe"
          "01";
    if (i == 2) p.type_code = "";
    if (i == 3) p.address1.clear();
    if (i == 4) {
      p.cusip = "000000000";
      p.share_count = 3;
      p.shares_e4 = 30000;
      p.owner_type = "";
    }
    if (i == 5) p.boxes.push_back({"", "A BOX \xe0 LA CARTE", ""});
    Owner o = MakeOwner(80 + i);
    o.date = i == 1 ? "19\xff\xfe"
                      "0101"
                    : "00000000";
    if (i == 2) o.relation_code = "";
    p.owners.push_back(o);
    a.properties.push_back(p);
  }

  Holder b = MakeHolder(false, "",
                        "PINECREST \xdc"
                        "BER PAYROLL",
                        "", "");
  AddCashProperties(b, 90, 2);
  b.properties[1].first_name = "J. \"Q\"";
  b.record_count_skew = 1;
  b.cash_skew_cents = 1;
  return Report(b) + Report(a);
}

std::string Classic() {
  Holder h =
      MakeHolder(false, "582034417", "PINECREST PAYROLL SERVICES", "HAROLD BIXBY", "9195550163");
  AddCashProperties(h, 40, 2);
  return Report(h);
}

std::string WithLf(std::string text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qorva-make-samples REPO_ROOT\n");
    return 64;
  }
  const fs::path root = argv[1];
  const fs::path sample = root / "resources" / "sample";
  Save(sample / "QORVA_SAMPLE.txt", Sample());
  Save(sample / "QORVA_FAILING.txt", Failing());
  Save(sample / "QORVA_BROKEN.txt", Broken());

  const fs::path fixtures = root / "tests" / "cli" / "fixtures";
  Save(fixtures / "small.txt", Small());
  Save(fixtures / "penalised.txt", Penalised());

  const fs::path seeds = root / "fuzz" / "corpus" / "loader";
  Save(seeds / "small", Small());
  Save(seeds / "classic", Classic());
  Save(seeds / "lf_only", WithLf(Classic()));
  Save(seeds / "ctrl_z", Classic() + "\x1a" + "garbage\r\n");
  const std::string classic = Classic();
  Save(seeds / "no_summary", classic.substr(0, classic.rfind("\r\n", classic.size() - 3) + 2));
  Save(seeds / "broken", Broken());
  Save(seeds / "failing", Failing());
  Save(seeds / "empty_lines", "\r\n\n\r\n");
  Save(seeds / "short_lines", "1\r\n2X\r\n3\r\n9\r\n");
  return 0;
}
