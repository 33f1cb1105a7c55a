/*
 * Checks a holder report file line by line and scores it. Load runs a TLineReader over the file
 * and hands each line to TReportPass::Line, which dispatches on the record type. A holder record
 * opens a report and resets its counters and scores; property, owner and other detail records add
 * to them. A summary record closes the report, compares its totals with the counted ones and
 * stores the report's row and score. Penalised records are kept per report and category through
 * Keep, and a structural fault throws TLineError, which Load turns into a LineError outcome
 * explained by LineErrorDetail.
 */
#include "ReportLoader.h"

#include <clock.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <system_error>
#include <utility>

#include "PassRule.h"
#include "ReportColumns.h"
#include "ReportLines.h"
#include "ReportText.h"
#include "platform.h"
#include "text_encoding.h"

namespace qorva {
namespace {

using namespace columns;

// The short window is 50 years of 365 days and the long one 150, as DateTest's reasons name them.
constexpr double kShortDateWindow = 18250;  // days
constexpr double kLongDateWindow = 54750;
// Stored as the file's software fields when the closing summary is type 4.
constexpr char kNotApplicable[] = "QORVA 1 (N/A)";

// Fail leaves field and column unset, so LineErrorDetail gives only hints over the whole kept
// line; FailAt also names where the fault lies.
[[noreturn]] void Fail(const std::string& message) { throw TLineError(message); }
[[noreturn]] void FailAt(const std::string& message, const char* field, TColumn column) {
  throw TLineError(message, field, column);
}

// `value`: the field's text (as it stands or trimmed) from its `column`.
std::int64_t Number(std::string_view value, TColumn column, const char* name) {
  std::int64_t v;
  if (!TryParseWholeNumber(value, v))
    FailAt(std::string("Invalid number in ") + name + ".", name, column);
  return v;
}
// The unused int only tells this overload, which cuts the field untrimmed from the whole line,
// from the one above that takes the field's text.
std::int64_t Number(std::string_view line, TColumn column, const char* name, int) {
  return Number(Column(line, column), column, name);
}

// Report text inside a reason: control characters as \xNN; quoted when blanks would blur
// where it starts or ends.
std::string Shown(std::string_view text) {
  std::string out;
  // Empty text is quoted so that it shows at all; "AB 1" comes out quoted for its blank, and a tab
  // as \x09, also quoted.
  bool quote = text.empty();
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
      quote = true;
    } else {
      if (c == ' ') quote = true;
      out += static_cast<char>(c);
    }
  }
  return quote ? '"' + out + '"' : out;
}

// "A is blank", "A and B are blank", "A, B and C are blank".
std::string BlankList(std::initializer_list<std::pair<const char*, bool>> fields) {
  // Every caller passes at least one set flag: {A blank, B not, C blank} gives "A and C are
  // blank".
  std::vector<const char*> blank;
  for (const auto& [name, is_blank] : fields)
    if (is_blank) blank.push_back(name);
  std::string out;
  for (std::size_t i = 0; i < blank.size(); ++i) {
    if (i) out += i + 1 == blank.size() ? " and " : ", ";
    out += blank[i];
  }
  return out + (blank.size() == 1 ? " is blank" : " are blank");
}

const char* FirstBlank(std::initializer_list<std::pair<const char*, bool>> fields) {
  for (const auto& [name, is_blank] : fields)
    if (is_blank) return name;
  // Empty when nothing is blank, which callers rule out by testing first.
  return "";
}

// First of the six punctuation characters in `text`, as its offset; npos when none.
std::size_t FindPunctuation(std::string_view text) { return text.find_first_of(",.\"*\\?"); }

// Both sides of a total comparison, as the general format with 15 significant digits.
bool SameTo15Digits(long double a, long double b) {
  // The same number prints the same (printing costs more than the rest of a small report).
  if (a == b && std::signbit(a) == std::signbit(b)) return true;
  // Zero and negative zero compare equal but skip the shortcut; printed, they read "0" and "-0"
  // and so differ.
  char ta[64], tb[64];
  std::snprintf(ta, sizeof ta, "%.15Lg", a);
  std::snprintf(tb, sizeof tb, "%.15Lg", b);
  return std::strcmp(ta, tb) == 0;
}

// CashRemitted_ holds ten-thousandths, cents times 100: 12345600 becomes 1234.56.
long double CurrencyValue(std::int64_t ten_thousandths) {
  return static_cast<long double>(ten_thousandths) / 10000.0L;
}

// A contact with no name is never incomplete. One with a name is complete when its phone is filled
// and its head is no digit run. Otherwise it is incomplete, except in the revised format when its
// email is filled.
bool ContactIncomplete(std::string_view line, bool revised, TColumn name, TColumn phone,
                       TColumn phone_head, TColumn email) {
  if (IsBlank(Column(line, name))) return false;
  if (!IsBlank(Column(line, phone)) && !IsDigitRun(Column(line, phone_head))) return false;
  return !revised || IsBlank(Column(line, email));
}

// Why an incomplete contact is incomplete: `n` is "1" or "2".
std::string ContactReason(std::string_view line, bool revised, const char* n, TColumn phone) {
  // Mirrors ContactIncomplete's tests, so it is called only for a contact that test found
  // incomplete.
  const std::string_view number = Column(line, phone);
  std::string reason =
      std::string("Contact") + n + "Phone " +
      (IsBlank(number) ? std::string("is blank") : Shown(number) + " begins with a digit run");
  if (revised) reason += std::string(" and Contact") + n + "Email is blank";
  return reason;
}

}  // namespace

// Keeps up to kKeptRecordsPerCategory records per category, plus every one at KeepAllAt_, the
// described line. `reason` is a callable, so the text is built only for a record that is kept.
template <class Reason>
void TReportPass::Keep(int category, std::int64_t line, const char* field, Reason&& reason) {
  if (!records_) return;  // outside a report the counters move, but nothing is kept
  std::vector<TPenalisedRecord>& kept = (*records_)[category];
  if (kept.size() < kKeptRecordsPerCategory || line == KeepAllAt_)
    kept.push_back({line, field, reason()});
}

void TReportPass::Line(const TReportLine& line) {
  // PhysicalLine_ counts every line, empty ones too, as DescribeReportLine does; LineCounter_
  // counts non-empty lines and is the number LineErrorText shows.
  ++PhysicalLine_;
  if (line.length == 0) return;
  ++LineCounter_;
  LastNonEmptyLine_ = PhysicalLine_;
  // Only lines of two or more characters have their type checked: a one-character line passes with
  // any byte and falls to the default below.
  const char type = line.text[0];
  // Not strchr: it would take a NUL type byte for the string's own terminator.
  if (line.length >= 2 && std::string_view("12345689").find(type) == std::string_view::npos) {
    FailAt("Line must begin with 1, 2, 3, 4, 5, 6, 8 or 9.", "record type", {1, 1});
  }
  // HolderRecord runs before ReportRecCount rises because it resets the report's counts, so the
  // holder record counts in its own report. PunctuationTest likewise sees the reset score_ and the
  // new records_.
  if (type == '1') HolderRecord(line);
  ++counts_.ReportRecCount;
  PunctuationTest(line, type);
  switch (type) {
    case '4':
    case '9':
      SummaryRecord(line.text, type);
      break;
    case '2':
      PropertyRecord(line.text);
      break;
    case '3':
      OwnerRecord(line.text);
      break;
    case '5':
    case '6':
    case '8':
      OtherDetailRecord(line.text, type);
      break;
    default:
      break;
  }
}

void TReportPass::Finish() {
  // Fails a file whose last report has no summary; a file of only empty lines is left for Load to
  // call empty.
  if (LineCounter_ > 0 && Report_In_Process_) Fail("File must end with Summary Record.");
}

void TReportPass::HolderRecord(const TReportLine& line) {
  const std::string_view text = line.text;
  // A holder record while a report is open means the previous report never reached its summary.
  if (Report_In_Process_) Fail("New holder record ahead of summary record.");
  const std::string_view flag = Column(text, kFormatFlag);
  QORVA_Revised_ = flag == "R" || flag == "r" || line.length == kRevisedHolderLength;
  ++ReportCount_;
  Report_In_Process_ = true;
  HolderLength_ = line.length;
  // counts_, score_ and the totals restart per report; HolderLength_ feeds the length hint in
  // LineErrorDetail.
  counts_ = {};
  CashRemitted_ = 0;
  Shares_ = 0;
  TTempRecord& report = results_.TempArray.emplace_back();
  report.HolderName = TrimBlanks(Column(text, kHolderName));
  // records_ points into PenalisedRecords and is set only after this emplace_back. SummaryRecord
  // clears it before any later holder record can append, so it never outlives a reallocation.
  records_ = &results_.PenalisedRecords.emplace_back();
  const std::int64_t at = PhysicalLine_;

  score_ = {};
  PropBadDate_ = false;
  const std::string_view tax_id = Column(text, kHolderTaxID);
  // Penalised when blank or when its head is a digit run, at most once per report.
  if (IsBlank(tax_id) || IsDigitRun(Column(text, kHolderTaxIDHead))) {
    score_.ScoreMissingHolderTaxID = 1;
    Keep(scHolderTaxID, at, "HolderTaxID", [&] {
      return IsBlank(tax_id) ? std::string("HolderTaxID is blank")
                             : "HolderTaxID " + Shown(tax_id) + " begins with a digit run";
    });
  }

  // The second contact's columns follow the format just decided.
  const TSecondContact& c2 = QORVA_Revised_ ? kContact2V2 : kContact2V1;
  const bool no_contact = IsBlank(Column(text, kContact1Name)) && IsBlank(Column(text, c2.name));
  const bool first_incomplete =
      !no_contact && ContactIncomplete(text, QORVA_Revised_, kContact1Name, kContact1Phone,
                                       kContact1PhoneHead, kContact1Email);
  // The causes are tried in order, and the field named is the first that applies: no names at all,
  // then the first contact, then the second. A nameless second contact alone costs nothing, since
  // ContactIncomplete is false for it.
  if (no_contact || first_incomplete ||
      ContactIncomplete(text, QORVA_Revised_, c2.name, c2.phone, c2.phone_head, c2.email)) {
    score_.ScoreIncompleteContact = 1;
    const char* field = no_contact         ? "Contact1Name"
                        : first_incomplete ? "Contact1Phone"
                                           : "Contact2Phone";
    Keep(scHolderContact, at, field, [&] {
      if (no_contact) return std::string("Contact1Name and Contact2Name are blank");
      return first_incomplete ? ContactReason(text, QORVA_Revised_, "1", kContact1Phone)
                              : ContactReason(text, QORVA_Revised_, "2", c2.phone);
    });
  }
}

void TReportPass::PunctuationTest(const TReportLine& line, char type) {
  bool penalised;
  switch (type) {
    case '1':
      // For the holder record only its name is searched.
      penalised = HasPunctuation(Column(line.text, kHolderName));
      break;
    case '4':
    case '9':
    case '5':
    case '6':
    case '8':
      return;  // counted as exempt by the record's own step
    default:
      // A long line reaches the pass as its head only, so the reader's flag for the whole line is
      // used when it has one.
      penalised = line.punctuation_known ? line.punctuation : HasPunctuation(line.text);
      break;
  }
  if (!penalised) return;
  ++score_.ScorePunctuation;
  const bool holder = type == '1';
  Keep(scPunctuation, PhysicalLine_, holder ? "HolderName" : "", [&] {
    const std::string_view where = holder ? Column(line.text, kHolderName) : line.text;
    const std::size_t at = FindPunctuation(where);
    const std::string subject = holder ? "HolderName" : "record";
    if (at == std::string_view::npos)  // only in the part of a long line that is not kept
      return subject + " holds punctuation after column " + std::to_string(line.text.size());
    // The column is the offset in the field plus the field's first column, or for a whole record
    // the offset counted from 1.
    const std::size_t column = at + 1 + (holder ? kHolderName.first - 1 : 0);
    return subject + " holds '" + where[at] + "' in column " + std::to_string(column);
  });
}

void TReportPass::ZeroValueTest() {
  // Runs for the previous property when the next one starts and for the last one at the summary. A
  // type 6 record after a property therefore still gives it value. The record is kept at the
  // property's line, not the current one.
  if (counts_.PropCount > 0 && !PropHasValue_) {
    ++score_.ScoreZeroAssets;
    Keep(scZeroAssets, PropLine_, "CashAmount", [] {
      return std::string(
          "property without value: no cash or shares above zero and no safe-deposit box");
    });
  }
}

void TReportPass::DateTest(std::string_view text, TColumn column, const char* name, double window) {
  const std::string_view field = Column(text, column);
  const TReportDate date = ReadReportDate(field);
  // An absent date is no fault.
  if (date.kind == TReportDate::Absent) return;
  // Penalised when invalid, after now_, or more than `window` before it.
  if (date.kind == TReportDate::Invalid || date.value > now_ || date.value + window < now_) {
    ++score_.ScoreBadDate;
    // Until the next property or holder record, no further dates are tested, so at most one bad
    // date is scored per property with its owners.
    PropBadDate_ = true;
    Keep(scBadDate, PhysicalLine_, name, [&] {
      const std::string n = name;
      // Column gives empty text for a field starting past the line's end and short text for one
      // the end cuts.
      if (field.empty()) return n + " lies beyond the end of the line";
      if (field.size() < column.length)
        return n + " " + Shown(field) + " is cut short by the end of the line";
      // As month/day/year, the form in which the date is judged.
      const std::string mdy = std::string(field.substr(4, 2)) + "/" +
                              std::string(field.substr(6, 2)) + "/" +
                              std::string(field.substr(0, 4));
      if (date.kind == TReportDate::Invalid)
        return n + " " + Shown(mdy) + " is not a calendar date";
      if (date.value > now_) return n + " " + mdy + " lies in the future";
      // The window picks the years named: the short one serves DateB, the long one DateA and
      // DateC.
      return n + " " + mdy + " is " + (window == kShortDateWindow ? "50" : "150") +
             " years or more in the past";
    });
  }
}

void TReportPass::SummaryRecord(std::string_view text, char type) {
  // Checked first: with no open report there is nothing to close or store into.
  if (!Report_In_Process_) Fail("Missing Holder \"Type 1\" Record.");
  ++score_.NonPunctuationCount;
  // The summary type must match the format its holder record set.
  if (type == '4' && QORVA_Revised_) Fail("QORVA 2 format can't have type 4 summary record.");
  if (type == '9' && !QORVA_Revised_) Fail("QORVA 1 format can't have type 9 summary record.");
  const std::string_view negative_flag = Column(text, kNegativeReportFlag);
  const bool negative = negative_flag == "Y" || negative_flag == "y";
  // Only a type 9 negative report is refused for holding properties or owners; any report not
  // marked negative needs at least one property.
  if (type == '9' && negative && (counts_.PropCount > 0 || counts_.OwnerCount > 0))
    Fail("Negative Report must not have property or owners.");
  if (!negative && counts_.PropCount == 0)
    FailAt("Non-negative report with zero properties.", "NegativeReportFlag", kNegativeReportFlag);
  Report_In_Process_ = false;

  // The last property is judged here, while records_ still points at this report.
  ZeroValueTest();
  if (type == '9') {
    const bool version = IsBlank(Column(text, kSoftwareVersion)),
               creator = IsBlank(Column(text, kFileCreator)),
               contact = IsBlank(Column(text, kSoftwareContactHead));
    if (version || creator || contact) {
      score_.ScoreIncompleteVersionInfo = 1;
      const std::initializer_list<std::pair<const char*, bool>> fields = {
          {"SoftwareVersion", version}, {"FileCreator", creator}, {"SoftwareContact", contact}};
      Keep(scIncompleteVersionInfo, PhysicalLine_, FirstBlank(fields),
           [&] { return BlankList(fields); });
    }
  }
  // From here nothing more is kept for this report, but the parse failures below still reject the
  // file.
  records_ = nullptr;

  // Parsed untrimmed; a non-number in any total fails the file at this line.
  const std::int64_t record_count = Number(text, kRecordCount, "RecordCount", 0);
  const std::int64_t property_count = Number(text, kPropertyCount, "PropertyCount", 0);
  const std::int64_t cash_cents = Number(text, kCashTotal, "CashTotal", 0);
  // CashTotal has two implied decimals, SharesTotal four.
  const long double cash_total = cash_cents / 100.0L;
  const long double shares_total = Number(text, kSharesTotal, "SharesTotal", 0) / 10000.0L;
  // Matches only when record and property counts are equal and both totals agree to 15 significant
  // digits.
  const bool match = record_count == counts_.ReportRecCount &&
                     property_count == counts_.PropCount &&
                     SameTo15Digits(cash_total, CurrencyValue(CashRemitted_)) &&
                     SameTo15Digits(shares_total, Shares_);

  // Every count of a report is at most its record count, so this one check keeps them all
  // within 32 bits (the summary's own counts have six digits).
  if (counts_.ReportRecCount > INT32_MAX) TooLarge_ = true;
  // The casts truncate; a report past INT32_MAX records has TooLarge_ set, and Load then refuses
  // the file.
  const auto count = [](std::int64_t n) { return static_cast<std::int32_t>(n); };
  TTempRecord& report = results_.TempArray.back();
  report.SummaryMatches = match;
  report.NumRecCount = count(counts_.ReportRecCount);
  report.SumRecCount = count(record_count);
  report.NumProps = count(counts_.PropCount);
  report.SumProps = count(property_count);
  report.NumOwners = count(counts_.OwnerCount);
  report.SDBoxes = count(counts_.TangibleCount);
  report.CashRemit = Currency::FromUnits(CashRemitted_);
  report.SumCashRemit = Currency::FromUnits(cash_cents * 100);  // twelve digits: no overflow
  report.SharesRemit = static_cast<double>(Shares_);
  report.SumSharesRemit = static_cast<double>(shares_total);

  // ScoreReport gets the report's number from 1, its counts and the penalties gathered since its
  // holder record.
  report.Score = ScoreReport(results_.TempReportScore, count(ReportCount_), counts_, score_);
  // One failing report marks the whole file.
  if (!ReportPasses(match, report.Score)) results_.AllReportsPass = false;

  // The file's software fields hold the last summary read, each report overwriting the one before.
  if (type == '4') {
    results_.FileCreator = results_.SoftwareVersion = results_.SoftwareContact = kNotApplicable;
  } else {
    results_.FileCreator = Column(text, kFileCreator);
    results_.SoftwareVersion = Column(text, kSoftwareVersion);
    results_.SoftwareContact = Column(text, kSoftwareContact);
  }
}

void TReportPass::PropertyRecord(std::string_view text) {
  // A new property clears the bad-date mark of the one before.
  PropBadDate_ = false;
  if (IsBlank(Column(text, kPropOwnerLastName)))
    FailAt("Empty Owner Lastname.", "OwnerLastName", kPropOwnerLastName);
  // The previous property is judged before the value flag is reset for this one.
  ZeroValueTest();
  PropHasValue_ = false;
  PropLine_ = PhysicalLine_;
  ++counts_.PropCount;
  // A property record names an owner too, so both counts rise.
  ++counts_.OwnerCount;

  // Both are parsed from the untrimmed field; a non-number rejects the file.
  const std::int64_t cash = Number(text, kCashAmount, "CashAmount", 0);
  const std::int64_t shares = Number(text, kSharesRemitted, "SharesRemitted", 0);
  // Both are added, each as it stands, only when either is above zero; the property then counts as
  // having value.
  if (cash > 0 || shares > 0) {
    // Cents are whole ten-thousandths, so the currency total is exact.
    if (__builtin_add_overflow(CashRemitted_, cash * 100, &CashRemitted_))
      FailAt("Total of CashAmount out of range.", "CashAmount", kCashAmount);
    // Shares are ten-thousandths, summed as long double for the 15-digit comparison at the
    // summary.
    Shares_ += shares / 10000.0L;
    PropHasValue_ = true;
  }

  // DateB is judged on the 50-year window first, and DateA on the 150-year one only when DateB
  // passed.
  DateTest(text, kDateB, "DateB", kShortDateWindow);
  if (!PropBadDate_) DateTest(text, kDateA, "DateA", kLongDateWindow);

  if (IsBlank(Column(text, kPropertyTypeCode))) {
    ++score_.ScoreMissingPropType;
    Keep(scMissingPropType, PhysicalLine_, "PropertyTypeCode",
         [] { return std::string("PropertyTypeCode is blank"); });
  }

  // Owner codes on a property record exist only in the revised format.
  if (QORVA_Revised_) {
    const bool type_blank = IsBlank(Column(text, kPropOwnerTypeCode)),
               relation_blank = IsBlank(Column(text, kPropOwnerRelationCode));
    if (type_blank || relation_blank) {
      ++score_.ScoreMissingOwnerCode;
      const std::initializer_list<std::pair<const char*, bool>> fields = {
          {"OwnerTypeCode", type_blank}, {"OwnerRelationCode", relation_blank}};
      Keep(scMissingOwnerCode, PhysicalLine_, FirstBlank(fields),
           [&] { return BlankList(fields); });
    }
  }

  // SharesRemitted converted as it stands above, so its trimmed text is the same number.
  const bool has_shares =
      Number(TrimBlanks(Column(text, kShareCount)), kShareCount, "ShareCount") != 0 || shares != 0;
  // Holds shares when ShareCount, parsed trimmed for every property, or SharesRemitted is nonzero;
  // either makes CUSIP required.
  if (has_shares) {
    ++score_.PropsWithSharesCount;
    const std::string_view cusip = Column(text, kCUSIP);
    // All zeros counts the same as blank.
    if (IsBlank(cusip) || TrimBlanks(cusip) == "000000000") {
      ++score_.ScoreMissingCUSIP;
      Keep(scMissingCUSIP, PhysicalLine_, "CUSIP", [&] {
        return std::string(IsBlank(cusip) ? "CUSIP is blank" : "CUSIP is 000000000") +
               " though the property holds shares";
      });
    }
  }

  const bool street = !IsBlank(Column(text, kOwnerAddress1)) ||
                      !IsBlank(Column(text, kOwnerAddress2)) ||
                      !IsBlank(Column(text, kOwnerAddress3));
  const bool city = !IsBlank(Column(text, kOwnerCity));
  const bool state = !IsBlank(Column(text, kOwnerState));
  // A zip whose head reads 000 counts as not given.
  const bool zip = !IsBlank(Column(text, kOwnerZip)) && Column(text, kOwnerZipHead) != "000";
  // Penalised only when some of city, state and zip are given but not all four parts, so a street
  // alone or nothing at all passes. The field named is the first part missing, street first.
  if ((city || state || zip) && !(street && city && state && zip)) {
    ++score_.ScorePartialOwnerAddress;
    const char* field = !street  ? "OwnerAddress1"
                        : !city  ? "OwnerCity"
                        : !state ? "OwnerState"
                                 : "OwnerZip";
    Keep(scPartialOwnerAddress, PhysicalLine_, field, [&] {
      auto list = [](std::initializer_list<std::pair<const char*, bool>> parts, const char* last) {
        std::vector<const char*> named;
        for (const auto& [name, in] : parts)
          if (in) named.push_back(name);
        std::string out;
        for (std::size_t i = 0; i < named.size(); ++i)
          out += (i == 0 ? "" : i + 1 == named.size() ? last : ", ") + std::string(named[i]);
        return out;
      };
      // With city and state given and no street or zip, this reads "city and state given but no
      // street address or zip code".
      return list({{"city", city}, {"state", state}, {"zip code", zip}}, " and ") +
             " given but no " +
             list({{"street address", !street},
                   {"city", !city},
                   {"state", !state},
                   {"zip code", !zip}},
                  " or ");
    });
  }
}

void TReportPass::OwnerRecord(std::string_view text) {
  if (IsBlank(Column(text, kOwnerLastName)))
    FailAt("Empty Owner Lastname.", "OwnerLastName", kOwnerLastName);
  ++counts_.OwnerCount;
  const bool type_blank = IsBlank(Column(text, kOwnerTypeCode)),
             relation_blank = IsBlank(Column(text, kOwnerRelationCode));
  if (type_blank || relation_blank) {
    ++score_.ScoreMissingOwnerCode;
    const std::initializer_list<std::pair<const char*, bool>> fields = {
        {"OwnerTypeCode", type_blank}, {"OwnerRelationCode", relation_blank}};
    Keep(scMissingOwnerCode, PhysicalLine_, FirstBlank(fields), [&] { return BlankList(fields); });
  }
  // Skipped once its property or an earlier owner had a bad date.
  if (!PropBadDate_) DateTest(text, kDateC, "DateC", kLongDateWindow);
}

void TReportPass::OtherDetailRecord(std::string_view text, char type) {
  // Types 5, 6 and 8 need an open report; type 6 is a safe-deposit box.
  if (!Report_In_Process_) Fail("Missing Holder \"Type 1\" Record.");
  if (type == '6') {
    ++counts_.TangibleCount;
    // A box gives the current property value, which ZeroValueTest judges only when the next
    // property or the summary comes.
    PropHasValue_ = true;
    const bool id = IsBlank(Column(text, kTangibleId)),
               description = IsBlank(Column(text, kTangibleDescription)),
               code = IsBlank(Column(text, kTangibleCode));
    if (id || description || code) {
      ++score_.ScoreIncompleteTangible;
      const std::initializer_list<std::pair<const char*, bool>> fields = {
          {"TangibleId", id}, {"TangibleDescription", description}, {"TangibleCode", code}};
      Keep(scIncompleteTangible, PhysicalLine_, FirstBlank(fields),
           [&] { return BlankList(fields); });
    }
  }
  // Each of these records counts as exempt from the punctuation test.
  ++score_.NonPunctuationCount;
}

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

namespace {

// TLineError is caught around the reading alone, so the pass and the reader's last line are still
// at hand. Other exceptions reach the outer handlers, which drop all partial results.
TLoadOutcome Load(std::FILE* f, std::uint64_t size, const TLoadOptions& options) {
  TLoadOutcome outcome;
  try {
    TReportPass pass(Clock::Now());
    pass.KeepAllAt(options.described_line);
    TLineReader reader(f, options, size);
    try {
      reader.Run([&](const TReportLine& line) { pass.Line(line); });
      pass.Finish();
    } catch (const TLineError& e) {
      outcome.kind = TLoadOutcome::LineError;
      // `line` counts non-empty lines for the message, while physical_line counts all lines for
      // DescribeReportLine.
      outcome.line = pass.LineCounter();
      outcome.physical_line = pass.PhysicalLine();
      const std::string_view start = reader.LastLine();
      outcome.line_start = start;
      // True when the line was longer than the start the reader kept.
      outcome.line_cut = reader.LastLineLength() > start.size();
      outcome.detail = LineErrorDetail(e, start, reader.LastLineLength(), pass.HolderLength());
      outcome.message = e.what();
      outcome.field = e.field;
      // Results survive a line error only when a line is being described.
      if (options.described_line > 0) outcome.results = std::move(pass.Results());
      return outcome;
    }
    // Only empty lines, or none: there is no report at all.
    if (pass.LineCounter() == 0) {
      outcome.kind = TLoadOutcome::Empty;
      return outcome;
    }
    // A report too large for the 32-bit counts is refused as an access failure, with no detail.
    if (pass.TooLarge()) {
      outcome.kind = TLoadOutcome::CannotAccess;
      return outcome;
    }
    outcome.results = std::move(pass.Results());
  } catch (const Cancelled&) {
    outcome = {};
    outcome.kind = TLoadOutcome::Cancelled;
  } catch (const std::exception& e) {
    // A read that failed, or memory running out on a pathological file: the reason goes
    // beside the box's own text, which stays as it is.
    outcome = {};
    outcome.kind = TLoadOutcome::CannotAccess;
    outcome.detail = FailureDetail(e);
  }
  return outcome;
}

}  // namespace

std::string LineErrorText(std::int64_t line, const std::string& message) {
  // Its parts are separated by pairs of carriage returns.
  return "Error in line " + std::to_string(line) + ".\r\r" + message + "\r\rCannot load file.";
}

std::string LoadFailureText(const TLoadOutcome& outcome, const std::string& name) {
  switch (outcome.kind) {
    // Loaded and Cancelled need no message.
    case TLoadOutcome::Loaded:
    case TLoadOutcome::Cancelled:
      return {};
    case TLoadOutcome::LineError:
      return LineErrorText(outcome.line, outcome.message);
    case TLoadOutcome::Empty:
      return "File is empty.\r\rUnable to proceed.\r";
    case TLoadOutcome::CannotAccess:
      break;
  }
  return "Unable to access file \r\r" + name + "\r";
}

TLoadOutcome LoadReportFile(const std::string& path, const TLoadOptions& options) {
  // A file that cannot be opened is CannotAccess with no detail.
  std::unique_ptr<std::FILE, FileCloser> f(platform::OpenStdioFile(path, "rb"));
  if (!f) {
    TLoadOutcome outcome;
    outcome.kind = TLoadOutcome::CannotAccess;
    return outcome;
  }
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(platform::PathFromUtf8(path), ec);
  // When the size cannot be read, 0 is passed and the reader measures progress against what it has
  // read.
  return LoadReportStream(f.get(), ec ? 0 : static_cast<std::uint64_t>(size), options);
}

TLoadOutcome LoadReportStream(std::FILE* in, std::uint64_t size, const TLoadOptions& options) {
  // TLineReader reads in blocks of its own, so stdio's buffer would only add a copy.
  std::setvbuf(in, nullptr, _IONBF, 0);  // we read in large blocks ourselves
  return Load(in, size, options);
}

namespace {

// Text found in a line, for a message: printable ASCII as it stands, every other byte as
// \xNN, in double quotes.
std::string Escaped(std::string_view text) {
  // Unlike Shown, every byte from 0x7F up is escaped, and so are quotes and backslashes: a Latin-1
  // é shows as \xE9.
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

std::string LineErrorDetail(const TLineError& error, std::string_view line, std::size_t length,
                            std::size_t holder_length) {
  std::vector<std::string> lines;
  // Where the search for a cause stops: before the field, or the whole kept line.
  std::size_t before = line.size();
  if (error.column) {
    const TColumn c = *error.column;
    // Columns count from 1: a field at column 40 of length 10 ends at 49.
    const std::size_t last = c.first + c.length - 1;
    std::string where =
        error.field + ": " +
        (c.length == 1 ? "column " + std::to_string(c.first)
                       : "columns " + std::to_string(c.first) + "-" + std::to_string(last));
    // A field starting past the line's end has no text; one starting within it but ending beyond
    // is shown as far as it goes.
    if (c.first > length)
      where += ", beyond the end of the line (" + std::to_string(length) + " characters).";
    else
      where += " hold " + Escaped(Column(line, c)) +
               (last > length ? ", cut short by the end of the line (" + std::to_string(length) +
                                    " characters)."
                              : ".");
    lines.push_back(std::move(where));
    // Only bytes before the field can shift it.
    before = std::min(line.size(), c.first - 1);
  }

  // Characters of several bytes shift every later column.
  std::size_t sequences = 0, shift = 0, first_at = 0, first_length = 0;
  // Counts UTF-8 sequences of two or more bytes lying wholly before `before`. Each shifts later
  // columns by its length less one, so a two-byte "é" shifts them by 1.
  for (std::size_t p = 0; p < before;) {
    const std::size_t n = Utf8SequenceLength(line, p);
    // A byte starting no longer sequence, or a sequence running past the limit, is stepped over
    // one byte at a time.
    if (n <= 1 || p + n > before) {
      ++p;
      continue;
    }
    if (sequences++ == 0) {
      first_at = p;
      first_length = n;
    }
    shift += n - 1;
    p += n;
  }
  if (sequences > 0)
    lines.push_back("Hint: the line holds " + std::to_string(sequences) +
                    (sequences == 1 ? " UTF-8 character" : " UTF-8 characters") +
                    " of more than one byte" +
                    (error.column ? " before column " + std::to_string(error.column->first) : "") +
                    " (the first, " + Escaped(line.substr(first_at, first_length)) +
                    ", in column " + std::to_string(first_at + 1) +
                    "), which shifts the columns after it by " + std::to_string(shift) +
                    ". Records take one byte per character: save the file as Latin-1 or ASCII.");

  // The reader drops a carriage return only before a line feed, so one found here stands alone.
  const std::size_t cr = line.find('\r');
  if (cr != std::string_view::npos)
    lines.push_back("Hint: the line holds a carriage return without a line feed in column " +
                    std::to_string(cr + 1) +
                    ". Lines must end with a line feed (or a carriage return and line feed); "
                    "with carriage returns alone, the records run together as one line.");

  // The tab search runs to the end of the faulty field, or over the whole kept line when there is
  // none.
  const std::size_t tab =
      line.substr(0, error.column
                         ? std::min(line.size(), error.column->first + error.column->length - 1)
                         : line.size())
          .find('\t');
  if (tab != std::string_view::npos)
    lines.push_back("Hint: the line holds a tab in column " + std::to_string(tab + 1) +
                    ". A tab counts as one column; fields must be padded with spaces.");

  // Given only for a fault at a field, with no bare carriage return found, when the line's length
  // differs from its report's holder record.
  if (error.column && cr == std::string_view::npos && holder_length > 0 && length != holder_length)
    lines.push_back(
        "Hint: the line is " + std::to_string(length) +
        " characters long, its report's holder record " + std::to_string(holder_length) +
        (length < holder_length ? ": characters may be missing" : ": characters may be extra") +
        " before this field.");

  std::string out;
  // The hints are joined by single carriage returns.
  for (const std::string& l : lines) out += (out.empty() ? "" : "\r") + l;
  return out;
}

}  // namespace qorva
