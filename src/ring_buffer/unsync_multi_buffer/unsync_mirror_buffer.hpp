// Rolling window extremes over a mirrored unsynchronised buffer of four
// lanes, each lane with its own period, position and rescan strategy.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "ring_buffer/extremum.hpp"
#include "ring_buffer/unsync_multi_buffer/unsync_buffer.hpp"

namespace kelvox::ring_buffer::unsync_multi_buffer::mirror_buffer {

using extremum::Tracker;

// Periods from this one up rescan eight values at a time.
inline constexpr std::uint64_t wide_rescan_from = 14;

namespace detail {

// For each of the four lanes, passes the lane's extreme, age, new value and period to
// extremum::update_lane for side S, and writes the resulting extreme back into extremes[k]. ages
// is updated in place. The returned Tracker is built from the updated arrays. A lane rescans eight
// values at a time when its period is at least wide_rescan_from.
template <extremum::Side S, class V>
Tracker<V, 4> step(const UnsyncBuffer<4>& buf, V& extremes, std::array<std::uint64_t, 4>& ages, const V& new_value,
                   const std::array<std::uint64_t, 4>& periods) {
    for (std::size_t k = 0; k < 4; ++k) {
        std::span<const double> window;
        // Only the step where the lane's age reaches period - 1 reads the mirrored window. For
        // example, with period 5, age 4 gets the window and ages 0 to 3 get an empty span, so the
        // buffer is not touched on those steps.
        if (ages[k] + 1 == periods[k]) window = buf.mirrored_window(k);
        double e = extremes[k];
        extremum::update_lane<S>(e, ages[k], new_value[k], periods[k], window, periods[k] >= wide_rescan_from);
        extremes[k] = e;
    }
    return Tracker<V, 4>{extremes, ages};
}

}  // namespace detail

template <class V>
Tracker<V, 4> max(const UnsyncBuffer<4>& buf, V& extremes, std::array<std::uint64_t, 4>& ages, const V& new_value,
                  const std::array<std::uint64_t, 4>& periods) {
    return detail::step<extremum::Side::Max>(buf, extremes, ages, new_value, periods);
}
template <class V>
Tracker<V, 4> min(const UnsyncBuffer<4>& buf, V& extremes, std::array<std::uint64_t, 4>& ages, const V& new_value,
                  const std::array<std::uint64_t, 4>& periods) {
    return detail::step<extremum::Side::Min>(buf, extremes, ages, new_value, periods);
}
// Forwards the tracker's own extremes and ages by reference, so t itself is advanced, not only the
// returned Tracker.
template <class V>
Tracker<V, 4> max(const UnsyncBuffer<4>& buf, Tracker<V, 4>& t, const V& new_value,
                  const std::array<std::uint64_t, 4>& periods) {
    return max(buf, t.extremes, t.ages, new_value, periods);
}
template <class V>
Tracker<V, 4> min(const UnsyncBuffer<4>& buf, Tracker<V, 4>& t, const V& new_value,
                  const std::array<std::uint64_t, 4>& periods) {
    return min(buf, t.extremes, t.ages, new_value, periods);
}

}  // namespace kelvox::ring_buffer::unsync_multi_buffer::mirror_buffer
