/*
 * Holds tables of each record type's fields, each with its column, its encoding and, for some, the
 * one format it belongs to. RecordName and RecordLayout map a record's type character onto them. A
 * type 4 summary gets the first six summary fields and a type 9 summary gets all of them. The
 * holder's second contact appears once per format at different columns, so callers filter each
 * table with FieldApplies against the report's format.
 */
#include "RecordLayout.h"

#include "ReportColumns.h"

namespace qorva {
namespace {

using namespace columns;
using E = TFieldEncoding;
// The record type is the line's first character.
constexpr TColumn kType{1, 1};
constexpr auto V1 = TReportFormat::Qorva1;
constexpr auto V2 = TReportFormat::Qorva2;

// Contact2Name and Contact2Phone appear twice, the V1 and V2 entries at different columns;
// FieldApplies keeps one of each per report.
const TLayoutField kHolder[] = {
    {"type", kType},
    {"HolderTaxID", kHolderTaxID},
    {"FormatFlag", kFormatFlag, E::Flag},
    {"HolderName", kHolderName},
    {"Contact1Name", kContact1Name},
    {"Contact1Phone", kContact1Phone},
    {"Contact1Email", kContact1Email, E::Text, V2},
    {"Contact2Name", kContact2V1.name, E::Text, V1},
    {"Contact2Phone", kContact2V1.phone, E::Text, V1},
    {"Contact2Name", kContact2V2.name, E::Text, V2},
    {"Contact2Phone", kContact2V2.phone, E::Text, V2},
    {"Contact2Email", kContact2V2.email, E::Text, V2},
};

const TLayoutField kProperty[] = {
    {"type", kType},
    {"OwnerLastName", kPropOwnerLastName},
    {"OwnerAddress1", kOwnerAddress1},
    {"OwnerAddress2", kOwnerAddress2},
    {"OwnerAddress3", kOwnerAddress3},
    {"OwnerCity", kOwnerCity},
    {"OwnerState", kOwnerState},
    {"OwnerZip", kOwnerZip},
    {"DateA", kDateA, E::Date},
    {"DateB", kDateB, E::Date},
    {"PropertyTypeCode", kPropertyTypeCode},
    {"CashAmount", kCashAmount, E::Amount},
    {"CUSIP", kCUSIP},
    {"ShareCount", kShareCount},
    {"SharesRemitted", kSharesRemitted, E::Shares},
    {"OwnerTypeCode", kPropOwnerTypeCode, E::Text, V2},
    {"OwnerRelationCode", kPropOwnerRelationCode, E::Text, V2},
};

const TLayoutField kOwner[] = {
    {"type", kType},
    {"OwnerLastName", kOwnerLastName},
    {"DateC", kDateC, E::Date},
    {"OwnerTypeCode", kOwnerTypeCode},
    {"OwnerRelationCode", kOwnerRelationCode},
};

const TLayoutField kSafeDepositBox[] = {
    {"type", kType},
    {"TangibleId", kTangibleId},
    {"TangibleDescription", kTangibleDescription},
    {"TangibleCode", kTangibleCode},
};

// The software fields belong to the type "9" record, whatever its report's format.
const TLayoutField kSummary[] = {
    {"type", kType},
    {"RecordCount", kRecordCount, E::Count},
    {"PropertyCount", kPropertyCount, E::Count},
    {"CashTotal", kCashTotal, E::Amount},
    {"SharesTotal", kSharesTotal, E::Shares},
    {"NegativeReportFlag", kNegativeReportFlag, E::Flag},
    {"SoftwareVersion", kSoftwareVersion},
    {"FileCreator", kFileCreator},
    {"SoftwareContact", kSoftwareContact},
};
// The summary fields from type through NegativeReportFlag; a type 4 summary has no software
// fields.
constexpr std::size_t kSummaryV1Fields = 6;

// Types 5 and 8 are described only by their type.
const TLayoutField kOtherDetail[] = {{"type", kType}};

}  // namespace

const char* FormatName(TReportFormat format) {
  return format == TReportFormat::Qorva2 ? "QORVA 2" : "QORVA 1";
}

const char* RecordName(char type) {
  switch (type) {
    case '1':
      return "holder record";
    case '2':
      return "property record";
    case '3':
      return "owner record";
    case '4':
      return "summary record, QORVA 1 format";
    case '9':
      return "summary record, QORVA 2 format";
    case '6':
      return "safe-deposit-box record";
    case '5':
    case '8':
      return "other detail record";
    default:
      return nullptr;
  }
}

// The spans view static tables, so they stay valid for the whole run.
std::span<const TLayoutField> RecordLayout(char type) {
  switch (type) {
    case '1':
      return kHolder;
    case '2':
      return kProperty;
    case '3':
      return kOwner;
    case '4':
      return std::span<const TLayoutField>(kSummary).first(kSummaryV1Fields);
    case '9':
      return kSummary;
    case '6':
      return kSafeDepositBox;
    case '5':
    case '8':
      return kOtherDetail;
    default:
      return {};
  }
}

}  // namespace qorva
