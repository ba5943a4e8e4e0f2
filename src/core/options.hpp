// A module's option facts, stated once: how many options it reads, their
// range test, their working form, the shortest series an option set needs
// and the exact value min_data reports. The computation's opening check, the
// lane runners, min_data and the binding all read the one description.
//
//   struct Options {                                          // in <name>.hpp
//       static constexpr std::size_t count = 1;              // options read
//       using Params = ...;                                   // the working form
//       static bool valid(std::span<const double> o);        // the range test as given: NaN fails
//       static Params parse(std::span<const double> o);      // the working form (no range test)
//       static std::uint64_t min_len(const Params& p);       // shortest series, saturating
//       static math::MinLen min_data(std::span<const double> o);  // exact (no range test)
//       // Optional:
//       static constexpr bool range_first = true;   // the lane paths test the range before the lengths
//       static const char* range_message(std::span<const double> o);
//                                                   // the binding's own range test of `indicator`
//                                                   // (null when it passes) where the module has one
//   };
//
// Each function is called with at least `count` options. The common shapes,
// one period of at least 1, is `options::Period<Extra>` (its shortest series
// the period plus Extra), and a period with a second option above 0,
// `options::PeriodAndValue<Extra>`; a module derives from one to add what it
// needs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "core/common.hpp"
#include "core/types.hpp"
#include "math/period.hpp"

namespace kelvox::options {

// A set of options shorter than `O::count`: the computations' InvalidOptions.
template <class O>
constexpr bool too_few(std::span<const double> o) {
    return o.size() < O::count;
}

// Whether the lane paths test the range before the lengths.
template <class O>
constexpr bool range_first() {
    if constexpr (requires { O::range_first; })
        return O::range_first;
    else
        return false;
}

// The opening of a computation that tests its options before its data: the
// count and the range test (InvalidOptions), the working form, then the
// inputs against its shortest series (NotEnoughData, InvalidInputs).
template <class O, std::size_t N>
Result<typename O::Params> check(const common::Inputs<N>& inputs, std::span<const double> o) {
    if (too_few<O>(o) || !O::valid(o)) return IndicatorError::InvalidOptions;
    typename O::Params p = O::parse(o);
    if (auto st = common::validate_inputs(inputs, O::min_len(p)); !st) return st.error();
    return p;
}

// An `indicator` that is that opening and then the computation on the
// working form, `compute(params)`; the check's error is returned as is.
template <class O, std::size_t N, class F>
auto check_then(const common::Inputs<N>& inputs, std::span<const double> o, F&& compute)
    -> Result<decltype(compute(std::declval<const typename O::Params&>()))> {
    const auto checked = check<O>(inputs, o);
    if (!checked) return checked.error();
    return compute(checked.value());
}

// The same for a computation that tests its data first: the count, the
// working form and the length test, then the range test.
template <class O, std::size_t N>
Result<typename O::Params> check_lengths_first(const common::Inputs<N>& inputs, std::span<const double> o) {
    if (too_few<O>(o)) return IndicatorError::InvalidOptions;
    typename O::Params p = O::parse(o);
    if (auto st = common::validate_inputs(inputs, O::min_len(p)); !st) return st.error();
    if (!O::valid(o)) return IndicatorError::InvalidOptions;
    return p;
}

// The working form of one period option.
struct PeriodParams {
    std::uint64_t period = 0;
};

// One period option of at least 1, truncated; the shortest series is the
// period plus `Extra`.
template <std::uint64_t Extra>
struct Period {
    static constexpr std::size_t count = 1;
    using Params = PeriodParams;
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }
    static Params parse(std::span<const double> o) { return {math::to_period(o[0])}; }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, Extra); }
    static math::MinLen min_data(std::span<const double> o) { return math::widen(math::to_period(o[0])) + Extra; }
};

// The working form of a period and a second option.
struct PeriodValueParams {
    std::uint64_t period = 0;
    double value = 0.0;
};

// A period option of at least 1, truncated, and a second option above 0
// (NaN fails either: a band width, a step); the shortest series is the
// period plus `Extra`.
template <std::uint64_t Extra>
struct PeriodAndValue {
    static constexpr std::size_t count = 2;
    using Params = PeriodValueParams;
    static bool valid(std::span<const double> o) { return o[0] >= 1.0 && o[1] > 0.0; }
    static Params parse(std::span<const double> o) { return {math::to_period(o[0]), o[1]}; }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, Extra); }
    static math::MinLen min_data(std::span<const double> o) { return math::widen(math::to_period(o[0])) + Extra; }
};

// The binding's text for a period below 1 in the modules that test it
// themselves.
inline const char* period_at_least_one(std::span<const double> o) {
    return o[0] >= 1.0 ? nullptr : "Period must be >= 1";
}

}  // namespace kelvox::options
