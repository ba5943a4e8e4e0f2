// The price transforms: one value per bar from that bar's prices, no options,
// no warm-up and nothing carried between calls.
#pragma once
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/common.hpp"
#include "core/types.hpp"
#include "kernels/streamed_output.hpp"

namespace kelvox::kernels::price_transform {

// A bar's typical price: the two additions in this order, then the product
// with the double nearest one third (never a division by 3). TYPPRICE, MFI
// and CCI take it alike.
inline double typical_price(double high, double low, double close) {
    return ((high + low) + close) * 0.3333333333333333;
}

// The input series of one call, by their first values.
template <std::size_t N>
using Prices = std::array<const double*, N>;

// out[i] = Formula::value(x, i) for the n bars of `in`; long outputs are
// written around the caches: these formulas do a few additions per bar, so
// memory sets their pace, and an ordinary store first reads each line it
// writes.
template <class Formula, std::size_t N>
void apply(const common::Inputs<N>& in, double* out, std::size_t n) {
    Prices<N> x;
    for (std::size_t k = 0; k < N; ++k) x[k] = in[k].data();
    kernels::streamed_output::write<1>({out}, n,
                                       [=](std::size_t i) { return std::array<double, 1>{Formula::value(x, i)}; });
}

// A field-less state: written as null, continues exactly like `indicator`.
template <std::size_t N, class Formula>
struct UnitState {
    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr bool json_unit = true;

    // Nothing is carried, so nothing can be wrong with a restored state.
    std::optional<std::string> validate() const { return std::nullopt; }

    Result<common::Outputs> batch_indicator(const common::Inputs<N>& in, common::OptionalOutputs = {}) const {
        return compute(in);
    }

    static Result<common::Outputs> compute(const common::Inputs<N>& in) {
        if (auto st = common::validate_inputs(in, 1); !st) return st.error();
        const std::size_t n = in[0].size();
        common::Vec out(n);
        apply<Formula, N>(in, out.data(), n);
        common::Outputs outs;
        outs.push_back(std::move(out));
        return outs;
    }
};

template <class State, std::size_t N>
Result<std::pair<common::Outputs, State>> indicator(const common::Inputs<N>& in) {
    auto r = State::compute(in);
    if (!r) return r.error();
    return std::pair<common::Outputs, State>(std::move(r).value(), State{});
}

// Runs the single-series computation once per asset, in the caller's order;
// the first error discards everything.
template <class State, std::size_t N, std::size_t LANES>
Result<std::pair<std::vector<common::Outputs>, std::vector<State>>> by_assets(
    const std::array<common::Inputs<N>, LANES>& assets) {
    std::vector<common::Outputs> outs;
    std::vector<State> states;
    outs.reserve(LANES);
    states.reserve(LANES);
    for (const auto& a : assets) {
        auto r = State::compute(a);
        if (!r) return r.error();
        outs.push_back(std::move(r).value());
        states.emplace_back();
    }
    return std::pair(std::move(outs), std::move(states));
}

}  // namespace kelvox::kernels::price_transform
