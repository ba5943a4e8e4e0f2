// Tables built from the C library's maths hold what the library returns for
// each argument, bit for bit: the compiler must not evaluate them itself
// (its correctly rounded results differ from the library's in a last bit).
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "check.hpp"
#include "indicators/adaptivemsw/adaptivemsw.hpp"

namespace {

using namespace kelvox::indicators;

// Through pointers the compiler cannot see through, so that this side is the
// library's too.
double (*volatile const lib_sin)(double) = ::sin;
double (*volatile const lib_cos)(double) = ::cos;

}  // namespace

TEST(adaptive_sine_tables_are_the_libraries_sin_and_cos) {
    const adaptivemsw::Twiddles& t = adaptivemsw::twiddles();
    for (std::size_t n = adaptivemsw::shortest_transform; n <= adaptivemsw::window_capacity; ++n) {
        const auto& c = t.cos[n - adaptivemsw::shortest_transform];
        const auto& s = t.sin[n - adaptivemsw::shortest_transform];
        for (std::size_t i = 0; i < adaptivemsw::window_capacity; ++i) {
            if (i < n) {
                const double angle = (6.283185307179586 * static_cast<double>(n - 1 - i)) / static_cast<double>(n);
                CHECK(check::same_bits(c[i], lib_cos(angle)));
                CHECK(check::same_bits(s[i], lib_sin(angle)));
            } else {
                CHECK(check::same_bits(c[i], 0.0) && check::same_bits(s[i], 0.0));
            }
        }
    }
    // An entry where a compile-time sine rounds the other way: n = 27, i = 13.
    CHECK(std::bit_cast<std::uint64_t>(t.sin[27 - adaptivemsw::shortest_transform][13]) ==
          std::bit_cast<std::uint64_t>(lib_sin(0x1.833afa67a8a3ep+1)));
}
