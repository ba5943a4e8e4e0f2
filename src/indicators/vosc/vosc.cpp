/*
 * Computes the volume oscillator in two phases: State::init_state sums the first p inputs and
 * writes the early short means, then cycle slides both sums one input at a time and writes vosc
 * and any selected means. indicator runs both phases over a whole series and keeps the last p
 * inputs in an IndicatorState. batch_indicator later continues from that window and the saved
 * sums, so the window and the sums must describe the same inputs.
 */
#include "indicators/vosc/vosc.hpp"

#include <algorithm>

#include "core/internal_error.hpp"
#include "kernels/packs.hpp"

namespace kelvox::indicators::vosc {

// The short sum is seeded over inputs 0 .. s - 1 and then slides. For s = 2, p = 4: k = 2 gives x1
// + x2 into short_sma[0], and k = 3 gives x2 + x3 into short_sma[1]. The long sum adds every input
// 0 .. p - 1.
State State::init_state(std::uint64_t s, std::uint64_t p, std::span<const double> x, double* short_sma) {
    State st;
    // A zero long period leaves both sums at zero and writes nothing.
    if (p == 0) return st;
    const double m = multiplier_for(s);
    // A series shorter than p stops early instead of reading past its end.
    const std::uint64_t end = std::min<std::uint64_t>(p, x.size());
    for (std::uint64_t k = 0; k < end; ++k) {
        const double v = x[k];
        if (k < s) {
            st.short_sum = st.short_sum + v;
        } else {
            st.short_sum = st.short_sum + (v - x[k - s]);
            if (short_sma) short_sma[k - s] = m * st.short_sum;
        }
        st.long_sum = st.long_sum + v;
    }
    return st;
}

namespace {
namespace lp = kernels::lane_packs;

// The two sums are the chain; the means and the oscillator (its division
// above all) wait on nothing but the sums. Blocks of B positions hand their
// sums to a row, two rows in turn: while the chain fills one, the other's
// means and oscillators run a register of positions at a time between the
// chain's steps, filling its gaps instead of waiting for a pass of their own
// (the same operations on the same values).
template <bool Short, bool Long>
State run(const double* x, std::size_t count, std::uint64_t s, std::uint64_t p, State st, double sm, double lm,
          double* vosc_out, double* short_sma, double* long_sma) {
    constexpr std::size_t B = 256, P = lp::native_width;
    double ss = st.short_sum, ls = st.long_sum;
    // Step h enters x[p + h]; the long window drops x[h] and the short one drops x[p - s + h].
    // After the warm-up sums, step h therefore covers x[h + 1 .. p + h] and x[p - s + h + 1 .. p +
    // h].
    const double* enter = x + p;
    const double* short_leave = x + (p - s);
    alignas(64) double row[2][2][B];  // [row][short, long sum][position]
    const auto along_at = [&]<std::size_t W>(const double (&r)[2][B], std::size_t j, std::size_t at) {
        const lp::Pack<W> short_avg = sm * lp::load<W>(r[0] + j);
        const lp::Pack<W> long_avg = lm * lp::load<W>(r[1] + j);
        lp::store<W>(vosc_out + at, oscillator(short_avg, long_avg));
        if constexpr (Short) lp::store<W>(short_sma + at, short_avg);
        if constexpr (Long) lp::store<W>(long_sma + at, long_avg);
    };
    // Positions [from, to) of the row r, whose first position is i0.
    const auto along_rest = [&](const double (&r)[2][B], std::size_t i0, std::size_t from, std::size_t to) {
        std::size_t j = from;
        for (; j + P <= to; j += P) along_at.template operator()<P>(r, j, i0 + j);
        for (; j < to; ++j) along_at.template operator()<1>(r, j, i0 + j);
    };
    const auto chain_step = [&](double (&r)[2][B], std::size_t h, std::size_t j) {
        ls = ls + (enter[h] - x[h]);
        ss = ss + (enter[h] - short_leave[h]);
        r[0][j] = ss;
        r[1][j] = ls;
    };
    if (count < P) {  // one bar (a live feed): no rows to interleave
        for (std::size_t h = 0; h < count; ++h) {
            chain_step(row[0], h, 0);
            along_at.template operator()<1>(row[0], 0, h);
        }
        return State{ss, ls};
    }
    // cur is the row the chain fills now. cur ^ 1 holds the previous block's sums, which start at
    // position prev_i0 and run for prev_b positions; prev_b is 0 before the first block, so
    // nothing runs then.
    std::size_t prev_i0 = 0, prev_b = 0, cur = 0;
    for (std::size_t i0 = 0; i0 < count; i0 += B, cur ^= 1) {
        // The last block may be short: count = 600 gives blocks of 256, 256 and 88.
        const std::size_t b = count - i0 < B ? count - i0 : B;
        std::size_t j = 0, done = 0;
        for (; j + P <= b; j += P) {
#pragma GCC unroll 4
            for (std::size_t u = 0; u < P; ++u) chain_step(row[cur], i0 + j + u, j + u);
            // Only whole packs of the previous row run here, and done records how far they
            // reached.
            if (j + P <= prev_b) {
                along_at.template operator()<P>(row[cur ^ 1], j, prev_i0 + j);
                done = j + P;
            }
        }
        for (; j < b; ++j) chain_step(row[cur], i0 + j, j);
        // The previous row's positions not reached between the steps (a shorter current block, or
        // a tail under P) are finished here, because the next block refills that row.
        along_rest(row[cur ^ 1], prev_i0, done, prev_b);
        prev_i0 = i0;
        prev_b = b;
    }
    // The loop's last flip leaves cur ^ 1 as the final block's row, whose means have not run yet.
    along_rest(row[cur ^ 1], prev_i0, 0, prev_b);
    return State{ss, ls};
}
}  // namespace

// A leaf function: the sums stay in registers through the loop.
[[gnu::noinline]] State cycle(const double* x, std::size_t count, std::uint64_t s, std::uint64_t p, State st,
                              double sm, double lm, double* vosc_out, double* short_sma, double* long_sma) {
    // Each mix of selected means gets its own instantiation, so the loop never tests the pointers
    // per position.
    if (short_sma && long_sma) return run<true, true>(x, count, s, p, st, sm, lm, vosc_out, short_sma, long_sma);
    if (short_sma) return run<true, false>(x, count, s, p, st, sm, lm, vosc_out, short_sma, nullptr);
    if (long_sma) return run<false, true>(x, count, s, p, st, sm, lm, vosc_out, nullptr, long_sma);
    return run<false, false>(x, count, s, p, st, sm, lm, vosc_out, nullptr, nullptr);
}

IndicatorState IndicatorState::create(std::span<const double> x, std::uint64_t s, std::uint64_t p, const State& state,
                                      double short_multiplier, double long_multiplier) {
    ensure(p <= x.size(), "vosc: series shorter than the long period");
    IndicatorState r;
    // Copies the last p inputs, oldest first, as the history that cycle reads before the next
    // input.
    r.volume.assign(x.end() - static_cast<std::ptrdiff_t>(p), x.end());
    r.state = state;
    r.multipliers = {short_multiplier, long_multiplier};
    r.periods = {s, p};
    return r;
}

json::state_check::Verdict IndicatorState::validate() const {
    const auto [s, p] = periods;
    // The checks run in order and return the first failing verdict: 1 <= s <= p, exactly p saved
    // inputs, and multipliers matching multiplier_for of the saved periods.
    if (auto r = json::state_check::check_at_least(s, "periods[0]", 1)) return r;
    if (auto r = json::state_check::check_at_most(s, "periods[0]", p, "periods[1]")) return r;
    if (auto r = json::state_check::check_length(volume.size(), "volume", p)) return r;
    if (auto r = json::state_check::check_value(multipliers[0], "multipliers[0]", multiplier_for(s))) return r;
    return json::state_check::check_value(multipliers[1], "multipliers[1]", multiplier_for(p));
}

// An unselected output is empty; passing null makes cycle skip that output.
static double* data_or_null(common::Vec& v) { return v.empty() ? nullptr : v.data(); }

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    // Both checks come before any output is allocated or the state is changed.
    if (validate()) return IndicatorError::InvalidIndicatorState;

    const std::size_t k = x.size();
    common::Outputs out = common::allocate_outputs({k}, sel, {k, k});
    // cycle reads c as its x: p saved inputs followed by the k new ones. The sums it returns
    // become the new state.
    state = volume.slide(x, [&](const double* c) {
        return cycle(c, k, periods[0], periods[1], state, multipliers[0], multipliers[1], out[0].data(),
                     data_or_null(out[1]), data_or_null(out[2]));
    });
    return out;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    // A failed check returns before any data is read. On success n >= p + 1, so n - p below is at
    // least 1.
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t s = checked->short_period, p = checked->long_period;

    const common::Slice x = inputs[0];
    const std::size_t n = x.size();
    // For example, s = 3, p = 10, n = 15: vosc and long_sma get 5 values each, and short_sma gets
    // 12.
    common::Outputs out = common::allocate_outputs({n - p}, sel, {n - s, n - p});
    double* short_sma = data_or_null(out[1]);
    // The warm-up fills short_sma slots 0 .. p - s - 1 (7 slots in that example), and cycle
    // continues from slot p - s.
    const State warm = State::init_state(s, p, x, short_sma);
    const double sm = multiplier_for(s);
    const double lm = multiplier_for(p);
    const State st = cycle(x.data(), n - p, s, p, warm, sm, lm, out[0].data(), short_sma ? short_sma + (p - s) : nullptr,
                           data_or_null(out[2]));
    // The state keeps the last p inputs and the sums after input n - 1, so batch_indicator can go
    // on from the next input.
    return std::pair{std::move(out), IndicatorState::create(x, s, p, st, sm, lm)};
}

}  // namespace kelvox::indicators::vosc
