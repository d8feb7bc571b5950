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

// The value of a number whose digits did not all fit the integer, or whose
// power of ten is beyond 10^22: from_chars over [first, last), which holds
// the mantissa (up to `mantissa_end`) and the exponent, checked beforehand
// to be the decimal grammar (never "inf", "nan" or hexadecimal). Out of
// range values saturate.
[[gnu::noinline]] bool read_rare_number(const char* first, const char* mantissa_end,
                                        const char* last, long exponent, double* magnitude) {
  std::from_chars_result result = std::from_chars(first, last, *magnitude);
  if (result.ec == std::errc::result_out_of_range) {
    std::string_view mantissa(first, static_cast<size_t>(mantissa_end - first));
    *magnitude =
        leading_exponent(mantissa, exponent) > 0 ? std::numeric_limits<double>::max() : 0.0;
    return true;
  }
  return result.ec == std::errc() && result.ptr == last;
}

// Reads the number at `p` (white space before it allowed); the position
// after it, or nullptr when there is none (*value untouched).
const char* read_number(const char* p, const char* end, double* value) {
  while (p < end && svg_is_space(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // The first kMaxGatheredDigits digits (leading zeros included) are gathered
  // into an integer as they are scanned. When there are no more, the integer
  // is exact, and most numbers are computed from it without from_chars.
  const char* mantissa_start = p;
  uint64_t mantissa = 0;
  int digits = 0;
  int fraction_digits = 0;  // gathered digits after the point
  for (; p < end && is_digit(*p); ++p, ++digits) {
    if (digits < kMaxGatheredDigits) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
  }
  if (p < end && *p == '.') {
    for (++p; p < end && is_digit(*p); ++p, ++digits) {
      if (digits < kMaxGatheredDigits) {
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
        ++fraction_digits;
      }
    }
  }
  if (digits == 0) return nullptr;
  const char* mantissa_end = p;
  long exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool exponent_negative = false;
    if (q < end && (*q == '+' || *q == '-')) {
      exponent_negative = *q == '-';
      ++q;
    }
    // An "e" without digits after it is not part of the number ("7em").
    if (q < end && is_digit(*q)) {
      for (; q < end && is_digit(*q); ++q) {
        if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
      }
      if (exponent_negative) exponent = -exponent;
      p = q;
    }
  }

  // An integer up to 2^53 and a power of ten up to 10^22 are both exact
  // doubles, so one multiplication or division rounds the value correctly:
  // the result is the one from_chars gives.
  double magnitude = 0.0;
  const long scale = exponent - fraction_digits;
  if (digits <= kMaxGatheredDigits && mantissa <= (uint64_t{1} << 53) && scale >= -22 &&
      scale <= 22) {
    magnitude = static_cast<double>(mantissa);
    if (scale >= 0) {
      magnitude *= kPowersOfTen[scale];
    } else {
      magnitude /= kPowersOfTen[-scale];
    }
  } else if (!read_rare_number(mantissa_start, mantissa_end, p, exponent, &magnitude)) {
    return nullptr;
  }
  // from_chars takes no sign; it is applied here.
  *value = negative ? -magnitude : magnitude;
  return p;
}

}  // namespace

bool svg_read_number(std::string_view text, double* value, size_t* consumed) {
  const char* end = read_number(text.data(), text.data() + text.size(), value);
  if (end == nullptr) return false;
  *consumed = static_cast<size_t>(end - text.data());
  return true;
}

int32_t svg_truncate_to_int32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

SvgStatus scan_numbers(std::string_view text, int count, double* numbers, size_t* end) {
  const char* p = text.data();
  const char* const last = p + text.size();
  for (int n = 0; n < count; ++n) {
    while (p < last && (svg_is_space(*p) || *p == ',')) ++p;
    const char* after = p < last ? read_number(p, last, &numbers[n]) : nullptr;
    if (after == nullptr) {
      *end = static_cast<size_t>(p - text.data());
      return SvgStatus::NumbersEnded;
    }
    p = after;
  }
  *end = static_cast<size_t>(p - text.data());
  return SvgStatus::Ok;
}
