#include "indicators/obv/obv.hpp"

namespace kelvox::indicators::obv {

namespace {
// The bars [0, count) against the closes before them, from `st`. A select
// per bar rather than a branch: rising and falling closes alternate at
// random. An unchanged bar keeps the total as it is (a restored -0.0 stays).
[[gnu::noinline]] IndicatorState run(const double* close, const double* volume, std::size_t count, IndicatorState st,
                                     double* out) {
    double total = st.obv, prev = st.prev_close;
    for (std::size_t i = 0; i < count; ++i) {
        const double c = close[i], v = volume[i];
        const double moved = c < prev ? total - v : total;
        total = c > prev ? total + v : moved;
        out[i] = total;
        prev = c;
    }
    return IndicatorState{total, prev};
}
}  // namespace

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs) {
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    const std::size_t n = inputs[0].size();
    common::Outputs outputs = common::allocate_outputs({n});
    *this = run(inputs[0].data(), inputs[1].data(), n, *this, outputs[0].data());
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs, std::span<const double>,
                                                             common::OptionalOutputs) {
    if (auto st = common::validate_inputs(inputs, 2); !st) return st.error();
    const std::size_t n = inputs[0].size();
    common::Outputs outputs = common::allocate_outputs({n - 1});
    const IndicatorState seed{0.0, inputs[0][0]};
    IndicatorState s = run(inputs[0].data() + 1, inputs[1].data() + 1, n - 1, seed, outputs[0].data());
    return std::pair{std::move(outputs), s};
}

}  // namespace kelvox::indicators::obv
