// Rolling window extremum over mirrored lane buffers: the per-lane tracker
// update and the two searches of a lane's stored window. Shared by the
// synchronised (one position for all lanes) and unsynchronised forms.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "core/internal_error.hpp"
#include "json/state_check.hpp"
#include "ring_buffer/buffer.hpp"

namespace kelvox::ring_buffer::extremum {

enum class Side : std::uint8_t { Max, Min };

// Window extreme and its age (values pushed after it; 0 = the newest value).
struct Found {
    double value;
    std::uint64_t age;
};

// Extremes and ages of N lanes: what a lane-parallel state tracks.
template <class V, std::size_t N>
struct Tracker {
    V extremes;
    std::array<std::uint64_t, N> ages;
};

// Ordered IEEE comparisons: false whenever either side is NaN.
template <Side S>
inline bool at_or_beyond(double a, double b) {
    if constexpr (S == Side::Max) return a >= b;
    else return a <= b;
}
template <Side S>
inline bool beyond(double a, double b) {
    if constexpr (S == Side::Max) return a > b;
    else return a < b;
}

// Scalar search: start from the new value (the newest position) and walk
// toward the oldest, moving only on a strictly better value, so the newest
// occurrence of the extreme wins and NaN elsewhere is passed over.
template <Side S>
Found rescan_scalar(std::span<const double> window, double new_value) {
    ensure(!window.empty(), "extremum rescan of an empty window");
    const std::uint64_t count = window.size();
    double best = new_value;
    std::uint64_t pos = count - 1;
    for (std::uint64_t p = count - 1; p-- > 0;) {
        if (beyond<S>(window[p], best)) {
            best = window[p];
            pos = p;
        }
    }
    return {best, count - 1 - pos};
}

namespace detail {

// Extreme of a block of K values, NaN ignored; of two zeros the maximum is +0
// and the minimum -0, as a lane-wise max/min reduction gives. Called only on a
// block that holds at least one non-NaN value.
template <Side S, int K = 8>
inline double block_extreme(const double* b) {
    double m = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < K; ++i) {
        const double v = b[i];
        if (v != v) continue;
        if (m != m) {
            m = v;
        } else if constexpr (S == Side::Max) {
            if (v > m || (v == m && v == 0.0 && !std::signbit(v))) m = v;
        } else {
            if (v < m || (v == m && v == 0.0 && std::signbit(v))) m = v;
        }
    }
    return m;
}

}  // namespace detail

// How the values after the last whole block are merged (the tail of a
// chunked search). Ordered: ordered comparisons only, so a NaN never takes
// over (the tail's first value for the maximum, its newest for the minimum,
// hides the rest when NaN). NanTakes (maximum only): each later value and
// the tail's result take over unless strictly below, so a NaN in the tail
// takes over; this is the multi-series MAX kernel's rule.
enum class Tail : std::uint8_t { Ordered, NanTakes };

// Chunked search of a whole window: the oldest value seeds the best, whole
// blocks of K after it are tested against the best at once and searched only
// when one of their values is at or beyond it (the block's NaN-ignoring
// extreme, at its newest equal position), then the remaining tail is merged.
// Without NaN it gives the window's extreme at its newest position.
template <Side S, int K = 8, Tail T = Tail::Ordered>
Found rescan_wide(std::span<const double> window) {
    static_assert(K == 4 || K == 8, "blocks of 4 or 8");
    static_assert(T == Tail::Ordered || S == Side::Max, "the NaN-taking tail exists for the maximum only");
    ensure(!window.empty(), "extremum rescan of an empty window");
    const std::uint64_t count = window.size();
    const double* w = window.data();
    double best = w[0];
    std::uint64_t pos = 0;
    const std::uint64_t blocks = (count - 1) / K;
    for (std::uint64_t b = 0; b < blocks; ++b) {
        const double* blk = w + 1 + K * b;
        bool any = false;
        for (int i = 0; i < K; ++i) any |= at_or_beyond<S>(blk[i], best);
        if (!any) continue;
        best = detail::block_extreme<S, K>(blk);
        for (int i = K - 1; i >= 0; --i) {
            if (blk[i] == best) {
                pos = 1 + K * b + static_cast<std::uint64_t>(i);
                break;
            }
        }
    }
    const std::uint64_t tail_begin = 1 + K * blocks;
    if (tail_begin < count) {
        double tbest;
        std::uint64_t tpos;
        if constexpr (S == Side::Max) {
            // Oldest tail value first; each newer one takes over when at or above.
            tbest = w[tail_begin];
            tpos = tail_begin;
            for (std::uint64_t p = tail_begin + 1; p < count; ++p) {
                const bool takes = T == Tail::Ordered ? w[p] >= tbest : !(w[p] < tbest);
                if (takes) {
                    tbest = w[p];
                    tpos = p;
                }
            }
        } else {
            // Newest tail value first; each older one takes over when strictly below.
            tbest = w[count - 1];
            tpos = count - 1;
            for (std::uint64_t p = count - 1; p-- > tail_begin;)
                if (w[p] < tbest) {
                    tbest = w[p];
                    tpos = p;
                }
        }
        const bool takes = T == Tail::Ordered ? at_or_beyond<S>(tbest, best) : !(tbest < best);
        if (takes) {
            best = tbest;
            pos = tpos;
        }
    }
    return {best, count - 1 - pos};
}

// One-at-a-time search from the oldest value forward, each value at or beyond
// the best taking over: the newest occurrence wins, a NaN never takes over and
// a NaN oldest value stays the result.
template <Side S>
Found rescan_forward(std::span<const double> window) {
    ensure(!window.empty(), "extremum rescan of an empty window");
    const std::uint64_t count = window.size();
    double best = window[0];
    std::uint64_t pos = 0;
    for (std::uint64_t p = 1; p < count; ++p) {
        if (at_or_beyond<S>(window[p], best)) {
            best = window[p];
            pos = p;
        }
    }
    return {best, count - 1 - pos};
}

// Search of the values older than a new value x, then the merge with x: the
// older values' extreme (chunked search in blocks of eight) wins only when
// strictly beyond x, so x wins ties and any comparison with a NaN. The age
// counts x as the newest position (a result equal to x has age 0).
template <Side S, Tail T = Tail::Ordered>
Found rescan_older(std::span<const double> older, double x) {
    const Found f = rescan_wide<S, 8, T>(older);
    if (beyond<S>(f.value, x)) return {f.value, f.age + 1};
    return {x, 0};
}

// One lane's step, after the new value has been pushed into `window`'s
// buffer. The search runs exactly when the extreme would reach the period's
// age (an equality test, so an age already past it never triggers one);
// otherwise a value at or beyond the extreme takes over with age 0.
template <Side S>
inline void update_lane(double& extreme, std::uint64_t& age, double new_value, std::uint64_t period,
                        std::span<const double> window, bool wide) {
    if (age + 1 == period) {
        const Found f = wide ? rescan_wide<S>(window) : rescan_scalar<S>(window, new_value);
        extreme = f.value;
        age = f.age;
    } else if (at_or_beyond<S>(new_value, extreme)) {
        extreme = new_value;
        age = 0;
    } else {
        age += 1;
    }
}

// Refuses a restored tracker whose extreme is as old as its period or older:
// it would never be searched again and would stay in the window for good.
inline buffer::Refusal validate_age(std::uint64_t age, std::uint64_t period, std::string_view field = "trail") {
    return json::state_check::check_below(age, field, period);
}

}  // namespace kelvox::ring_buffer::extremum
