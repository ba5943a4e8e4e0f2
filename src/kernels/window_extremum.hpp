// Trailing-window extremum of one series on the step and searches of
// ring_buffer/extremum.hpp: the two sides (MAX's and MIN's, whose state
// other indicators embed), the streaming loop, the record of a window's
// lowest and highest value, MAX's and MIN's resumable state and
// single-series computation.
//
// A side (Highest, Lowest) makes the templates one side:
//
//   struct Highest {
//       static constexpr Side side = Side::Max;
//       static constexpr std::string_view key = "max";   // JSON key of the extreme
//       struct Extreme {                                 // the extreme as a named member
//           double max{};
//           static constexpr auto field = &Extreme::max;
//       };
//       // A continued run searches one value at a time at every period
//       // (else at the width of its period).
//       static constexpr bool scalar_continuation = false;
//       static constexpr Tail lane_tail = Tail::NanTakes; // the lanes' tail rule
//       using Options = window_extremum::Options;        // MAX's and MIN's options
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
#include "core/options.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/plain_extremum.hpp"
#include "math/period.hpp"
#include "ring_buffer/extremum.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::kernels::window_extremum {

using ring_buffer::extremum::Asking;
using ring_buffer::extremum::Candidates;
using ring_buffer::extremum::Found;
using ring_buffer::extremum::Rescan;
using ring_buffer::extremum::rescan;
using ring_buffer::extremum::Side;
using ring_buffer::extremum::Tail;
using ring_buffer::extremum::Take;
using ring_buffer::extremum::width_for;

// MAX's and MIN's options: one period of at least 1; the shortest series is
// the period itself.
struct Options : options::Period<0> {};

// The maximum's side: the extreme is the member and JSON key "max"; a
// continued run searches at the width of its period; the lanes' chunked
// search lets a NaN in its tail take over.
struct Highest {
    static constexpr Side side = Side::Max;
    static constexpr std::string_view key = "max";
    struct Extreme {
        double max{};
        static constexpr auto field = &Extreme::max;
    };
    static constexpr bool scalar_continuation = false;
    static constexpr Tail lane_tail = Tail::NanTakes;
    using Options = window_extremum::Options;
};

// The minimum's side: the extreme is the member and JSON key "min"; a
// continued run searches one value at a time at every period; the lanes'
// chunked search merges its tail with ordered comparisons.
struct Lowest {
    static constexpr Side side = Side::Min;
    static constexpr std::string_view key = "min";
    struct Extreme {
        double min{};
        static constexpr auto field = &Extreme::min;
    };
    static constexpr bool scalar_continuation = true;
    static constexpr Tail lane_tail = Tail::Ordered;
    using Options = window_extremum::Options;
};

// How a loop finds an extreme that has left its window. Fresh: by its search
// (whole runs). Kept: the window's candidates first, pushed value by value
// (continued states, whose steps then cost the same at any period), the
// search where they do not answer (a window holding NaN or a zero).
struct Fresh {
    void push(double) const {}
    template <class Search>
    Search ask(Search s) const {
        return s;
    }
};
template <Side S>
struct Kept {
    Candidates<S>& candidates;
    void push(double x) const { candidates.push(x); }
    template <class Search>
    Asking<Search, Candidates<S>> ask(Search) const {
        return {candidates};
    }
};

// One way for each side of a window's range.
template <class Lo, class Hi>
struct Sides {
    Lo low;
    Hi high;
};
using FreshRange = Sides<Fresh, Fresh>;
using KeptRange = Sides<Kept<Side::Min>, Kept<Side::Max>>;

// The window length from which a continued state follows its window's
// candidates: below it, searching again after the extreme leaves costs less
// per bar than pushing every value into the candidates.
inline constexpr std::uint64_t candidates_from = 1024;

// The candidates of one window's lowest and highest value, beside a state's
// window (working memory, never saved).
struct RangeCandidates {
    Candidates<Side::Min> low;
    Candidates<Side::Max> high;

    bool built() const { return low.built() && high.built(); }
    // From the kept windows (oldest first) for windows of `length` values.
    void rebuild(std::span<const double> high_window, std::span<const double> low_window, std::uint64_t length) {
        low.rebuild(low_window, length);
        high.rebuild(high_window, length);
    }
    // Calls f(KeptRange) while both follow their windows.
    template <class F>
    void following(F&& f) {
        low.following([&] { high.following([&] { f(KeptRange{{low}, {high}}); }); });
    }
    // A continuation over windows of `length` values, whose kept values are
    // `high_window` and `low_window`: f(FreshRange) below candidates_from,
    // else f(KeptRange), the candidates built first where they are not.
    template <class F>
    void continue_with(std::span<const double> high_window, std::span<const double> low_window,
                       std::uint64_t length, F&& f) {
        if (length < candidates_from) return f(FreshRange{});
        if (!built()) rebuild(high_window, low_window, length);
        following([&](const KeptRange& kept) { f(kept); });
    }
};

// `steps` steps over `values`, whose first period - 1 values are history:
// step i takes the window values[i ..= i + period - 1] and writes its
// extreme to out[i]; `Search` is the search once the extreme has left, asked
// through `way` (Fresh or Kept). A leaf function, so the running pair stays
// in registers; a branch per step, since the new value seldom takes over.
template <Side S, class Search, class Way = Fresh>
[[gnu::noinline]] void stream(const double* values, std::size_t steps, std::uint64_t period, double* out,
                              double& extreme, std::uint64_t& trail, Way way = {}) {
    namespace ex = ring_buffer::extremum;
    double e = extreme;
    std::uint64_t tr = trail;
    for (std::size_t i = 0; i < steps; ++i) {
        way.push(values[i + (period - 1)]);
        ex::step<S, Take::Branch>(std::span<const double>(values + i, period), period, e, tr, way.ask(Search{}));
        out[i] = e;
    }
    extreme = e;
    trail = tr;
}

// The loop searching at a width chosen at run time.
template <Side S, class Way = Fresh>
inline void stream_width(int width, const double* values, std::size_t steps, std::uint64_t period, double* out,
                         double& extreme, std::uint64_t& trail, Way way = {}) {
    switch (width) {
        case 1: stream<S, Rescan<S, 1>>(values, steps, period, out, extreme, trail, way); break;
        case 4: stream<S, Rescan<S, 4>>(values, steps, period, out, extreme, trail, way); break;
        default: stream<S, Rescan<S, 8>>(values, steps, period, out, extreme, trail, way); break;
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

// Rolling extremum of a window of p values: the extreme (the member Kind
// names) and the number of values that came after its newest occurrence (0
// when the newest value holds it; at most p - 1 between steps).
template <class Kind>
struct State : Kind::Extreme {
    using Named = typename Kind::Extreme;

    std::uint64_t trail = 0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field(Kind::key, static_cast<double State::*>(Named::field)),
                               json::field("trail", &State::trail));
    }

    double& value() { return this->*Named::field; }
    double value() const { return this->*Named::field; }

    // The state of a search's result.
    static State of(Found f) {
        State s;
        s.value() = f.value;
        s.trail = f.age;
        return s;
    }

    // The state of the first window values[0 ..= last] (callers pass
    // last = period - 1), searched at the width the period calls for; its
    // extreme also goes to first_output[0] unless that is empty. A series
    // shorter than the window is an internal error.
    static State init_state(std::span<const double> values, std::uint64_t period, std::uint64_t last,
                            std::span<double> first_output) {
        return of(first_window<Kind::side>(values, period, last, first_output));
    }

    // A value with a trail: the seed that makes the step at `trail` + 1 =
    // the window's length search the whole window.
    static State seed(double value, std::uint64_t trail) {
        State s;
        s.value() = value;
        s.trail = trail;
        return s;
    }

    friend bool operator==(const State& a, const State& b) { return a.value() == b.value() && a.trail == b.trail; }
};

// The lowest and the highest value of one window with their trails, as
// {min_state, max_state}: the running record of WILLR, the Donchian channel
// and Aroon, and the pair that VHF, the stochastic oscillator and the
// indicators over a mirrored ring carry.
struct Range {
    State<Lowest> min_state;
    State<Highest> max_state;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("min_state", &Range::min_state),
                               json::field("max_state", &Range::max_state));
    }

    // The extremes of the first window, values 0 .. period - 1 of each
    // series, searched at the width the period calls for; the lowest low
    // goes to min_out[0] and the highest high to max_out[0] where those are
    // not empty. Needs period >= 1 and period values (internal error
    // otherwise).
    static Range first(std::span<const double> high, std::span<const double> low, std::uint64_t period,
                       std::span<double> min_out = {}, std::span<double> max_out = {}) {
        ensure(period >= 1 && period <= high.size() && period <= low.size(),
               "window extremum: first window needs period values");
        return Range{State<Lowest>::init_state(low, period, period - 1, min_out),
                     State<Highest>::init_state(high, period, period - 1, max_out)};
    }

    // The first values with both trails at `trail`.
    static Range seed(double high, double low, std::uint64_t trail) {
        return Range{State<Lowest>::seed(low, trail), State<Highest>::seed(high, trail)};
    }

    // Both trails below the period (the step's own bound).
    json::state_check::Verdict check_trails(std::uint64_t period, std::string_view min_field = "trail",
                                            std::string_view max_field = "trail") const {
        if (auto v = ring_buffer::extremum::validate_age(min_state.trail, period, min_field)) return v;
        return ring_buffer::extremum::validate_age(max_state.trail, period, max_field);
    }

    friend bool operator==(const Range&, const Range&) = default;
};

// Both sides of one bar over the bar's windows of `len` values, `high` and
// `low` at their oldest values: the step of each side, searching at width K
// through `ways` (FreshRange or KeptRange, which takes the bar's values).
template <int K, Take T = Take::Select, class Ways = FreshRange>
[[gnu::always_inline]] inline void step_range(const double* high, const double* low, std::uint64_t len,
                                              std::uint64_t limit, double& mn, std::uint64_t& tmn, double& mx,
                                              std::uint64_t& tmx, const Ways& ways = {}) {
    namespace ex = ring_buffer::extremum;
    ways.low.push(low[len - 1]);
    ways.high.push(high[len - 1]);
    ex::step<Side::Min, T>(std::span<const double>(low, len), limit, mn, tmn, ways.low.ask(Rescan<Side::Min, K>{}));
    ex::step<Side::Max, T>(std::span<const double>(high, len), limit, mx, tmx, ways.high.ask(Rescan<Side::Max, K>{}));
}

// A mirrored ring of the last `period` values with their lowest and highest
// value tracked beside it (the stochastic RSI's and the Fisher transform's
// window), held in locals for a run of steps: the compiler keeps the
// positions and the two extremes in registers, where the owner's record
// would be reloaded after every output store. `open` takes the ring and the
// two states (checked once: a mirrored ring of `period` slots), `take` pushes
// a value and tracks both sides at rescan width K, `close` writes everything
// back.
template <class Ring>
struct RangeRun {
    Ring& ring;
    State<Lowest>& low_state;
    State<Highest>& high_state;
    double* vals;
    std::uint64_t index, capacity, count, prev_idx, period;
    State<Lowest> low;
    State<Highest> high;

    RangeRun(Ring& r, State<Lowest>& lo, State<Highest>& hi, std::uint64_t p)
        : ring(r), low_state(lo), high_state(hi), vals(r.vals.data()), index(r.index), capacity(r.capacity),
          count(r.count), prev_idx(r.prev_idx), period(p), low(lo), high(hi) {
        ensure(p >= 1 && capacity == p && r.vals.size() / 2 == capacity && r.vals.size() % 2 == 0 && index < capacity &&
                   count <= capacity,
               "window range: ring not of its period");
    }

    template <int K, class Ways = FreshRange>
    void take(double x, const Ways& ways = {}) {
        vals[index] = x;
        vals[index + capacity] = x;
        prev_idx = index;
        index = index + 1 == capacity ? 0 : index + 1;
        if (count < capacity) ++count;
        const double* w = vals + (count == capacity ? index : 0);
        step_range<K, Take::Select>(w, w, count, period, low.min, low.trail, high.max, high.trail, ways);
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
// and the period pair (saved), and the candidates of the window (working
// memory).
template <class Kind>
struct IndicatorState {
    ring_buffer::SlidingWindow real;         // the last p - 1 inputs, oldest first
    State<Kind> state{};                     // the extremum of the last p inputs
    std::array<std::uint64_t, 2> periods{};  // p and p - 1
    Candidates<Kind::side> candidates{};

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
        if (p < candidates_from) {
            real.slide(x, [&](const double* c) { stream_width<Kind::side>(width, c, m, p, out.data(), e, tr); });
        } else {
            if (!candidates.built()) candidates.rebuild(real.values(), p);
            candidates.following([&] {
                real.slide(x, [&](const double* c) {
                    stream_width<Kind::side>(width, c, m, p, out.data(), e, tr, Kept<Kind::side>{candidates});
                });
            });
        }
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
    if (p == 1) {
        std::copy(x.begin(), x.end(), out);
        return State<Kind>::seed(x.back(), 0);
    }
    if (!plain::sliding<S>(x.data(), steps, p, out)) return std::nullopt;
    return State<Kind>::of(first_window<S>(x.last(static_cast<std::size_t>(p)), p, p - 1, {}));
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
    return State<Kind>::seed(e, tr);
}

// The single-series computation: options[0] is the period.
template <class Kind>
Result<std::pair<common::Outputs, IndicatorState<Kind>>> indicator(const common::Inputs<1>& inputs,
                                                                   std::span<const double> options) {
    const auto checked = options::check<typename Kind::Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;
    const common::Slice x = inputs[0];
    const std::size_t steps = x.size() - static_cast<std::size_t>(p) + 1;
    common::Vec out(steps);
    const State<Kind> st = run_series<Kind>(x, p, out.data());
    common::Outputs outputs;
    outputs.push_back(std::move(out));
    return std::pair{std::move(outputs), IndicatorState<Kind>::create(x, st, p, p - 1)};
}

}  // namespace kelvox::kernels::window_extremum
