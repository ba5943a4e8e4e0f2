#include "indicators/wad/wad.hpp"

namespace kelvox::indicators::wad {

namespace {
// The bars [0, count) from `st`: a plain add per bar on the chain, the
// terms formed beside it.
[[gnu::noinline]] IndicatorState run(const double* high, const double* low, const double* close, std::size_t count,
                                     IndicatorState st, double* out) {
    double p = st.prev_close, w = st.wad;
    for (std::size_t i = 0; i < count; ++i) {
        w = w + term(p, high[i], low[i], close[i]);
        out[i] = w;
        p = close[i];
    }
    return IndicatorState{p, w};
}
}  // namespace

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs) {
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    const std::size_t n = inputs[0].size();
    common::Outputs outputs = common::allocate_outputs({n});
    *this = run(inputs[0].data(), inputs[1].data(), inputs[2].data(), n, *this, outputs[0].data());
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs, std::span<const double>,
                                                             common::OptionalOutputs) {
    if (auto st = common::validate_inputs(inputs, 2); !st) return st.error();
    const std::size_t n = inputs[0].size();
    common::Outputs outputs = common::allocate_outputs({n - 1});
    const IndicatorState seed{inputs[2][0], 0.0};
    IndicatorState s =
        run(inputs[0].data() + 1, inputs[1].data() + 1, inputs[2].data() + 1, n - 1, seed, outputs[0].data());
    return std::pair{std::move(outputs), s};
}

}  // namespace kelvox::indicators::wad
