// A running total of per-bar terms that need no running value (OBV's signed
// volumes, WAD's moves; NVI's and PVI's factors, multiplied in): the terms
// of several bars are formed together in one pack (a register's width),
// with selects rather than branches, and then combined with the total one after the other, so the
// loop waits on one operation per bar and on nothing else. The total is the
// left operand of every operation, as in the lanes.
#pragma once
#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "core/common.hpp"
#include "core/internal_error.hpp"
#include "core/types.hpp"
#include "kernels/packs.hpp"

namespace kelvox::kernels::running_total {

template <std::size_t V>
using Width = std::integral_constant<std::size_t, V>;

// Over a double or a lane pack (the lanes' chain steps).
struct Add {
    template <class D>
    D operator()(D total, D term) const { return total + term; }
};
struct Multiply {
    template <class D>
    D operator()(D total, D term) const { return total * term; }
};

// Combines terms(Width<V>{}, i), the terms of bars [i, i + V) as a pack
// (V = the target's native width, or 1 for the last bars), with `total` bar by bar (Op: Add or
// Multiply), writing the total after bar i to out[i]; returns the last
// total. Call it from a `[[gnu::noinline]]` leaf, so the total stays in a
// register.
template <class Op = Add, class Terms>
[[gnu::always_inline]] inline double run(double total, std::size_t count, double* out, Terms&& terms) {
    // No wider than the target's registers: a pack returned from the terms
    // would otherwise change the calling convention.
    constexpr std::size_t V = lane_packs::native_width;
    const Op op{};
    std::size_t i = 0;
    for (; i + V <= count; i += V) {
        const lane_packs::Pack<V> t = terms(Width<V>{}, i);
#pragma GCC unroll 4
        for (std::size_t k = 0; k < V; ++k) {
            total = op(total, lane_packs::lane<V>(t, k));
            out[i + k] = total;
        }
    }
    for (; i < count; ++i) {
        total = op(total, terms(Width<1>{}, i));
        out[i] = total;
    }
    return total;
}

// A running total whose bar term needs the bar before (OBV, WAD, NVI, PVI):
// bar 0 of a series only supplies the first previous bar, so n bars give
// n - 1 values, and the record after a run holds the total and what the next
// bar needs of the last one. The module describes it:
//
//   struct Bars {
//       static constexpr std::size_t inputs = 2;   // series per bar
//       using Op = running_total::Add;             // or Multiply
//       using Record = IndicatorState;             // the running record
//       using Options = ...;                       // the module's option facts
//       static constexpr double start = 0.0;       // the total before bar 1
//       // A bar's term: prev(s) and cur(s) give series s at the bar before
//       // and at the bar (both doubles or both lane packs).
//       template <class Prev, class Cur> static auto term(Prev prev, Cur cur);
//       static double last(const Record&, std::size_t s);  // series s at the record's last bar
//       template <class At> static Record record(double total, At at);  // after a bar: at(s) its series s
//       static double& total(Record&);
//   };
template <class M>
using Series = std::array<const double*, M::inputs>;

// The bars [0, count) of `in` from record `st`, the total after bar i into
// out[i]: bar 0 against the record's last bar, bar i > 0 against bar i - 1.
// Returns the record after the last bar.
template <class M>
[[gnu::noinline]] typename M::Record bars(const Series<M>& in, std::size_t count, typename M::Record st, double* out) {
    ensure(count >= 1, "running total: a run without bars");
    const typename M::Op op{};
    double total = op(M::total(st), M::term([&](std::size_t s) { return M::last(st, s); },
                                            [&](std::size_t s) { return in[s][0]; }));
    out[0] = total;
    total = run<typename M::Op>(total, count - 1, out + 1, [&](auto w, std::size_t i) {
        constexpr std::size_t V = decltype(w)::value;
        return M::term([&](std::size_t s) { return lane_packs::load<V>(in[s] + i); },
                       [&](std::size_t s) { return lane_packs::load<V>(in[s] + i + 1); });
    });
    return M::record(total, [&](std::size_t s) { return in[s][count - 1]; });
}

// The record bar `i` of `in` leaves with total `total`.
template <class M, std::size_t N>
typename M::Record record_at(const common::Inputs<N>& in, std::size_t i, double total) {
    return M::record(total, [&](std::size_t s) { return in[s][i]; });
}

// The series of `in` from bar `from` on.
template <class M, std::size_t N>
Series<M> series_from(const common::Inputs<N>& in, std::size_t from) {
    static_assert(N == M::inputs);
    Series<M> x;
    for (std::size_t s = 0; s < N; ++s) x[s] = in[s].data() + from;
    return x;
}

// The whole run over series that passed the module's checks: bar 0 starts
// the record, the n - 1 later bars give one value each.
template <class M, std::size_t N>
std::pair<common::Outputs, typename M::Record> whole(const common::Inputs<N>& in) {
    const std::size_t n = in[0].size();
    common::Outputs outputs = common::allocate_outputs({n - 1});
    const typename M::Record r = bars<M>(series_from<M>(in, 1), n - 1, record_at<M>(in, 0, M::start),
                                         outputs[0].data());
    return {std::move(outputs), r};
}

// The continuation of record `r`: one value per new bar. No new bars is
// NotEnoughData, another length InvalidInputs; both leave `r` as it was.
template <class M, std::size_t N>
Result<common::Outputs> advance(typename M::Record& r, const common::Inputs<N>& in) {
    if (auto st = common::validate_inputs(in, 1); !st) return st.error();
    const std::size_t n = in[0].size();
    common::Outputs outputs = common::allocate_outputs({n});
    r = bars<M>(series_from<M>(in, 0), n, r, outputs[0].data());
    return outputs;
}

}  // namespace kelvox::kernels::running_total
