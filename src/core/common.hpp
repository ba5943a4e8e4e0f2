// Input series, outputs and the checks every computation shares.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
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

// Where output buffers come from. Tiny blocks (a one-bar update's outputs and
// the list that holds them) come from a short per-thread list of freed
// blocks, cheaper than the general allocator. Large blocks come from a
// bounded process-wide cache of blocks whose pages are already mapped: a
// fresh large block costs a page fault per 4 KiB on first write, more than
// most kernels spend on the points of that page, and the general allocator
// hands large freed blocks back to the system, so the faults would recur on
// every call. That holds from two pages on: blocks of a few KiB freed at the
// top of the general allocator's heap go back to the system too, so the 48
// outputs of TEMA with both optional outputs over 16 series of 2000 points
// cost about 80 faults per call, more time than computing them, whenever
// the heap happens to end with them. Each large
// block places its data at a staggered offset within its first page, so
// outputs written side by side do not all compete for the same cache sets.
// Everything between goes to operator new.
namespace memory {

inline constexpr std::size_t small_block_bytes = 128;
inline constexpr std::size_t small_blocks_per_thread = 64;
inline constexpr std::size_t large_block_bytes = std::size_t{8} << 10;
// The cache keeps at most this many freed large blocks and bytes (a block
// that alone is larger is never kept); the oldest go first. The bytes are
// what a process may hold after its caller dropped every output: enough for
// the outputs of a 16-lane call at 1e4 points and of the calls it replaces,
// and for three outputs of a million points (TEMA's with both optional
// outputs), not for 16 lanes of a million (128 MiB and more, which every
// process that ran such a call would keep for good).
inline constexpr std::size_t cache_max_blocks = 128;
inline constexpr std::size_t cache_max_bytes = std::size_t{24} << 20;
// A cached block that this many later large requests did not take is given
// back to the system (checked on each large request and release, so memory
// of sizes no longer asked for does not stay for the life of the process).
inline constexpr std::size_t cache_idle_requests = 128;

// At least `bytes` bytes, 64-byte aligned when large; throws std::bad_alloc.
void* allocate(std::size_t bytes);
// Gives back a block from allocate(bytes), with the same `bytes`.
void release(void* p, std::size_t bytes) noexcept;

// What the large-block cache holds now, and the mapped size of the large
// block holding `p` (tests and diagnostics).
struct CacheStats {
    std::size_t blocks;
    std::size_t bytes;
};
CacheStats cache_stats();
std::size_t large_block_size(const void* p);
// Returns every cached large block to the system.
void clear_cache() noexcept;

}  // namespace memory

// Output storage. Allocates without zero-filling: sizing an output vector
// costs no pass over memory that the kernel is about to write anyway; every
// kernel that sizes a Vec writes each of its elements before the vector leaves
// the computation. Memory comes from `memory` above.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    using std::allocator<T>::allocator;
    T* allocate(std::size_t n) {
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
            return std::allocator<T>::allocate(n);
        } else {
            if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
            return static_cast<T*>(memory::allocate(n * sizeof(T)));
        }
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            std::allocator<T>::deallocate(p, n);
        else
            memory::release(p, n * sizeof(T));
    }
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
using Outputs = std::vector<Vec, DefaultInitAllocator<Vec>>;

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

// The outputs of one call, sized but not yet written: the always-returned
// outputs first, of the lengths in `required`, then optional output i of
// length optional[i] where `sel` selects it and empty (not requested) where
// not. Nothing is zero-filled (DefaultInitAllocator): the caller writes every
// element of every output it gets back.
inline Outputs allocate_outputs(std::initializer_list<std::size_t> required, OptionalOutputs sel = {},
                                std::initializer_list<std::size_t> optional = {}) {
    Outputs out;
    out.reserve(required.size() + optional.size());
    for (const std::size_t n : required) out.emplace_back(n);
    std::size_t i = 0;
    for (const std::size_t n : optional) out.emplace_back(sel.get(i++) ? n : 0);
    return out;
}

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
