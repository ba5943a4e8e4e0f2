// The two-tracker lane state: a gather and a scatter copy every record's
// extremes and trails back bit for bit, lane i to record i, at every width.
#include <array>
#include <cstdint>
#include <span>

#include "check.hpp"
#include "indicators/willr/willr_simd.hpp"

namespace {

using namespace kelvox::indicators;

template <std::size_t N>
void round_trip() {
    std::array<willr::State, N + 1> rec{};
    std::array<willr::State*, N + 1> refs{};
    for (std::size_t i = 0; i <= N; ++i) {
        rec[i].min_state.min = 1.0 + double(i);
        rec[i].min_state.trail = i;
        rec[i].max_state.max = -0.0 - double(i);
        rec[i].max_state.trail = 2 * i + 1;
        refs[i] = &rec[i];
    }
    const auto before = rec;
    auto lanes = willr_simd::SimdState<N>::create(std::span<willr::State* const>(refs));
    for (std::size_t i = 0; i < N; ++i) {
        CHECK_BITS(lanes.min_state.min[i], 1.0 + double(i));
        CHECK_EQ(lanes.max_state.trail[i], 2 * i + 1);
    }
    lanes.min_state.min[N - 1] = 42.0;  // only record N - 1 changes
    lanes.write_states(std::span<willr::State* const>(refs));
    for (std::size_t i = 0; i <= N; ++i) {
        CHECK_BITS(rec[i].min_state.min, i == N - 1 ? 42.0 : before[i].min_state.min);
        CHECK_EQ(rec[i].min_state.trail, before[i].min_state.trail);
        CHECK_BITS(rec[i].max_state.max, before[i].max_state.max);
        CHECK_EQ(rec[i].max_state.trail, before[i].max_state.trail);
    }
}

}  // namespace

TEST(willr_lane_state_gathers_and_scatters_lane_by_lane) {
    round_trip<1>();
    round_trip<2>();
    round_trip<4>();
    round_trip<8>();
    round_trip<16>();
}
