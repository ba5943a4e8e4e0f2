// Input series, outputs and the checks every computation shares.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/types.hpp"

namespace kelvox::common {

// A read-only view of one input series.
using Slice = std::span<const double>;

template <std::size_t N>
using Inputs = std::array<Slice, N>;

// Output storage. Allocates without zero-filling: sizing an output vector
// costs no pass over memory that the kernel is about to write anyway; every
// kernel that sizes a Vec writes each of its elements before the vector leaves
// the computation.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    using std::allocator<T>::allocator;
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

// One output series. Outputs are handed to NumPy without copying.
using Vec = std::vector<double, DefaultInitAllocator<double>>;
using Outputs = std::vector<Vec>;

// Element-wise equality with a plain vector (tests and checks compare the two).
inline bool operator==(const Vec& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Which optional outputs the caller asked for; index i answers to output i of
// the indicator's optional_outputs. Missing entries mean "not requested".
struct OptionalOutputs {
    std::span<const bool> selected;
    bool get(std::size_t i) const { return i < selected.size() && selected[i]; }
};

// What a multi-lane run returns: per lane (asset or option set, in the
// caller's order) its outputs and its final state.
template <class S>
using LaneResults = std::pair<std::vector<Outputs>, std::vector<S>>;

// NotEnoughData when the first series is shorter than min_len, then
// InvalidInputs when another series differs in length from the first.
template <std::size_t N>
Status validate_inputs(const Inputs<N>& inputs, std::uint64_t min_len) {
    static_assert(N >= 1);
    const std::uint64_t len = inputs[0].size();
    if (len < min_len) return IndicatorError::NotEnoughData;
    for (std::size_t i = 1; i < N; ++i)
        if (inputs[i].size() != len) return IndicatorError::InvalidInputs;
    return types::ok_status();
}

inline Status validate_inputs(std::span<const Slice> inputs, std::uint64_t min_len) {
    const std::uint64_t len = inputs[0].size();
    if (len < min_len) return IndicatorError::NotEnoughData;
    for (std::size_t i = 1; i < inputs.size(); ++i)
        if (inputs[i].size() != len) return IndicatorError::InvalidInputs;
    return types::ok_status();
}

}  // namespace kelvox::common
