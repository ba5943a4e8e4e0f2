#include "indicators/atr/atr_simd.hpp"

namespace kelvox::indicators::atr_simd {

void write_states(std::span<atr::State* const> states, const math::LaneVector<16>& atr,
                  const math::LaneVector<16>& prev_close) {
    // Checked first, so a short list leaves every state as it was.
    ensure(states.size() >= 16, "index out of range: 16 atr lanes need 16 states");
    for (std::size_t k = 0; k < 16; ++k) ensure(states[k] != nullptr, "atr lanes given a missing state");
    for (std::size_t k = 0; k < 16; ++k) {
        states[k]->atr = atr[k];
        states[k]->prev_close = prev_close[k];
    }
}

}  // namespace kelvox::indicators::atr_simd
