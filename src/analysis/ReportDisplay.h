// How a report's values read on screen: the datasets' display formats, and the same texts
// for the command line's table, which formats the loader's results without the datasets.
#pragma once

#include <cstdint>
#include <string>

#include "Currency.h"

namespace qorva {

// Display formats of the report dataset's fields; the score dataset shows penalties with
// kPenaltyPrecision significant digits. Integer fields without a format show plain digits.
inline constexpr char kCountFormat[] = "###,###";     // NumProps, NumOwners, SumProps, SumOwners
inline constexpr char kBoxCountFormat[] = "###,##0";  // SDBoxes
inline constexpr char kSharesFormat[] = "###,###,##0.0000,";  // SharesToRemit, SumSharesToRemit
inline constexpr int kPenaltyPrecision = 2;                   // PenaltyAssessed

// The texts those fields show for a value.
std::string CountText(std::int64_t count);  // zero shows as empty text
std::string BoxCountText(std::int64_t count);
std::string MoneyText(Currency amount);  // the system's currency format: "$1,234.56"
std::string SharesText(double shares);
std::string PenaltyText(double penalty);

}  // namespace qorva
