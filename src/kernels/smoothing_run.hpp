// The single-series run of the exponential smoothings (EMA, Wilder's): one
// running value advanced by a step with a multiplier pair. Their lane kernels
// (smoothings.hpp) do the same step over several series at once.
#pragma once
#include <cstddef>

namespace kelvox::kernels::smoothing {

// Smooths x[0 .. n) from `value` with `Step(prev, m0, m1, x)`, writes one
// value per input and returns the last. A leaf function, so the running value
// stays in a vector register: nothing in the loop has to survive a call.
template <double (*Step)(double, double, double, double)>
[[gnu::noinline]] double run(const double* x, double* out, std::size_t n, double m0, double m1, double value) {
    for (std::size_t i = 0; i < n; ++i) {
        value = Step(value, m0, m1, x[i]);
        out[i] = value;
    }
    return value;
}

}  // namespace kelvox::kernels::smoothing
