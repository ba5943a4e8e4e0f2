#include "indicators/tr/tr.hpp"

#include "kernels/true_range.hpp"

namespace kelvox::indicators::tr {

namespace {
// No dependence between bars: the compiler runs the comparisons on several
// bars at once (max(a, r) where a > r is exactly the scalar rule, NaN
// included). The three inputs are fetched 1 KiB ahead, as in ATR's loop.
[[gnu::noinline]] void true_range_run(const double* high, const double* low, const double* prev_close,
                                      std::size_t count, double* out) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        kernels::true_range::fetch(high + i, 128);
        kernels::true_range::fetch(low + i, 128);
        kernels::true_range::fetch(prev_close + i, 128);
        for (std::size_t j = i; j < i + 8; ++j)
            out[j] = kernels::true_range::by_distances(high[j], low[j], prev_close[j]);
    }
    for (; i < count; ++i) out[i] = kernels::true_range::by_distances(high[i], low[i], prev_close[i]);
}
}  // namespace

// Written directly even when long: with its inputs fetched ahead the loop
// measured as fast as streaming its output around the caches.
void true_ranges(const double* high, const double* low, const double* prev_close, std::size_t count, double* out) {
    true_range_run(high, low, prev_close, count, out);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs) {
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    const std::size_t k = inputs[0].size();
    const double* high = inputs[0].data();
    const double* low = inputs[1].data();
    const double* close = inputs[2].data();
    common::Outputs outputs;
    outputs.emplace_back(k);
    double* out = outputs[0].data();
    out[0] = kernels::true_range::by_distances(high[0], low[0], prev_close);
    true_ranges(high + 1, low + 1, close, k - 1, out + 1);
    prev_close = close[k - 1];
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options, common::OptionalOutputs) {
    if (auto c = options::check<Options>(inputs, options); !c) return c.error();
    const std::size_t n = inputs[0].size();
    common::Outputs outputs;
    outputs.emplace_back(n - 1);
    true_ranges(inputs[0].data() + 1, inputs[1].data() + 1, inputs[2].data(), n - 1, outputs[0].data());
    return std::pair{std::move(outputs), IndicatorState{inputs[2][n - 1]}};
}

}  // namespace kelvox::indicators::tr
