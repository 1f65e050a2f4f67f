/*
 * Parses and writes the whole numbers of preference files. TextToNumber reads decimal, $hex or
 * %binary text into 64 bits, letting overlong digits wrap, while DecimalPrefix follows the atoi
 * rule but clamps to the 32-bit range; NumberToText writes plain decimal back.
 */
#include "core/number_text.h"

#include <limits>

namespace glimmora {
namespace {

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  // A letter or digit too large for the base, such as '2' in binary or 'a' in decimal, counts as
  // no digit and ends the number.
  return v < base ? v : -1;
}

}  // namespace

std::int64_t TextToNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i < text.size() && text[i] == '%') {
    base = 2;
    ++i;
  }
  // Unsigned arithmetic: an over-long number wraps instead of overflowing.
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) break;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  // Negation in unsigned arithmetic: "-5" gives 2^64 - 5, which the signed cast reads back as -5.
  if (negative) value = 0 - value;
  return static_cast<std::int64_t>(value);
}

std::string NumberToText(std::int64_t number) { return std::to_string(number); }

std::int32_t DecimalPrefix(std::string_view text) {
  std::size_t i = 0;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
  while (i < text.size() && space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // One past INT32_MAX. Clamping the running value here stops overflow, and "-2147483648" still
  // reaches INT32_MIN exactly.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) return static_cast<std::int32_t>(-value);
  // A positive value at the limit drops back to INT32_MAX, so "2147483648" gives 2147483647.
  return static_cast<std::int32_t>(value == kLimit ? kLimit - 1 : value);
}

}  // namespace glimmora
