#include "indicators/obv/obv.hpp"

#include "core/internal_error.hpp"
#include "kernels/running_total.hpp"

namespace kelvox::indicators::obv {

namespace {
namespace lp = kernels::lane_packs;

// The bars [0, count): bar 0 against `st.prev_close`, bar i > 0 against
// close[i - 1]. The additions need no running value, so they are formed
// four bars at a time (rising and falling closes alternate at random: no
// branch on them) and the loop waits on one add per bar.
[[gnu::noinline]] IndicatorState run(const double* close, const double* volume, std::size_t count, IndicatorState st,
                                     double* out) {
    ensure(count >= 1, "obv: a run without bars");
    double total = st.obv + addend(st.prev_close, close[0], volume[0]);
    out[0] = total;
    total = kernels::running_total::run(total, count - 1, out + 1, [&](auto w, std::size_t i) {
        constexpr std::size_t V = decltype(w)::value;
        return addend(lp::load<V>(close + i), lp::load<V>(close + i + 1), lp::load<V>(volume + i + 1));
    });
    return IndicatorState{total, close[count - 1]};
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
