// Options in working form. A period is its option truncated toward zero to an
// unsigned 64-bit count, saturating; casting a double straight to an unsigned
// integer is undefined outside its range, so all conversions go through here.
#pragma once
#include <cstdint>
#include <limits>

namespace kelvox::math {

inline constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();

// NaN and negatives give 0, values of 2^64 and above give 2^64 - 1.
constexpr std::uint64_t to_period(double x) {
    if (!(x > 0.0)) return 0;                  // NaN, zero, negatives
    if (!(x < 18446744073709551616.0)) return u64_max;  // 2^64 and above, +inf
    return static_cast<std::uint64_t>(x);      // truncates toward zero
}

// Sums and products of lengths never wrap: they saturate, so a huge period
// reads as "not enough data" instead of a short allocation.
constexpr std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r = a + b;
    return r < a ? u64_max : r;
}
constexpr std::uint64_t sat_sub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }
constexpr std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > u64_max / a) return u64_max;
    return a * b;
}

// Range tests written so that NaN fails them.
constexpr bool at_least(double x, double lo) { return x >= lo; }

// Exact minimum-length values for min_data: the period plus k may pass 2^64 - 1
// and is then reported exactly as a Python int.
using MinLen = unsigned __int128;
constexpr MinLen widen(std::uint64_t x) { return static_cast<MinLen>(x); }

}  // namespace kelvox::math
