// Writing long outputs around the caches. An output of millions of values
// will not stay in cache anyway, and an ordinary store first reads each line
// it writes; on a memory-bound kernel (a difference, a ratio, a true range)
// that read is a third of the traffic. Long runs are therefore computed
// eight positions at a time into registers and written with full-width
// streamed stores, interleaved with the loads that feed them (computing
// chunks into a buffer and streaming the buffer out afterwards gained
// nothing, as the bursts of stores stall the loads; PERFORMANCE.md,
// "Streamed stores"). Shorter outputs, which
// the caller is likely to read while they are still cached, are written
// directly by the caller's own loop.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX__)
#include <immintrin.h>
#endif

namespace kelvox::kernels::streamed_output {

// Outputs from this many values on (4 MiB, the size from which output
// blocks sit on huge pages) are streamed: below it they fit the outer
// caches and a direct write measured faster.
inline constexpr std::size_t stream_from = std::size_t{1} << 19;

// Orders streamed stores before every later store: they are weakly
// ordered, so a run that streamed must fence before its caller reads.
inline void fence() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

namespace detail {

#if defined(__AVX__)
inline constexpr std::uintptr_t align = 32;
inline void put8(double* dst, const double* v) {
    _mm256_stream_pd(dst, _mm256_load_pd(v));
    _mm256_stream_pd(dst + 4, _mm256_load_pd(v + 4));
}
#elif defined(__SSE2__)
inline constexpr std::uintptr_t align = 16;
inline void put8(double* dst, const double* v) {
    for (int j = 0; j < 8; j += 2) _mm_stream_pd(dst + j, _mm_load_pd(v + j));
}
#else
inline constexpr std::uintptr_t align = 8;
inline void put8(double* dst, const double* v) {
    for (int j = 0; j < 8; ++j) dst[j] = v[j];
}
#endif

inline std::uintptr_t misalignment(const double* p) { return reinterpret_cast<std::uintptr_t>(p) % align; }

}  // namespace detail

// Writes the K outputs at positions [0, count) around the caches:
// `value(i)` returns the K values of position i as a std::array<double, K>.
// Positions come in order, so `value` may carry a running value; one that
// does not lets the compiler compute the eight positions of a batch at once. The
// positions before the outputs reach full alignment, and the last few, are
// written directly; outputs misaligned against each other are written
// directly throughout (correct, only slower).
template <std::size_t K, class Value>
void stream(const std::array<double*, K>& outs, std::size_t count, Value&& value) {
    static_assert(K >= 1);
    auto direct = [&](std::size_t i) {
        const std::array<double, K> v = value(i);
        for (std::size_t k = 0; k < K; ++k) outs[k][i] = v[k];
    };
    bool together = true;
    for (std::size_t k = 1; k < K; ++k)
        together = together && detail::misalignment(outs[k]) == detail::misalignment(outs[0]);
    std::size_t i = 0;
    if (together)
        for (; i < count && detail::misalignment(outs[0] + i) != 0; ++i) direct(i);
    if (together) {
        for (; i + 8 <= count; i += 8) {
            alignas(32) double lanes[K][8];
#pragma GCC unroll 1
            for (std::size_t j = 0; j < 8; ++j) {
                const std::array<double, K> v = value(i + j);
                for (std::size_t k = 0; k < K; ++k) lanes[k][j] = v[k];
            }
            for (std::size_t k = 0; k < K; ++k) detail::put8(outs[k] + i, lanes[k]);
        }
        fence();
    }
    for (; i < count; ++i) direct(i);
}

// Values to handle one by one before `out + i` is 32-byte aligned (at most
// three, at most `count`). The direct loops peel them off: an output window
// can start anywhere in its vector, and stores that straddle cache lines
// cost more than the few scalar steps.
inline std::size_t unaligned_head(const double* out, std::size_t count) {
    const std::size_t misalign = (reinterpret_cast<std::uintptr_t>(out) / sizeof(double)) % 4;
    const std::size_t head = misalign ? 4 - misalign : 0;
    return head < count ? head : count;
}

namespace detail {

// The two runs of `write`, each a leaf. The outputs and `value` (whose
// captures should be by value) come by value, so no store can be taken to
// change an address the loop reads: it keeps them in registers.
template <std::size_t K, class Value>
[[gnu::noinline]] void direct_run(const std::array<double*, K> outs, std::size_t count, const Value value) {
    const auto at = [&](std::size_t i) {
        const std::array<double, K> v = value(i);
        for (std::size_t k = 0; k < K; ++k) outs[k][i] = v[k];
    };
    const std::size_t head = unaligned_head(outs[0], count);
    for (std::size_t i = 0; i < head; ++i) at(i);
    for (std::size_t i = head; i < count; ++i) at(i);
}

template <std::size_t K, class Value>
[[gnu::noinline]] void streamed_run(const std::array<double*, K> outs, std::size_t count, const Value value) {
    stream<K>(outs, count, value);
}

}  // namespace detail

// Writes the K outputs at positions [0, count) from `value(i)` (as for
// `stream`, with no value carried between positions): directly, or streamed
// from stream_from positions on, or always when `always_stream` (a caller
// that writes many outputs side by side).
template <std::size_t K, class Value>
void write(const std::array<double*, K>& outs, std::size_t count, const Value& value, bool always_stream = false) {
    if (always_stream || count >= stream_from)
        detail::streamed_run<K>(outs, count, value);
    else
        detail::direct_run<K>(outs, count, value);
}

}  // namespace kelvox::kernels::streamed_output
