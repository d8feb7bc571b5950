#include "svg/svg_numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits gathered into a 64-bit integer at most (10^19 - 1 fits).
constexpr int kMaxGatheredDigits = 19;

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The decimal exponent of the number's leading digit, roughly: enough to tell
// an overflow from an underflow when from_chars reports the value out of range.
long leading_exponent(std::string_view digits_and_point, long exponent) {
  long position = 0;  // digits seen before the point
  bool after_point = false;
  long zeros_after_point = 0;
  for (char c : digits_and_point) {
    if (c == '.') {
      after_point = true;
    } else if (!after_point) {
      if (position > 0 || c != '0') ++position;
    } else if (position == 0) {
      if (c != '0') break;
      ++zeros_after_point;
    }
  }
  return position > 0 ? position + exponent : exponent - zeros_after_point;
}

}  // namespace

bool svg_is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

size_t svg_skip_space(std::string_view text, size_t position) {
  while (position < text.size() && svg_is_space(text[position])) ++position;
  return position;
}

bool svg_read_number(std::string_view text, double* value, size_t* consumed) {
  size_t i = svg_skip_space(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The digits are gathered into an integer as they are scanned, as long as
  // it stays exact; most numbers are then computed without from_chars.
  const size_t mantissa_start = i;
  size_t digits = 0;
  uint64_t mantissa = 0;
  int significant = 0;  // digits in `mantissa` after its leading zeros
  long scale = 0;       // power of ten that `mantissa` is to be multiplied by
  bool gathered = true;
  auto gather = [&](int digit) {
    if (mantissa == 0 && digit == 0) return;
    if (significant == kMaxGatheredDigits) {
      gathered = false;
      return;
    }
    mantissa = mantissa * 10 + static_cast<uint64_t>(digit);
    ++significant;
  };
  while (i < text.size() && is_digit(text[i])) {
    gather(text[i] - '0');
    ++i, ++digits;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) {
      gather(text[i] - '0');
      --scale;
      ++i, ++digits;
    }
  }
  if (digits == 0) return false;
  const size_t mantissa_end = i;
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    bool exponent_negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      exponent_negative = text[j] == '-';
      ++j;
    }
    if (j < text.size() && is_digit(text[j])) {
      while (j < text.size() && is_digit(text[j])) {
        if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
        ++j;
      }
      if (exponent_negative) exponent = -exponent;
      i = j;
    }
  }

  // An integer below 2^53 and a power of ten up to 10^22 are both exact
  // doubles, so one multiplication or division rounds the value correctly:
  // the result is the one from_chars gives.
  scale += exponent;
  if (gathered && mantissa <= (uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
    double magnitude = static_cast<double>(mantissa);
    if (scale >= 0) {
      magnitude *= kPowersOfTen[scale];
    } else {
      magnitude /= kPowersOfTen[-scale];
    }
    *value = negative ? -magnitude : magnitude;
    *consumed = i;
    return true;
  }

  // from_chars takes no leading "+"; the sign is applied afterwards. The
  // extent was checked above, so from_chars sees only the decimal grammar
  // (never "inf", "nan" or hexadecimal).
  const char* first = text.data() + mantissa_start;
  const char* last = text.data() + i;
  double magnitude = 0.0;
  std::from_chars_result result = std::from_chars(first, last, magnitude);
  if (result.ec == std::errc::result_out_of_range) {
    std::string_view mantissa_text = text.substr(mantissa_start, mantissa_end - mantissa_start);
    magnitude =
        leading_exponent(mantissa_text, exponent) > 0 ? std::numeric_limits<double>::max() : 0.0;
  } else if (result.ec != std::errc() || result.ptr != last) {
    return false;
  }
  *value = negative ? -magnitude : magnitude;
  *consumed = i;
  return true;
}

int32_t svg_truncate_to_int32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

SvgStatus scan_numbers(std::string_view text, int count, double* numbers, size_t* end) {
  size_t position = 0;
  for (int n = 0; n < count; ++n) {
    while (position < text.size() && (svg_is_space(text[position]) || text[position] == ',')) {
      ++position;
    }
    size_t consumed = 0;
    if (position >= text.size() ||
        !svg_read_number(text.substr(position), &numbers[n], &consumed)) {
      *end = position;
      return SvgStatus::NumbersEnded;
    }
    position += consumed;
  }
  *end = position;
  return SvgStatus::Ok;
}
