// Helpers shared by the indicator unit tests: one-series inputs, one-value
// option lists and bit-for-bit comparison of whole series.
#pragma once
#include <span>
#include <vector>

#include "check.hpp"
#include "core/common.hpp"

namespace check {

using Series = std::vector<double>;

inline kelvox::common::Inputs<1> in1(const Series& x) { return {kelvox::common::Slice(x)}; }
inline std::span<const double> opt(const double& v) { return {&v, 1}; }

// Equal lengths and equal bits element by element (NaN equals NaN).
template <class A, class B>
bool same_bits_all(const A& a, const B& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_bits(a[i], b[i])) return false;
    return true;
}

}  // namespace check
