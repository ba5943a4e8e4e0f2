// The two generic lane runners: one option set over N series
// (`by_assets<Spec, N>`) and N option sets over one series
// (`by_options<Spec, N>`). They do everything that is not the indicator's
// own: option parsing in the check order, the length tests, the scheduler
// set-up, and the assembly of outputs and states in the caller's order.
//
// An indicator describes its lane paths with a spec:
//
//   struct SmaDriver {
//       static constexpr std::size_t inputs = 1;   // input series per unit
//       using State = sma::IndicatorState;         // what each unit returns
//       using Lane = double;                       // what the scheduler carries per unit
//       using Options = sma::Options;              // the option facts (core/options.hpp): count,
//                                                  // range test, working form, shortest series
//       using Params = Options::Params;            // optional: the working form by its own name
//
//       // Warm-up of one unit: its lane state and where it joins the scheduler.
//       static Seed<Lane> seed(const common::Inputs<inputs>&, const Params&, common::OptionalOutputs);
//       // Steady state of W lanes (every lane has `b.steps` new values).
//       template <std::size_t W> static void run(const Batch<W, Lane, Params>& b);
//       // The returned state of a finished unit.
//       static State finish(const common::Inputs<inputs>&, const Params&, Lane&&);
//   };
//
// A spec may take its first four facts from a base, `struct SmaDriver :
// SpecFacts<1, sma::IndicatorState, sma::Options>`, and state only its Lane.
//
// Optional members, each used when present:
//   static constexpr bool range_first = true;      // range test before the length tests
//   template <std::size_t N>
//   static std::array<Seed<Lane>, N> seed_assets(const std::array<common::Inputs<inputs>, N>&,
//                                                const Params&, common::OptionalOutputs);
//                                                  // warm-up of all series at once (in lanes)
//   template <std::size_t W> static void run_assets(const Batch<W, Lane, Params>&);
//   template <std::size_t W> static void run_options(const Batch<W, Lane, Params>&);
//                                                  // a kernel for one path only
//   static std::pair<common::Outputs, State> whole(const common::Inputs<inputs>&, const Params&,
//                                                  common::OptionalOutputs);
//                                                  // no lanes: each unit runs the
//                                                  // single-series computation
//   static std::optional<std::pair<common::Outputs, State>> whole_if(const common::Inputs<inputs>&,
//                                                                    const Params&, common::OptionalOutputs);
//                                                  // a unit by another route where that gives
//                                                  // exactly the outputs and state the lanes
//                                                  // would; nullopt sends the unit to the lanes
//                                                  // (seeded by `seed`). Refusals are expected to
//                                                  // come from the series: on the multi-option
//                                                  // path the sets after a refused one go to the
//                                                  // lanes untried (the same results, by the
//                                                  // slower route). The lane units run on a
//                                                  // scheduler of the narrowest power-of-two width
//                                                  // that holds them.
//   static Result<std::pair<common::Outputs, State>> single_options(const common::Inputs<inputs>&,
//                                                                   std::span<const double> options,
//                                                                   common::OptionalOutputs);
//                                                  // multi-option runs without lanes: the
//                                                  // single-series call of each option set in
//                                                  // turn, with that call's checks; the first
//                                                  // error stops the run
//   static constexpr bool sets_checked_in_turn = true;
//                                                  // multi-option runs check each set whole
//                                                  // (parse, range, length) before the next,
//                                                  // as its single-series call would, and then
//                                                  // run all sets in lanes
#pragma once
#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "core/common.hpp"
#include "core/internal_error.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "lanes/road_train.hpp"

namespace kelvox::lanes {

namespace rt = lanes::road_train;

namespace detail {
template <class S>
struct ParamsType {
    using type = typename S::Options::Params;
};
template <class S>
    requires requires { typename S::Params; }
struct ParamsType<S> {
    using type = typename S::Params;
};
}  // namespace detail

// A spec's working form of one option set: its own `Params`, else its
// module's `Options::Params`.
template <class S>
using ParamsOf = typename detail::ParamsType<S>::type;

// One unit after its warm-up.
template <class Lane>
struct Seed {
    Lane lane{};
    // History values repeated ahead of the new values in each input window.
    std::uint64_t lookback = 0;
    // Index of the first input value the lanes consume.
    std::uint64_t in_pos = 0;
    // The unit's output vectors, sized; an empty one is an output not requested.
    common::Outputs outputs;
    // Output slots already written by the warm-up.
    std::uint64_t out_pos = 0;
    // Per output, its slot against the first output's (see rt::Asset).
    std::array<std::int64_t, rt::max_series> out_shift{};
};

// The facts every spec states, as a base to derive a spec from: the input
// series per unit, the state a unit returns, the option facts and their
// working form.
template <std::size_t In, class S, class O>
struct SpecFacts {
    static constexpr std::size_t inputs = In;
    using State = S;
    using Options = O;
    using Params = typename O::Params;
};

// `f.template operator()<true>()` when `on`, else `<false>`: an option that
// changes the kernel (an optional output) is chosen once per batch and is a
// template parameter of the kernel, never a branch per step.
template <class F>
void on_flag(bool on, F&& f) {
    if (on)
        f.template operator()<true>();
    else
        f.template operator()<false>();
}

// W lanes of one scheduler step. Lane k: inputs[k][s] is its window of input
// series s (lookback history values, then `steps` new values), outputs[k][o]
// its window of output o (`steps` slots, or empty when not requested),
// lanes[k] its running state, params[k] its option set. The scheduler makes
// every window so; the accessors give them by lane, checking the indices.
template <std::size_t W, class Lane, class Params>
struct Batch {
    const rt::LaneInputs<W>& inputs;
    const rt::LaneOutputs<W>& outputs;
    const rt::LaneStates<Lane, W>& lanes;
    const rt::LaneParams<Params, W>& params;
    std::size_t steps;

    // Lane k's window of input series s: its lookback values, then `steps` new ones.
    std::span<const double> input(std::size_t k, std::size_t s) const {
        ensure(k < W && s < inputs[k].size(), "lanes: no such input window");
        return inputs[k][s];
    }
    // The `steps` new values of lane k's input series s, after its lookback.
    const double* new_values(std::size_t k, std::size_t s) const {
        const std::span<const double> w = input(k, s);
        return w.data() + (w.size() - steps);
    }
    // Lane k's window of output o: `steps` slots, or none when not requested.
    std::span<double> output(std::size_t k, std::size_t o) const {
        ensure(k < W && o < outputs[k].size(), "lanes: no such output window");
        return outputs[k][o];
    }
    // Lane k's output o, or null when it is not requested.
    double* output_or_null(std::size_t k, std::size_t o) const {
        const std::span<double> w = output(k, o);
        return w.empty() ? nullptr : w.data();
    }
    // Whether some lane has slots for output o.
    bool any_output(std::size_t o) const {
        for (std::size_t k = 0; k < W; ++k)
            if (!output(k, o).empty()) return true;
        return false;
    }
    Lane& lane(std::size_t k) const {
        ensure(k < W, "lanes: no such lane");
        return *lanes[k];
    }
    const Params& param(std::size_t k) const {
        ensure(k < W, "lanes: no such lane");
        return *params[k];
    }
};

namespace detail {

// A spec's option facts: its module's `Options` (core/options.hpp).
template <class S>
struct Facts {
    static_assert(requires { typename S::Options; }, "a lane spec names its module's option facts: using Options");
    using O = typename S::Options;
    static std::optional<typename O::Params> parse(std::span<const double> o) {
        if (options::too_few<O>(o)) return std::nullopt;
        return O::parse(o);
    }
    static std::uint64_t min_len(const typename O::Params& p) { return O::min_len(p); }
    static bool valid(std::span<const double> o) { return O::valid(o); }
};

template <class S>
constexpr bool range_first() {
    if constexpr (requires { S::range_first; })
        return S::range_first;
    else if constexpr (requires { typename S::Options; })
        return options::range_first<typename S::Options>();
    else
        return false;
}

template <class S>
constexpr bool sets_checked_in_turn() {
    if constexpr (requires { S::sets_checked_in_turn; })
        return S::sets_checked_in_turn;
    else
        return false;
}

template <class S, bool Assets>
struct Driver {
    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& in, const rt::LaneOutputs<W>& out,
                  const rt::LaneStates<typename S::Lane, W>& st,
                  const rt::LaneParams<ParamsOf<S>, W>& pa) const {
        ensure(!out[0].empty(), "lanes: unit without outputs");
        for (std::size_t k = 0; k < W; ++k) ensure(pa[k] != nullptr, "lanes: unit without options");
        const Batch<W, typename S::Lane, ParamsOf<S>> b{in, out, st, pa, out[0][0].size()};
        // A spec's run<W, Shared> serves both paths: Shared when every lane
        // reads the one series (several option sets).
        if constexpr (Assets && requires { S::template run_assets<W>(b); })
            S::template run_assets<W>(b);
        else if constexpr (!Assets && requires { S::template run_options<W>(b); })
            S::template run_options<W>(b);
        else if constexpr (requires { S::template run<W, !Assets>(b); })
            S::template run<W, !Assets>(b);
        else
            S::template run<W>(b);
    }
};

template <class S, std::size_t N>
rt::Asset<typename S::Lane, ParamsOf<S>> unit(const common::Inputs<S::inputs>& in, Seed<typename S::Lane>&& seed,
                                                     const ParamsOf<S>* p, std::size_t id) {
    rt::Asset<typename S::Lane, ParamsOf<S>> a;
    a.inputs.assign(in.begin(), in.end());
    a.outputs = std::move(seed.outputs);
    a.state = std::move(seed.lane);
    a.id = id;
    a.lookback = seed.lookback;
    a.in_pos = seed.in_pos;
    a.out_pos = seed.out_pos;
    a.out_shift = seed.out_shift;
    a.params = p;
    return a;
}

template <class S>
concept Whole = requires(const common::Inputs<S::inputs>& in, const ParamsOf<S>& p,
                         common::OptionalOutputs sel) {
    S::whole(in, p, sel);
};

template <class S>
concept WholeIf = requires(const common::Inputs<S::inputs>& in, const ParamsOf<S>& p,
                           common::OptionalOutputs sel) {
    { S::whole_if(in, p, sel) } -> std::same_as<std::optional<std::pair<common::Outputs, typename S::State>>>;
};

// Runs m units (1 <= m <= M) on a scheduler of M lanes; the slots after
// the m-th repeat the last unit and their results are dropped. make(j, id)
// builds unit j with the given id; results come back in id order.
template <class S, bool Assets, std::size_t M, class Make>
rt::Results<typename S::Lane> drive_units(std::size_t m, const Make& make) {
    rt::PrimeMover<M, typename S::Lane, ParamsOf<S>> mover;
    for (std::size_t id = 0; id < M; ++id) mover.add_asset(make(std::min(id, m - 1), id));
    return std::move(mover).drive(Driver<S, Assets>{});
}

// The m units on the narrowest power-of-two width (at most N) that holds them.
template <class S, bool Assets, std::size_t N, class Make>
rt::Results<typename S::Lane> drive_fewest(std::size_t m, const Make& make) {
    ensure(m >= 1 && m <= N, "lanes: unit count outside the scheduler width");
    if constexpr (N >= 2)
        if (m <= N / 2) return drive_fewest<S, Assets, N / 2>(m, make);
    return drive_units<S, Assets, N>(m, make);
}

// Units that whole_if took are done; the rest (ids in `rest`, m of them)
// run in lanes and are finished into their slots. `inputs_of(i)` and
// `params_of(i)` give unit i's inputs and option set.
template <class S, bool Assets, std::size_t N, class In, class Pa>
common::LaneResults<typename S::State> assemble(
    std::array<std::optional<std::pair<common::Outputs, typename S::State>>, N>& done,
    const std::array<std::size_t, N>& rest, std::size_t m, const In& inputs_of, const Pa& params_of,
    common::OptionalOutputs sel) {
    if (m > 0) {
        auto res = drive_fewest<S, Assets, N>(m, [&](std::size_t j, std::size_t id) {
            const std::size_t i = rest[j];
            return unit<S, N>(inputs_of(i), S::seed(inputs_of(i), *params_of(i), sel), params_of(i), id);
        });
        ensure(res.states.size() >= m && res.outputs.size() >= m, "lanes: fewer results than units");
        for (std::size_t j = 0; j < m; ++j) {
            const std::size_t i = rest[j];
            done[i].emplace(std::move(res.outputs[j]),
                            S::finish(inputs_of(i), *params_of(i), std::move(res.states[j])));
        }
    }
    common::LaneResults<typename S::State> out;
    out.first.reserve(N);
    out.second.reserve(N);
    for (auto& d : done) {
        ensure(d.has_value(), "lanes: unit without a result");
        out.first.push_back(std::move(d->first));
        out.second.push_back(std::move(d->second));
    }
    return out;
}

// The results of N units each run whole, in unit order: run(i) gives unit
// i's outputs and state.
template <class S, std::size_t N, class Run>
common::LaneResults<typename S::State> each_whole(Run&& run) {
    common::LaneResults<typename S::State> out;
    out.first.reserve(N);
    out.second.reserve(N);
    for (std::size_t i = 0; i < N; ++i) {
        auto [o, st] = run(i);
        out.first.push_back(std::move(o));
        out.second.push_back(std::move(st));
    }
    return out;
}

// The results of N units driven through the lanes: their outputs as the
// drive left them, and finish(i, state) for each unit's state.
template <class S, std::size_t N, class Driven, class Finish>
common::LaneResults<typename S::State> finished(Driven&& res, Finish&& finish) {
    common::LaneResults<typename S::State> out;
    out.second.reserve(N);
    out.first = std::move(res.outputs);
    for (std::size_t i = 0; i < N; ++i) out.second.push_back(finish(i, std::move(res.states[i])));
    return out;
}

template <class S>
concept SingleOptions = requires(const common::Inputs<S::inputs>& in, std::span<const double> o,
                                 common::OptionalOutputs sel) {
    S::single_options(in, o, sel);
};

}  // namespace detail

template <class S>
using LaneResult = Result<common::LaneResults<typename S::State>>;

// One option set over N series. Check order: the option set parses, then
// (unless the driver tests its range first) every series is long enough and
// the series of each asset are of equal length, then the range test.
template <class S, std::size_t N>
LaneResult<S> by_assets(const std::array<common::Inputs<S::inputs>, N>& assets, std::span<const double> options,
                        common::OptionalOutputs sel = {}) {
    const std::optional<ParamsOf<S>> parsed = detail::Facts<S>::parse(options);
    if (!parsed) return IndicatorError::InvalidOptions;
    const ParamsOf<S>& params = *parsed;
    if constexpr (detail::range_first<S>())
        if (!detail::Facts<S>::valid(options)) return IndicatorError::InvalidOptions;
    const std::uint64_t min_len = detail::Facts<S>::min_len(params);
    for (const auto& a : assets)
        if (auto st = common::validate_inputs(a, min_len); !st) return st.error();
    if constexpr (!detail::range_first<S>())
        if (!detail::Facts<S>::valid(options)) return IndicatorError::InvalidOptions;

    if constexpr (detail::Whole<S>) {
        return detail::each_whole<S, N>([&](std::size_t i) { return S::whole(assets[i], params, sel); });
    } else if constexpr (detail::WholeIf<S>) {
        std::array<std::optional<std::pair<common::Outputs, typename S::State>>, N> done;
        std::array<std::size_t, N> rest{};
        std::size_t m = 0;
        for (std::size_t i = 0; i < N; ++i) {
            done[i] = S::whole_if(assets[i], params, sel);
            if (!done[i]) rest[m++] = i;
        }
        return detail::assemble<S, true, N>(
            done, rest, m, [&](std::size_t i) -> const common::Inputs<S::inputs>& { return assets[i]; },
            [&](std::size_t) { return &params; }, sel);
    } else {
        rt::PrimeMover<N, typename S::Lane, ParamsOf<S>> mover;
        if constexpr (requires { S::template seed_assets<N>(assets, params, sel); }) {
            auto seeds = S::template seed_assets<N>(assets, params, sel);
            for (std::size_t i = 0; i < N; ++i)
                mover.add_asset(detail::unit<S, N>(assets[i], std::move(seeds[i]), &params, i));
        } else {
            for (std::size_t i = 0; i < N; ++i)
                mover.add_asset(detail::unit<S, N>(assets[i], S::seed(assets[i], params, sel), &params, i));
        }
        auto res = std::move(mover).drive(detail::Driver<S, true>{});
        return detail::finished<S, N>(std::move(res), [&](std::size_t i, auto&& st) {
            return S::finish(assets[i], params, std::move(st));
        });
    }
}

// N option sets over one series. Check order: every option set parses, then
// (unless the driver tests its range first) the series is long enough for the
// most demanding set and the inputs are of equal length, then each set's
// range test in order. A driver with sets_checked_in_turn checks each set
// whole before the next instead.
template <class S, std::size_t N>
    requires(!detail::SingleOptions<S>)
LaneResult<S> by_options(const common::Inputs<S::inputs>& inputs,
                         const std::array<std::span<const double>, N>& option_sets, common::OptionalOutputs sel = {}) {
    std::array<std::optional<ParamsOf<S>>, N> parsed;
    if constexpr (detail::sets_checked_in_turn<S>()) {
        static_assert(detail::range_first<S>(), "sets checked in turn test their range before their length");
        for (std::size_t k = 0; k < N; ++k) {
            parsed[k] = detail::Facts<S>::parse(option_sets[k]);
            if (!parsed[k] || !detail::Facts<S>::valid(option_sets[k])) return IndicatorError::InvalidOptions;
            if (auto st = common::validate_inputs(inputs, detail::Facts<S>::min_len(*parsed[k])); !st) return st.error();
        }
    } else {
        std::uint64_t min_len = 0;
        for (std::size_t k = 0; k < N; ++k) {
            parsed[k] = detail::Facts<S>::parse(option_sets[k]);
            if (!parsed[k]) return IndicatorError::InvalidOptions;
        }
        if constexpr (detail::range_first<S>())
            for (std::size_t k = 0; k < N; ++k)
                if (!detail::Facts<S>::valid(option_sets[k])) return IndicatorError::InvalidOptions;
        for (std::size_t k = 0; k < N; ++k) min_len = std::max(min_len, detail::Facts<S>::min_len(*parsed[k]));
        if (auto st = common::validate_inputs(inputs, min_len); !st) return st.error();
        if constexpr (!detail::range_first<S>())
            for (std::size_t k = 0; k < N; ++k)
                if (!detail::Facts<S>::valid(option_sets[k])) return IndicatorError::InvalidOptions;
    }

    if constexpr (detail::Whole<S>) {
        return detail::each_whole<S, N>([&](std::size_t k) { return S::whole(inputs, *parsed[k], sel); });
    } else if constexpr (detail::WholeIf<S>) {
        std::array<std::optional<std::pair<common::Outputs, typename S::State>>, N> done;
        std::array<std::size_t, N> rest{};
        std::size_t m = 0;
        for (std::size_t k = 0; k < N; ++k) {
            // One series for all sets: once it is refused, the rest go to the lanes untried.
            if (m == 0) done[k] = S::whole_if(inputs, *parsed[k], sel);
            if (!done[k]) rest[m++] = k;
        }
        return detail::assemble<S, false, N>(
            done, rest, m, [&](std::size_t) -> const common::Inputs<S::inputs>& { return inputs; },
            [&](std::size_t k) { return &*parsed[k]; }, sel);
    } else {
        rt::PrimeMover<N, typename S::Lane, ParamsOf<S>> mover;
        for (std::size_t k = 0; k < N; ++k)
            mover.add_asset(detail::unit<S, N>(inputs, S::seed(inputs, *parsed[k], sel), &*parsed[k], k));
        auto res = std::move(mover).drive(detail::Driver<S, false>{});
        return detail::finished<S, N>(std::move(res), [&](std::size_t k, auto&& st) {
            return S::finish(inputs, *parsed[k], std::move(st));
        });
    }
}

// N option sets over one series without lanes: the single-series call of
// each set in turn, so each set's checks run in that call's order before the
// next set is looked at; the first error stops the run.
template <class S, std::size_t N>
    requires detail::SingleOptions<S> LaneResult<S> by_options(
        const common::Inputs<S::inputs>& inputs, const std::array<std::span<const double>, N>& option_sets,
        common::OptionalOutputs sel = {}) {
        common::LaneResults<typename S::State> out;
        out.first.reserve(N);
        out.second.reserve(N);
        for (std::size_t k = 0; k < N; ++k) {
            auto r = S::single_options(inputs, option_sets[k], sel);
            if (!r) return r.error();
            out.first.push_back(std::move(r.value().first));
            out.second.push_back(std::move(r.value().second));
        }
        return out;
    }

}  // namespace kelvox::lanes

// The multi-lane entry points of indicator `name`: by_asset::name::
// indicator_by_assets<N> on lane spec `AssetsSpec` and by_option::name::
// indicator_by_options<N> on `OptionsSpec` (the same spec when only one is
// given; fully qualified). Use at global scope.
#define KELVOX_LANE_ENTRY_POINTS(name, ...) KELVOX_LANE_ENTRY_POINTS_2(name, __VA_ARGS__, __VA_ARGS__)
#define KELVOX_LANE_ENTRY_POINTS_2(name, AssetsSpec, OptionsSpec, ...)                                               \
    namespace kelvox::indicators::by_asset::name {                                                                    \
    template <std::size_t N>                                                                                          \
    ::kelvox::lanes::LaneResult<AssetsSpec> indicator_by_assets(                                                      \
        const std::array<::kelvox::common::Inputs<AssetsSpec::inputs>, N>& assets, std::span<const double> options,   \
        ::kelvox::common::OptionalOutputs sel = {}) {                                                                 \
        return ::kelvox::lanes::by_assets<AssetsSpec, N>(assets, options, sel);                                       \
    }                                                                                                                 \
    }                                                                                                                 \
    namespace kelvox::indicators::by_option::name {                                                                   \
    template <std::size_t N>                                                                                          \
    ::kelvox::lanes::LaneResult<OptionsSpec> indicator_by_options(                                                    \
        const ::kelvox::common::Inputs<OptionsSpec::inputs>& inputs,                                                  \
        const std::array<std::span<const double>, N>& option_sets, ::kelvox::common::OptionalOutputs sel = {}) {      \
        return ::kelvox::lanes::by_options<OptionsSpec, N>(inputs, option_sets, sel);                                 \
    }                                                                                                                 \
    }
