#include "indicators/wad/wad.hpp"

#include "core/internal_error.hpp"
#include "kernels/running_total.hpp"

namespace kelvox::indicators::wad {

namespace {
namespace lp = kernels::lane_packs;

// The bars [0, count): bar 0 against `st.prev_close`, bar i > 0 against
// close[i - 1]. The terms need no running value, so they are formed four
// bars at a time and the loop waits on one add per bar.
[[gnu::noinline]] IndicatorState run(const double* high, const double* low, const double* close, std::size_t count,
                                     IndicatorState st, double* out) {
    ensure(count >= 1, "wad: a run without bars");
    double w = st.wad + term(st.prev_close, high[0], low[0], close[0]);
    out[0] = w;
    w = kernels::running_total::run(w, count - 1, out + 1, [&](auto width, std::size_t i) {
        constexpr std::size_t V = decltype(width)::value;
        return term(lp::load<V>(close + i), lp::load<V>(high + i + 1), lp::load<V>(low + i + 1),
                    lp::load<V>(close + i + 1));
    });
    return IndicatorState{close[count - 1], w};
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
