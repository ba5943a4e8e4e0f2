/*
 * Computes the accumulation/distribution line either from a total of 0 or as a continuation of a
 * saved total. Both entry points share run, which walks the bars in blocks of eight, fetching each
 * block's four inputs ahead before stepping it, and then steps the remaining bars one by one.
 * indicator starts a fresh state, while batch_indicator resumes from the stored ad and writes the
 * new last total back into it.
 */
#include "indicators/ad/ad.hpp"

#include "kernels/ad_line.hpp"

namespace kelvox::indicators::ad {

// A leaf, so the total stays in a register: the loop waits on one fused
// multiply-add per bar, and the weights of later bars fill its gaps.
[[gnu::noinline]] double run(const double* high, const double* low, const double* close, const double* volume,
                             std::size_t count, double ad, double* out) {
    std::size_t i = 0;
    // Only whole blocks run here: with count 21 the blocks start at 0 and 8, and bars 16 to 20 go
    // to the tail loop.
    for (; i + 8 <= count; i += 8) {
        kernels::ad_line::fetch_ahead(high + i, low + i, close + i, volume + i);
        for (std::size_t j = i; j < i + 8; ++j) {
            ad = kernels::ad_line::step(ad, high[j], low[j], close[j], volume[j]);
            out[j] = ad;
        }
    }
    for (; i < count; ++i) {
        ad = kernels::ad_line::step(ad, high[i], low[i], close[i], volume[i]);
        out[i] = ad;
    }
    return ad;
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<4>& inputs, common::OptionalOutputs) {
    // The check returns before ad is touched, so a refused call leaves the saved total unchanged.
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    const std::size_t n = inputs[0].size();
    common::Outputs outputs = common::allocate_outputs({n});
    ad = run(inputs[0].data(), inputs[1].data(), inputs[2].data(), inputs[3].data(), n, ad, outputs[0].data());
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<4>& inputs,
                                                             std::span<const double> options, common::OptionalOutputs) {
    if (auto c = options::check<Options>(inputs, options); !c) return c.error();
    const std::size_t n = inputs[0].size();
    common::Outputs outputs = common::allocate_outputs({n});
    IndicatorState s;
    // The final total becomes the state, so a later batch_indicator continues the line exactly
    // where this one stopped.
    s.ad = run(inputs[0].data(), inputs[1].data(), inputs[2].data(), inputs[3].data(), n, 0.0, outputs[0].data());
    return std::pair{std::move(outputs), s};
}

}  // namespace kelvox::indicators::ad
