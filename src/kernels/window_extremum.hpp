// Trailing-window extremum of one series, one template for both sides: the
// rolling state that MAX, MIN and the indicators embedding them share, the
// streaming loop, the choice of rescan by period, and MAX's and MIN's
// resumable state and single-series computation.
//
// The running state is {extreme, trail}: trail counts the values that came
// after the newest value holding the extreme. A step keeps the extreme while
// it is in the window (a new value at or beyond it takes over); once the
// extreme is the oldest value of the previous window the new window is
// searched again. The searches themselves live in ring_buffer/extremum.hpp.
//
// A side description (max::Kind, min::Kind) makes the templates one side:
//
//   struct Kind {
//       static constexpr Side side = Side::Max;
//       static constexpr std::string_view key = "max";   // JSON key of the extreme
//       template <class T> struct Extreme {              // the extreme as a named member
//           T max{};
//           static constexpr auto field = &Extreme::max;
//       };
//       // A continued run searches one value at a time at every period
//       // (else at the width of its period).
//       static constexpr bool scalar_continuation = false;
//       static constexpr Tail lane_tail = Tail::NanTakes; // the lanes' tail rule
//   };
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common.hpp"
#include "core/internal_error.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/plain_extremum.hpp"
#include "math/lane_vector.hpp"
#include "math/period.hpp"
#include "ring_buffer/extremum.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::kernels::window_extremum {

using Side = ring_buffer::extremum::Side;
using Tail = ring_buffer::extremum::Tail;
using Found = ring_buffer::extremum::Found;

// Search of a whole window by width: 1 is the one-at-a-time search of the
// side (the maximum walks forward from the oldest value taking values at or
// above, the minimum walks back from the newest taking strictly smaller
// ones), 4 and 8 the chunked searches.
template <Side S, int K>
inline Found rescan(std::span<const double> w) {
    namespace ex = ring_buffer::extremum;
    if constexpr (K == 1) {
        if constexpr (S == Side::Max)
            return ex::rescan_forward<S>(w);
        else
            return ex::rescan_scalar<S>(w, w.back());
    } else {
        return ex::rescan_wide<S, K>(w);
    }
}

// Width used by the single-series loops and the first-window seeding:
// one at a time up to 4 values, blocks of 4 up to 29, blocks of 8 beyond.
constexpr int width_for(std::uint64_t period) { return period <= 4 ? 1 : (period <= 29 ? 4 : 8); }

// One step of a rolling extreme over the window w, oldest first, the new
// value last, of at most p values (fewer while a ring fills): the extreme
// and its trail advance by one value (a new value at or beyond the extreme
// takes over with trail 0), or the window is searched again at width K when
// the extreme has just left it. For loops that carry several extremes at
// once (Williams %R, the stochastic oscillator, and beside a mirrored ring
// the stochastic RSI and the Fisher transform).
template <Side S, int K>
inline void step(std::span<const double> w, std::uint64_t p, double& extreme, std::uint64_t& trail) {
    const std::uint64_t t = trail + 1;
    if (t < p) [[likely]] {
        const double x = w.back();
        if (ring_buffer::extremum::at_or_beyond<S>(x, extreme)) {
            extreme = x;
            trail = 0;
        } else {
            trail = t;
        }
    } else {
        const Found f = rescan<S, K>(w);
        extreme = f.value;
        trail = f.age;
    }
}

// The same over the full window w[0 .. p - 1], w[p - 1] the new value.
template <Side S, int K>
inline void step(const double* w, std::uint64_t p, double& extreme, std::uint64_t& trail) {
    step<S, K>(std::span<const double>(w, p), p, extreme, trail);
}

// `steps` steps over `values`, whose first period - 1 values are history:
// step i takes the window values[i ..= i + period - 1] and writes its
// extreme to out[i]. A leaf function, so the running pair stays in registers.
template <Side S, int K>
[[gnu::noinline]] void stream(const double* values, std::size_t steps, std::uint64_t period, double* out,
                              double& extreme, std::uint64_t& trail) {
    double e = extreme;
    std::uint64_t tr = trail;
    const double* newest = values + (period - 1);
    for (std::size_t i = 0; i < steps; ++i) {
        const std::uint64_t t = tr + 1;
        if (t < period) [[likely]] {
            // A branch rather than a select: the new value seldom takes
            // over, and a predicted branch keeps the compare-and-blend of the
            // running extreme off the critical path of every step.
            const double x = newest[i];
            if (ring_buffer::extremum::at_or_beyond<S>(x, e)) {
                e = x;
                tr = 0;
                asm volatile("");  // keeps the compiler from turning the branch into a blend
            } else {
                tr = t;
            }
        } else {
            const Found f = rescan<S, K>(std::span<const double>(values + i, period));
            e = f.value;
            tr = f.age;
        }
        out[i] = e;
    }
    extreme = e;
    trail = tr;
}

// The loop at a width chosen at run time.
template <Side S>
inline void stream_width(int width, const double* values, std::size_t steps, std::uint64_t period, double* out,
                         double& extreme, std::uint64_t& trail) {
    switch (width) {
        case 1: stream<S, 1>(values, steps, period, out, extreme, trail); break;
        case 4: stream<S, 4>(values, steps, period, out, extreme, trail); break;
        default: stream<S, 8>(values, steps, period, out, extreme, trail); break;
    }
}

// Extreme and trail of the first window values[0 ..= last], searched at the
// width its period calls for; writes the extreme to first_output[0] when
// that is not empty.
template <Side S>
Found first_window(std::span<const double> values, std::uint64_t period, std::uint64_t last,
                   std::span<double> first_output) {
    ensure(!values.empty() && last < values.size(), "window extremum: series shorter than the first window");
    const std::span<const double> w = values.first(static_cast<std::size_t>(last) + 1);
    Found f;
    switch (width_for(period)) {
        case 1: f = rescan<S, 1>(w); break;
        case 4: f = rescan<S, 4>(w); break;
        default: f = rescan<S, 8>(w); break;
    }
    if (!first_output.empty()) first_output[0] = f.value;
    return f;
}

// Position and value of the extreme of a whole window (chunked search of
// width K; the newest position among equal values).
template <Side S, int K>
std::pair<std::size_t, double> find(std::span<const double> window) {
    static_assert(K == 4 || K == 8, "blocks of 4 or 8");
    const Found f = ring_buffer::extremum::rescan_wide<S, K>(window);
    return {window.size() - 1 - static_cast<std::size_t>(f.age), f.value};
}

// Rolling extremum of a window of p values: the extreme (the member Kind
// names) and the number of values that came after its newest occurrence (0
// when the newest value holds it; at most p - 1 between steps).
template <class Kind>
struct State : Kind::template Extreme<double> {
    using Named = typename Kind::template Extreme<double>;

    std::uint64_t trail = 0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field(Kind::key, static_cast<double State::*>(Named::field)),
                               json::field("trail", &State::trail));
    }

    double& value() { return this->*Named::field; }
    double value() const { return this->*Named::field; }

    // The state of the first window values[0 ..= last] (callers pass
    // last = period - 1), searched at the width the period calls for; its
    // extreme also goes to first_output[0] unless that is empty. A series
    // shorter than the window is an internal error.
    static State init_state(std::span<const double> values, std::uint64_t period, std::uint64_t last,
                            std::span<double> first_output) {
        const Found f = first_window<Kind::side>(values, period, last, first_output);
        State s;
        s.value() = f.value;
        s.trail = f.age;
        return s;
    }

    friend bool operator==(const State& a, const State& b) { return a.value() == b.value() && a.trail == b.trail; }
};

// A mirrored ring of the last `period` values with their lowest and highest
// value tracked beside it (the stochastic RSI's and the Fisher transform's
// window), held in locals for a run of steps: the compiler keeps the
// positions and the two extremes in registers, where the owner's record
// would be reloaded after every output store. `open` takes the ring and the
// two states (checked once: a mirrored ring of `period` slots), `take` pushes
// a value and tracks both sides at rescan width K, `close` writes everything
// back.
template <class LowKind, class HighKind, class Ring>
struct RangeRun {
    Ring& ring;
    State<LowKind>& low_state;
    State<HighKind>& high_state;
    double* vals;
    std::uint64_t index, capacity, count, prev_idx, period;
    State<LowKind> low;
    State<HighKind> high;

    RangeRun(Ring& r, State<LowKind>& lo, State<HighKind>& hi, std::uint64_t p)
        : ring(r), low_state(lo), high_state(hi), vals(r.vals.data()), index(r.index), capacity(r.capacity),
          count(r.count), prev_idx(r.prev_idx), period(p), low(lo), high(hi) {
        ensure(p >= 1 && capacity == p && r.vals.size() / 2 == capacity && r.vals.size() % 2 == 0 && index < capacity &&
                   count <= capacity,
               "window range: ring not of its period");
    }

    template <int K>
    void take(double x) {
        vals[index] = x;
        vals[index + capacity] = x;
        prev_idx = index;
        index = index + 1 == capacity ? 0 : index + 1;
        if (count < capacity) ++count;
        const std::span<const double> w(vals + (count == capacity ? index : 0), count);
        step<LowKind::side, K>(w, period, low.value(), low.trail);
        step<HighKind::side, K>(w, period, high.value(), high.trail);
    }

    void close() {
        ring.index = index;
        ring.count = count;
        ring.prev_idx = prev_idx;
        low_state = low;
        high_state = high;
    }
};

// Resumable state of MAX and MIN: the last p - 1 inputs, the extremum state
// and the period pair.
template <class Kind>
struct IndicatorState {
    ring_buffer::SlidingWindow real;         // the last p - 1 inputs, oldest first
    State<Kind> state{};                     // the extremum of the last p inputs
    std::array<std::uint64_t, 2> periods{};  // p and p - 1

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("real", &IndicatorState::real), json::field("state", &IndicatorState::state),
                               json::field("periods", &IndicatorState::periods));
    }

    // The state after a run over `series`: keeps a copy of its last
    // `history` values. A shorter series is an internal error.
    static IndicatorState create(std::span<const double> series, State<Kind> st, std::uint64_t period,
                                 std::uint64_t history) {
        ensure(history <= series.size(), "window extremum: series shorter than the history");
        IndicatorState s;
        s.real.assign(series.end() - static_cast<std::ptrdiff_t>(history), series.end());
        s.state = st;
        s.periods = {period, history};
        return s;
    }

    // Refuses a restored state that a continuation could not use.
    json::state_check::Verdict validate() const {
        const std::uint64_t p = periods[0];
        if (p == 0) return json::state_check::period_below_one(p);
        if (auto v = json::state_check::check_equal(periods[1], "periods[1]", p - 1)) return v;
        if (auto v = json::state_check::check_length(real.size(), "real", p - 1)) return v;
        return ring_buffer::extremum::validate_age(state.trail, p);
    }

    // One output per new value; an empty slice is NotEnoughData and an
    // inconsistent state InvalidIndicatorState, both leaving the state as it was.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs = {}) {
        const common::Slice x = inputs[0];
        if (x.empty()) return IndicatorError::NotEnoughData;
        if (validate()) return IndicatorError::InvalidIndicatorState;
        const std::uint64_t p = periods[0];
        const std::size_t m = x.size();
        common::Vec out(m);
        double e = state.value();
        std::uint64_t tr = state.trail;
        const int width = Kind::scalar_continuation ? 1 : width_for(p);
        real.slide(x, [&](const double* c) { stream_width<Kind::side>(width, c, m, p, out.data(), e, tr); });
        state.value() = e;
        state.trail = tr;
        common::Outputs outputs;
        outputs.push_back(std::move(out));
        return outputs;
    }
};

// Outputs of a whole series (at least p values) into out[0 .. n - p] and
// the final rolling state, by the SIMD kernel, when that gives exactly what
// the step-by-step loop seeded with trail = p gives: a window of one value is
// the value itself; for plain series (no NaN, no zero) the outputs are the
// loop's, and the final state is the last window's extreme with the age of
// its newest occurrence, which is what the loop ends with. Otherwise
// nullopt, with `out` partly written.
template <class Kind>
std::optional<State<Kind>> run_plain(std::span<const double> x, std::uint64_t p, double* out) {
    constexpr Side S = Kind::side;
    ensure(p >= 1 && x.size() >= p, "window extremum: series shorter than the period");
    const std::size_t steps = x.size() - static_cast<std::size_t>(p) + 1;
    State<Kind> st{};
    if (p == 1) {
        std::copy(x.begin(), x.end(), out);
        st.value() = x.back();
        st.trail = 0;
        return st;
    }
    if (!plain::sliding<S>(x.data(), steps, p, out)) return std::nullopt;
    const Found f = first_window<S>(x.last(static_cast<std::size_t>(p)), p, p - 1, {});
    st.value() = f.value;
    st.trail = f.age;
    return st;
}

// The same for any series: what run_plain refuses runs the loop.
template <class Kind>
State<Kind> run_series(std::span<const double> x, std::uint64_t p, double* out) {
    if (const auto st = run_plain<Kind>(x, p, out)) return *st;
    // Seeded with trail = p so that the first step searches the first window.
    const std::size_t steps = x.size() - static_cast<std::size_t>(p) + 1;
    double e = x[0];
    std::uint64_t tr = p;
    stream_width<Kind::side>(width_for(p), x.data(), steps, p, out, e, tr);
    State<Kind> st{};
    st.value() = e;
    st.trail = tr;
    return st;
}

// The single-series computation: options[0] is the period.
template <class Kind>
Result<std::pair<common::Outputs, IndicatorState<Kind>>> indicator(const common::Inputs<1>& inputs,
                                                                   std::span<const double> options) {
    // A NaN period is a caller's mistake, like one below 1.
    if (options.empty() || !(options[0] >= 1.0)) return IndicatorError::InvalidOptions;
    const std::uint64_t p = math::to_period(options[0]);
    const common::Slice x = inputs[0];
    if (x.size() < p) return IndicatorError::NotEnoughData;
    const std::size_t steps = x.size() - static_cast<std::size_t>(p) + 1;
    common::Vec out(steps);
    const State<Kind> st = run_series<Kind>(x, p, out.data());
    common::Outputs outputs;
    outputs.push_back(std::move(out));
    return std::pair{std::move(outputs), IndicatorState<Kind>::create(x, st, p, p - 1)};
}

// Shortest series that gives one output: the truncated period.
inline math::MinLen min_data(std::span<const double> options) {
    ensure(!options.empty(), "window extremum: min_data needs the period");
    return math::widen(math::to_period(options[0]));
}

}  // namespace kelvox::kernels::window_extremum
