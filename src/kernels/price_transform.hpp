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
#include "core/internal_error.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "kernels/streamed_output.hpp"
#include "math/period.hpp"

namespace kelvox::kernels::price_transform {

// The option facts of a module that reads no options (whatever is given is
// not read) and needs `Bars` bars: the price transforms and the other
// per-bar modules (AD, VWAP; two bars where bar 0 only supplies the previous
// bar: EMV, TR and the running totals over bars).
template <std::uint64_t Bars>
struct NoOptions {
    static constexpr std::size_t count = 0;
    struct Params {};
    static bool valid(std::span<const double>) { return true; }
    static Params parse(std::span<const double>) { return {}; }
    static std::uint64_t min_len(const Params&) { return Bars; }
    static math::MinLen min_data(std::span<const double>) { return Bars; }
};

// The price transforms need one bar.
using Options = NoOptions<1>;

// A bar's typical price: the two additions in this order, then the product
// with the double nearest one third (never a division by 3). TYPPRICE, VWAP,
// MFI and CCI take it alike. D is double or a lane pack.
template <class D>
inline D typical_price(D high, D low, D close) {
    return ((high + low) + close) * 0.3333333333333333;
}

// A bar's median price, (high + low) * 0.5: MEDPRICE's value and EMV's.
inline double median_price(double high, double low) { return (high + low) * 0.5; }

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

    // A continuation is the whole computation again: no new bars is
    // NotEnoughData, another length InvalidInputs.
    Result<common::Outputs> batch_indicator(const common::Inputs<N>& in, common::OptionalOutputs = {}) const {
        if (auto st = common::validate_inputs(in, 1); !st) return st.error();
        return values(in);
    }

    // The one output of bars that passed the checks.
    static common::Outputs values(const common::Inputs<N>& in) {
        const std::size_t n = in[0].size();
        common::Outputs outs = common::allocate_outputs({n});
        apply<Formula, N>(in, outs[0].data(), n);
        return outs;
    }
};

// The computation: the options' check (none are read), then one value per
// bar.
template <class State, std::size_t N>
Result<std::pair<common::Outputs, State>> indicator(const common::Inputs<N>& in, std::span<const double> options) {
    if (auto c = options::check<Options>(in, options); !c) return c.error();
    return std::pair<common::Outputs, State>(State::values(in), State{});
}

// The multi-asset lane spec of a per-bar module whose single-series loop is
// already as wide as the machine (EMV, TR): no lanes, each series runs the
// module's `Compute` (its indicator, reading no options) in the caller's
// order, after the runner has tested every series.
template <std::size_t N, class UnitState, class ModuleOptions, auto Compute>
struct EachSeries {
    static constexpr std::size_t inputs = N;
    using State = UnitState;
    using Lane = bool;
    using Options = ModuleOptions;
    using Params = typename Options::Params;

    static std::pair<common::Outputs, State> whole(const common::Inputs<N>& in, const Params&,
                                                   common::OptionalOutputs sel) {
        auto r = Compute(in, {}, sel);
        ensure(r.ok(), "lanes: a series that passed the checks failed");
        return std::move(r).value();
    }
};

// Runs the single-series computation once per asset, in the caller's order;
// the first error discards everything.
template <class State, std::size_t N, std::size_t LANES>
Result<std::pair<std::vector<common::Outputs>, std::vector<State>>> by_assets(
    const std::array<common::Inputs<N>, LANES>& assets, std::span<const double> options) {
    std::vector<common::Outputs> outs;
    std::vector<State> states;
    outs.reserve(LANES);
    states.reserve(LANES);
    for (const auto& a : assets) {
        auto r = indicator<State, N>(a, options);
        if (!r) return r.error();
        outs.push_back(std::move(r.value().first));
        states.emplace_back();
    }
    return std::pair(std::move(outs), std::move(states));
}

}  // namespace kelvox::kernels::price_transform
