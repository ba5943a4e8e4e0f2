// DX over N series or N periods at once: DI's lane description with DX's
// outputs (the index of the updated directional sums, then atr and tr where
// selected).
#pragma once
#include <cstddef>

#include "indicators/di/di_lanes.hpp"
#include "indicators/dx/dx.hpp"

namespace kelvox::indicators::dx {

namespace lp = kernels::lane_packs;

template <std::size_t W, bool Atr, bool Tr>
struct IndexOut {
    static constexpr std::size_t sums = 3, chains = 3, factors = 1, outs = 3, arrays = 3;
    static constexpr std::size_t streams = 1 + (Atr ? 1 : 0) + (Tr ? 1 : 0);
    double* at[arrays][W];
    double h[W];  // 1 - m

    template <std::size_t V>
    void range(std::size_t lane, std::size_t i, lp::Pack<V> tr) const {
        if constexpr (Tr) lp::store<V>(at[2][lane] + i, tr);
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[3]) const {
        lp::store<V>(at[0][lane] + i, kernels::directional::index(y[1], y[2]));
        if constexpr (Atr) lp::store<V>(at[1][lane] + i, lp::broadcast<V>(h[lane]) * y[0]);
    }
};

struct DxDriver : di::Driver<IndicatorState, IndexOut, 1> {};

}  // namespace kelvox::indicators::dx

KELVOX_LANE_ENTRY_POINTS(dx, ::kelvox::indicators::dx::DxDriver)
