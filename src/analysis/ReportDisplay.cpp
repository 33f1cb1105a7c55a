#include "ReportDisplay.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "DisplayFormat.h"

namespace qorva {
namespace {

// The texts below are what FormatFloat gives for these formats, made without taking the
// format apart for every value: the command line writes one row per holder report.

void AppendGrouped(std::string& out, std::uint64_t n) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  const auto length = static_cast<std::size_t>(end - digits);
  for (std::size_t i = 0; i < length; ++i) {
    if (i > 0 && (length - i) % 3 == 0) out += ',';
    out += digits[i];
  }
}

std::string GroupedInteger(std::int64_t n, const char* zero) {
  if (n == 0) return zero;
  std::string out = n < 0 ? "-" : "";
  AppendGrouped(out, n < 0 ? ~static_cast<std::uint64_t>(n) + 1 : static_cast<std::uint64_t>(n));
  return out;
}

// kSharesFormat's text: the exact binary value rounded half away from zero to four decimals
// in 128-bit integers; nothing when the value lies beyond their reach.
std::optional<std::string> FourDecimals(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  using Wide = unsigned __int128;
  Wide q = 0;  // |v| * 10^4, rounded
  if (v != 0) {
    int e = 0;
    const double f = std::frexp(std::fabs(v), &e);
    const auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));
    const int k = e - 53;  // |v| = m * 2^k
    if (k > 10 || k < -120) return std::nullopt;
    const Wide scaled = static_cast<Wide>(m) * 10000;
    if (k >= 0) {
      q = scaled << k;
    } else {
      q = scaled >> -k;
      const Wide rest = scaled - (q << -k);
      if (rest >= static_cast<Wide>(1) << (-k - 1)) ++q;
    }
  }
  if (q == 0) return "0.0000";
  std::string out = v < 0 ? "-" : "";
  AppendGrouped(out, static_cast<std::uint64_t>(q / 10000));
  const auto frac = static_cast<unsigned>(q % 10000);
  out += '.';
  for (unsigned unit = 1000; unit > 0; unit /= 10) out += static_cast<char>('0' + frac / unit % 10);
  return out;
}

}  // namespace

std::string CountText(std::int64_t count) { return GroupedInteger(count, ""); }

std::string BoxCountText(std::int64_t count) { return GroupedInteger(count, "0"); }

std::string MoneyText(Currency amount) { return FormatCurrency(amount); }

std::string SharesText(double shares) {
  if (std::optional<std::string> text = FourDecimals(shares)) return *std::move(text);
  return FormatFloat(kSharesFormat, shares);
}

std::string PenaltyText(double penalty) { return FormatGeneral(penalty, kPenaltyPrecision); }

}  // namespace qorva
