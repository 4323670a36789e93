// SPDX-License-Identifier: GPL-3.0-or-later
// What the cores take from the C++ library and the libc++ that comes with
// Debian's Emscripten (3.1.6) does not have yet: to_chars and from_chars
// for double, and the ranges algorithms (their range forms with a
// projection) that the cores use or are likely to.
// Force-included (-include) into the web build only, so that the cores
// compile as they are; the native builds never see it. Each stands in
// for the standard's own and gives the same result: the page's tests
// compare every byte with the native programs'.
#ifndef WEB_COMPAT_LIBCXX_COMPAT_H_
#define WEB_COMPAT_LIBCXX_COMPAT_H_

#ifdef __cplusplus
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <system_error>

namespace std {

// chars_format::fixed with a precision: the C library's "%.*f", which is
// exact in musl as in the standard's to_chars.
inline to_chars_result to_chars(char* first, char* last, double value,
                                chars_format format, int precision) {
  const char* pattern = format == chars_format::scientific ? "%.*e"
                        : format == chars_format::fixed    ? "%.*f"
                                                           : "%.*g";
  const int n = std::snprintf(nullptr, 0, pattern, precision, value);
  if (n < 0 || n > last - first) return {last, errc::value_too_large};
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), pattern, precision, value);
  std::memcpy(first, text.data(), static_cast<size_t>(n));
  return {first + n, errc()};
}

// The shortest form that reads back as `value`: the fewest significant
// digits that round-trip (each candidate correctly rounded by "%.*e"),
// written in fixed or scientific notation, whichever is shorter, fixed on
// a tie, as the standard's to_chars(first, last, value) writes it (and
// as GCC's writes a whole number too long for its shortest digits).
inline to_chars_result to_chars(char* first, char* last, double value) {
  std::string text;
  if (std::isnan(value)) {
    text = std::signbit(value) ? "-nan" : "nan";
  } else if (std::isinf(value)) {
    text = value < 0 ? "-inf" : "inf";
  } else if (value == 0) {
    text = std::signbit(value) ? "-0" : "0";
  } else {
    char scientific[40];
    int digits = 1;
    for (; digits < 17; ++digits) {
      std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, value);
      if (std::strtod(scientific, nullptr) == value) break;
    }
    std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, value);
    // "-d.ddde+XX": the digits without the point, and the exponent.
    std::string s(scientific);
    const size_t e = s.find('e');
    const bool negative = s[0] == '-';
    std::string mantissa = s.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
    mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'),
                   mantissa.end());
    const int exponent = std::atoi(s.c_str() + e + 1);
    // The standard's scientific form: "1e+20", "1.5e-07".
    std::string sci = mantissa.substr(0, 1);
    if (mantissa.size() > 1) sci += "." + mantissa.substr(1);
    char exp_text[8];
    std::snprintf(exp_text, sizeof exp_text, "e%c%02d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    sci += exp_text;
    // The fixed form of the same digits.
    std::string fixed;
    const int count = static_cast<int>(mantissa.size());
    if (exponent < 0) {
      fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') +
              mantissa;
    } else if (exponent + 1 == count) {
      fixed = mantissa;
    } else if (exponent + 1 > count) {
      // A whole number beyond its shortest digits is written exactly, as
      // printf writes it (12345678901234567890 as 12345678901234567168),
      // not padded with zeros.
      char whole[320];
      std::snprintf(whole, sizeof whole, "%.0f", std::fabs(value));
      fixed = whole;
    } else {
      fixed = mantissa.substr(0, static_cast<size_t>(exponent + 1)) + "." +
              mantissa.substr(static_cast<size_t>(exponent + 1));
    }
    text = (negative ? "-" : "") + (sci.size() < fixed.size() ? sci : fixed);
  }
  if (static_cast<ptrdiff_t>(text.size()) > last - first) {
    return {last, errc::value_too_large};
  }
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), errc()};
}

// chars_format::general: an optional "-", then digits with at most one
// point and an optional exponent, or "inf", "infinity", "nan"; no spaces,
// no "+", no hexadecimal. Out of range leaves `value` as it was.
inline from_chars_result from_chars(const char* first, const char* last,
                                    double& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  const char* digits_start = p;
  bool any_digit = false;
  while (p != last && *p >= '0' && *p <= '9') ++p, any_digit = true;
  if (p != last && *p == '.') {
    ++p;
    while (p != last && *p >= '0' && *p <= '9') ++p, any_digit = true;
  }
  if (!any_digit) {
    // inf, infinity or nan, in any case, through strtod.
    const std::string rest(digits_start, last);
    const char* words[] = {"infinity", "inf", "nan"};
    for (const char* word : words) {
      const size_t n = std::strlen(word);
      if (rest.size() >= n && strncasecmp(rest.c_str(), word, n) == 0) {
        const std::string text(first, digits_start + n);
        value = std::strtod(text.c_str(), nullptr);
        return {digits_start + n, errc()};
      }
    }
    return {first, errc::invalid_argument};
  }
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && *q >= '0' && *q <= '9') {
      while (q != last && *q >= '0' && *q <= '9') ++q;
      p = q;
    }
  }
  const std::string text(first, p);
  errno = 0;
  const double parsed = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE) return {p, errc::result_out_of_range};
  value = parsed;
  return {p, errc()};
}

namespace ranges {

template <class Range, class Compare = std::less<>,
          class Projection = std::identity>
void sort(Range&& range, Compare compare = {}, Projection projection = {}) {
  std::sort(std::begin(range), std::end(range), [&](auto& a, auto& b) {
    return std::invoke(compare, std::invoke(projection, a),
                       std::invoke(projection, b));
  });
}

template <class Range, class Compare = std::less<>,
          class Projection = std::identity>
void stable_sort(Range&& range, Compare compare = {},
                 Projection projection = {}) {
  std::stable_sort(std::begin(range), std::end(range), [&](auto& a, auto& b) {
    return std::invoke(compare, std::invoke(projection, a),
                       std::invoke(projection, b));
  });
}

template <class Range1, class Range2, class Predicate = std::equal_to<>>
bool equal(Range1&& a, Range2&& b, Predicate predicate = {}) {
  return std::equal(std::begin(a), std::end(a), std::begin(b), std::end(b),
                    predicate);
}

// The predicate on each element's projection.
template <class Predicate, class Projection>
auto Projected(Predicate& predicate, Projection& projection) {
  return [&](auto& element) {
    return std::invoke(predicate, std::invoke(projection, element));
  };
}

template <class Range, class Predicate, class Projection = std::identity>
bool any_of(Range&& range, Predicate predicate, Projection projection = {}) {
  return std::any_of(std::begin(range), std::end(range),
                     Projected(predicate, projection));
}

template <class Range, class Predicate, class Projection = std::identity>
bool all_of(Range&& range, Predicate predicate, Projection projection = {}) {
  return std::all_of(std::begin(range), std::end(range),
                     Projected(predicate, projection));
}

template <class Range, class Predicate, class Projection = std::identity>
bool none_of(Range&& range, Predicate predicate, Projection projection = {}) {
  return std::none_of(std::begin(range), std::end(range),
                      Projected(predicate, projection));
}

template <class Range, class Predicate, class Projection = std::identity>
auto find_if(Range&& range, Predicate predicate, Projection projection = {}) {
  return std::find_if(std::begin(range), std::end(range),
                      Projected(predicate, projection));
}

template <class Range, class Predicate, class Projection = std::identity>
auto count_if(Range&& range, Predicate predicate, Projection projection = {}) {
  return std::count_if(std::begin(range), std::end(range),
                       Projected(predicate, projection));
}

template <class Range, class Value, class Projection = std::identity>
auto find(Range&& range, const Value& value, Projection projection = {}) {
  return std::find_if(std::begin(range), std::end(range), [&](auto& element) {
    return std::invoke(projection, element) == value;
  });
}

template <class Range, class Value, class Projection = std::identity>
auto count(Range&& range, const Value& value, Projection projection = {}) {
  return std::count_if(std::begin(range), std::end(range), [&](auto& element) {
    return std::invoke(projection, element) == value;
  });
}

template <class Range, class Compare = std::less<>,
          class Projection = std::identity>
auto max_element(Range&& range, Compare compare = {},
                 Projection projection = {}) {
  return std::max_element(std::begin(range), std::end(range),
                          [&](auto& a, auto& b) {
                            return std::invoke(compare,
                                               std::invoke(projection, a),
                                               std::invoke(projection, b));
                          });
}

template <class Range, class Compare = std::less<>,
          class Projection = std::identity>
auto min_element(Range&& range, Compare compare = {},
                 Projection projection = {}) {
  return std::min_element(std::begin(range), std::end(range),
                          [&](auto& a, auto& b) {
                            return std::invoke(compare,
                                               std::invoke(projection, a),
                                               std::invoke(projection, b));
                          });
}

}  // namespace ranges
}  // namespace std

#endif  // __cplusplus
#endif  // WEB_COMPAT_LIBCXX_COMPAT_H_
