// Writing long outputs around the caches. An output of millions of values
// will not stay in cache anyway, and an ordinary store first reads each line
// it writes; on a memory-bound kernel (a difference, a true range) that read
// is a third of the traffic. Long runs are therefore computed in short
// chunks into an L1-resident buffer and streamed out from there: for such
// short loops, streamed stores mixed into the loop itself measured slower
// here than either form. Shorter outputs, which the caller is likely to
// read while they are still cached, are written directly.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX__)
#include <immintrin.h>
#endif

namespace kelvox::kernels::streamed_output {

// Outputs from this many values on (4 MiB) are streamed: below it they fit
// the outer caches and a direct write measured faster.
inline constexpr std::size_t stream_from = std::size_t{1} << 19;

// Values per chunk over all outputs: 32 KiB of buffer. Shorter chunks
// measured slower (a quarter of this: +15%), as each restarts the streams.
inline constexpr std::size_t chunk_values = 4096;

namespace detail {

inline void stream_one(double* dst, const double* src) {
#if defined(__SSE2__)
    long long bits;
    std::memcpy(&bits, src, sizeof bits);
    _mm_stream_si64(reinterpret_cast<long long*>(dst), bits);
#else
    *dst = *src;
#endif
}

}  // namespace detail

// Copies m values from src to dst around the caches.
inline void stream_copy(double* dst, const double* src, std::size_t m) {
#if defined(__SSE2__)
#if defined(__AVX__)
    constexpr std::uintptr_t align = 32;
#else
    constexpr std::uintptr_t align = 16;
#endif
    std::size_t i = 0;
    for (; i < m && (reinterpret_cast<std::uintptr_t>(dst + i) & (align - 1)) != 0; ++i)
        detail::stream_one(dst + i, src + i);
#if defined(__AVX__)
    for (; i + 4 <= m; i += 4) _mm256_stream_pd(dst + i, _mm256_loadu_pd(src + i));
#else
    for (; i + 2 <= m; i += 2) _mm_stream_pd(dst + i, _mm_loadu_pd(src + i));
#endif
    for (; i < m; ++i) detail::stream_one(dst + i, src + i);
#else
    std::memcpy(dst, src, m * sizeof(double));
#endif
}

// Orders streamed stores before every later store: they are weakly
// ordered, so a run that streamed must fence before its caller reads.
inline void fence() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// Fills the K outputs `outs` at positions [0, count): `fill_run(first, m,
// dst)` writes positions first .. first + m - 1 of output k to dst[k][0 ..
// m - 1]. Calls come in order of position, so a fill may carry a running
// value from one call to the next. Short outputs get one call with dst =
// outs.
template <std::size_t K, class Fill>
void fill(const std::array<double*, K>& outs, std::size_t count, Fill&& fill_run) {
    static_assert(K >= 1);
    if (count < stream_from) {
        fill_run(std::size_t{0}, count, outs);
        return;
    }
    // On the heap: a thread may have a stack of only a few pages.
    constexpr std::size_t chunk = chunk_values / K;
    const std::unique_ptr<double[]> buffer(new double[K * chunk]);
    std::array<double*, K> dst;
    for (std::size_t k = 0; k < K; ++k) dst[k] = buffer.get() + k * chunk;
    for (std::size_t first = 0; first < count; first += chunk) {
        const std::size_t m = std::min(chunk, count - first);
        fill_run(first, m, dst);
        for (std::size_t k = 0; k < K; ++k) stream_copy(outs[k] + first, dst[k], m);
    }
    fence();
}

}  // namespace kelvox::kernels::streamed_output
