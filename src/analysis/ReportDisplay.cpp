#include "ReportDisplay.h"

#include "DisplayFormat.h"

namespace qorva {

std::string CountText(std::int64_t count) {
  return FormatFloat(kCountFormat, DecimalValue::FromInteger(count));
}

std::string BoxCountText(std::int64_t count) {
  return FormatFloat(kBoxCountFormat, DecimalValue::FromInteger(count));
}

std::string MoneyText(Currency amount) { return FormatCurrency(amount); }

std::string SharesText(double shares) { return FormatFloat(kSharesFormat, shares); }

std::string PenaltyText(double penalty) { return FormatGeneral(penalty, kPenaltyPrecision); }

}  // namespace qorva
