// The one-input recursive filters that keep their last input (the high-pass
// filter, the super smoother), single-series side: each step forms an input
// term from the previous and the new input (work no chain waits on), then
// advances the filter's running values by the step, the chain. The warm-up
// from zeros, the runs, the computation, the continuation and the state
// record are the same for each and live here; iir_lanes.hpp holds the lane
// kernel and the lane spec. A filter describes itself:
//
//   struct Filter {
//       using Multipliers;                  // its period's constants, as saved
//       using State;                        // the running values and prev_real, the last input
//       using Options;                      // iir::Options<Filter>
//       static constexpr std::size_t values;          // running values in State
//       static constexpr std::size_t term_constants;  // constants of the input term
//       static constexpr std::size_t step_constants;  // constants of the step
//       static Multipliers multipliers(std::uint64_t period);
//       static std::array<double*, values> fields(State&);
//       static std::array<double, term_constants> term_constants_of(const Multipliers&);
//       static std::array<double, step_constants> step_constants_of(const Multipliers&);
//       template <class D> static D term(D prev, D x, const std::array<D, term_constants>&);
//       // Advances v (State's field order) by the term; returns the filter value.
//       template <class D> static D step(D (&v)[values], D t, const std::array<D, step_constants>&);
//       static json::state_check::Verdict check_multipliers(const Multipliers&, std::string_view field);
//   };
//
// D is double or a lane pack, so every path runs the same operations.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"

namespace kelvox::kernels::iir {

// One option set in working form: the period and its constants (one
// evaluation of the filter's transcendental functions per option set).
template <class M>
struct Params : options::PeriodParams {
    M multipliers{};
};

// One period of at least 1 (NaN fails); the shortest series is the period
// plus one.
template <class F>
struct Options : options::Period<1> {
    using Params = iir::Params<typename F::Multipliers>;
    static Params parse(std::span<const double> o) {
        Params p{Period::parse(o)};
        p.multipliers = F::multipliers(p.period);
        return p;
    }
};

// Steps over x[0 .. n), writing each filter value to out[i] when Out.
template <class F, bool Out>
inline void steps(const double* x, double* out, std::size_t n, typename F::State& st,
                  const typename F::Multipliers& m) {
    const auto tc = F::term_constants_of(m);
    const auto sc = F::step_constants_of(m);
    const auto f = F::fields(st);
    double v[F::values];
    for (std::size_t k = 0; k < F::values; ++k) v[k] = *f[k];
    double prev = st.prev_real;
    for (std::size_t i = 0; i < n; ++i) {
        const double y = F::step(v, F::term(prev, x[i], tc), sc);
        prev = x[i];
        if constexpr (Out) out[i] = y;
    }
    for (std::size_t k = 0; k < F::values; ++k) *f[k] = v[k];
    st.prev_real = prev;
}

// Steps over x[0 .. n), writing each filter value to out[i]. A leaf, so the
// running values stay in registers.
template <class F>
[[gnu::noinline]] void run(const double* x, double* out, std::size_t n, typename F::State& st,
                           const typename F::Multipliers& m) {
    steps<F, true>(x, out, n, st, m);
}

// The state after the warm-up over x[0 .. min(period, n)) from zeros.
template <class F>
typename F::State warm_up(common::Slice x, std::uint64_t period, const typename F::Multipliers& m) {
    typename F::State s{};
    steps<F, false>(x.data(), nullptr, static_cast<std::size_t>(std::min<std::uint64_t>(period, x.size())), s, m);
    return s;
}

// The saved state of a filter: its constants and its running values.
template <class F>
struct IndicatorState {
    typename F::Multipliers multipliers{};
    typename F::State state;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("multipliers", &IndicatorState::multipliers),
                               json::field("state", &IndicatorState::state));
    }

    // One value per new input; an empty slice is NotEnoughData (state unchanged).
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs = {}) {
        const common::Slice x = inputs[0];
        if (x.empty()) return IndicatorError::NotEnoughData;
        common::Outputs outputs = common::allocate_outputs({x.size()});
        run<F>(x.data(), outputs[0].data(), x.size(), state, multipliers);
        return outputs;
    }

    // The step reads no window: any running values carry on; the
    // multipliers must be ones a period makes.
    json::state_check::Verdict validate() const {
        if (auto v = state.validate()) return v;
        return F::check_multipliers(multipliers, "multipliers");
    }
};

// Outputs [filter] of n - period values and the state; the selection is not
// read.
template <class F>
Result<std::pair<common::Outputs, IndicatorState<F>>> compute(const common::Inputs<1>& inputs,
                                                              std::span<const double> options) {
    const auto checked = kelvox::options::check<typename F::Options>(inputs, options);
    if (!checked) return checked.error();
    const auto& p = checked.value();
    const common::Slice x = inputs[0];
    typename F::State s = warm_up<F>(x, p.period, p.multipliers);
    common::Outputs outputs = common::allocate_outputs({x.size() - p.period});
    run<F>(x.data() + p.period, outputs[0].data(), x.size() - p.period, s, p.multipliers);
    return std::pair{std::move(outputs), IndicatorState<F>{p.multipliers, s}};
}

}  // namespace kelvox::kernels::iir
