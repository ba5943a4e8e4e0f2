/*
 * Computes VIDYA over one series in three stages. The warm-up (init_state) fills both windows'
 * sums from the first p values and writes the seed. cycle then slides them through the remaining
 * inputs, forming each factor ahead in packs and moving the average one position at a time.
 * indicator runs warm-up then cycle on fresh outputs; batch_indicator continues a stored state
 * over new values, handing cycle the kept last p inputs followed by the new ones. Options tests
 * and parses the three option values.
 */
#include "indicators/vidya/vidya.hpp"

#include <cmath>

#include "core/internal_error.hpp"
#include "kernels/lag_window.hpp"

namespace kelvox::indicators::vidya {

State State::init_state(std::uint64_t s, std::uint64_t p, common::Slice real, std::span<double> vidya_out,
                        std::span<double> short_sma, std::span<double> short_stddev, double alpha) {
    // The loop reads real[0] .. real[p - 1] and the seed reads real[p - 2], so p values and p >= 2
    // are both required.
    ensure(s >= 1 && s <= p && p >= 2 && p <= real.size(), "vidya: warm-up needs 1 <= s <= p, p >= 2 and p values");
    ensure(!vidya_out.empty(), "vidya: warm-up needs an output slot");
    // The warm-up writes short slots 0 .. p - s - 1, one for each input s .. p - 1; with s = 3 and
    // p = 5 that is slots 0 and 1, so two slots are needed.
    ensure(short_sma.empty() || short_sma.size() >= p - s, "vidya: short mean window too short for the warm-up");
    ensure(short_stddev.empty() || short_stddev.size() >= p - s,
           "vidya: short deviation window too short for the warm-up");
    const double ms = multiplier_for(s);
    State st;
    double& ss = st.short_state.sum;
    double& sq = st.short_state.sum_sq;
    double& ls = st.long_state.sum;
    double& lq = st.long_state.sum_sq;
    for (std::size_t i = 0; i < p; ++i) {
        const double v = real[i], q = v * v;
        // Until input s the short window only fills. From i = s it slides: v enters and real[i -
        // s] leaves, so at i = s it covers real[1] .. real[s]. The long window spans exactly p and
        // never slides here.
        if (i < s) {
            ss += v;
            sq += q;
        } else {
            const double o = real[i - s];
            ss += v - o;
            const double m = ms * ss;
            if (!short_sma.empty()) short_sma[i - s] = m;
            sq += q - o * o;
            // Both sums here are rounded separately, as the header describes, so these slots
            // follow the plain arithmetic rather than the fused form of the steady step.
            if (!short_stddev.empty()) short_stddev[i - s] = std::sqrt(ms * sq - m * m);
        }
        ls += v;
        lq += q;
    }
    const double ml = multiplier_for(p);
    const double m_l = ml * ls;
    const double sd_l = std::sqrt(ml * lq - m_l * m_l);
    double ratio = 0.0;
    // Written as a negated comparison so a NaN long deviation also takes the division. A deviation
    // below the floor leaves the ratio 0, which makes the seed equal real[p - 2].
    if (!(std::fabs(sd_l) < stddev::deviation_floor)) {
        const double m_s = ms * ss;
        ratio = std::sqrt(ms * sq - m_s * m_s) / sd_l;
    }
    // A NaN from the division, or from the square root of a sum rounded below zero, turns into a
    // zero factor.
    if (std::isnan(ratio)) ratio = 0.0;
    const double a = real[p - 2], b = real[p - 1];
    // One exponential step from real[p - 2] toward real[p - 1]. For example, a = 10, b = 12, alpha
    // = 0.2 and ratio 0.5 give 10 + 0.1 * 2 = 10.2.
    st.prev_vidya = a + (alpha * ratio) * (b - a);
    vidya_out[0] = st.prev_vidya;
    return st;
}

namespace {

// The steady loop, with or without the optional outputs, V positions at a
// time (V the target's register width): the sums slide position by
// position, the deviations, means and factors of the V positions (two
// square roots and a division each, no previous average needed) follow in
// one pack, then the average moves V times by them. The out-of-order core
// runs the packs of the next positions while the average's chain (a
// subtraction and a fused step per position) waits. The same operations on
// the same values as the step taken whole. A leaf, so the running values
// stay in registers.
template <bool Optional>
[[gnu::noinline]] void run(const double* x, std::size_t n, Params pa, State& st, Windows out) {
    namespace lp = kernels::lane_packs;
    constexpr std::size_t V = lp::native_width;
    const std::size_t s = pa.short_period, p = pa.long_period;
    double s_sum = st.short_state.sum, s_sq = st.short_state.sum_sq;
    double l_sum = st.long_state.sum, l_sq = st.long_state.sum_sq;
    double v = st.prev_vidya;
    // W positions from t on: slide, factors in one pack of W, then follow.
    const auto positions = [&]<std::size_t W>(std::size_t t, lp::Pack<W> ms, lp::Pack<W> ml, lp::Pack<W> alpha) {
        // The sums are recorded after each slide, so every position's factor is formed from that
        // position's own windows.
        alignas(32) double r[4][W];
        for (std::size_t u = 0; u < W; ++u) {
            const double xt = x[t + u];
            double sm, smq, lm, lmq;
            // t + u is at least p, and p is at least s, so both leaving values are existing
            // inputs.
            moves(xt, x[t + u - s], sm, smq);
            moves(xt, x[t + u - p], lm, lmq);
            slide(s_sum, s_sq, l_sum, l_sq, sm, smq, lm, lmq);
            r[0][u] = s_sum;
            r[1][u] = s_sq;
            r[2][u] = l_sum;
            r[3][u] = l_sq;
        }
        lp::Pack<W> mean_s, sd_s, mean_l, sd_l;
        alignas(32) double k[W];
        lp::store<W>(k, factor(lp::load<W>(r[0]), lp::load<W>(r[1]), lp::load<W>(r[2]), lp::load<W>(r[3]), ms, ml,
                               alpha, mean_s, sd_s, mean_l, sd_l));
        // The output slot: position p writes slot 0 of each window, and callers pass the windows
        // already offset.
        const std::size_t j = t - p;
        if constexpr (Optional) {
            if (out.short_sma) lp::store<W>(out.short_sma + j, mean_s);
            if (out.long_sma) lp::store<W>(out.long_sma + j, mean_l);
            if (out.short_stddev) lp::store<W>(out.short_stddev + j, sd_s);
            if (out.long_stddev) lp::store<W>(out.long_stddev + j, sd_l);
        }
        // Each average depends on the previous one, so this part stays sequential even when W is
        // above 1.
        for (std::size_t u = 0; u < W; ++u) {
            v = follow(v, x[t + u], k[u]);
            out.vidya[j + u] = v;
        }
    };
    const lp::Pack<V> ms = lp::broadcast<V>(pa.short_multiplier), ml = lp::broadcast<V>(pa.long_multiplier),
                      alpha = lp::broadcast<V>(pa.alpha);
    // x[0] .. x[p - 1] is history that is already summed into st.
    std::size_t t = p;
    // Full packs run while V positions remain, and the rest go one at a time. With p = 5, n = 16
    // and V = 4, the packs start at t = 5 and 9, and t = 13, 14 and 15 go singly.
    for (; t + V <= n; t += V) positions.template operator()<V>(t, ms, ml, alpha);
    for (; t < n; ++t) positions.template operator()<1>(t, pa.short_multiplier, pa.long_multiplier, pa.alpha);
    // The running values are written back so a later cycle continues exactly where this one
    // stopped.
    st.short_state = {s_sum, s_sq};
    st.long_state = {l_sum, l_sq};
    st.prev_vidya = v;
}

// An unrequested output is allocated empty and becomes null here, which run then skips.
double* window(common::Vec& v, std::size_t from) { return v.empty() ? nullptr : v.data() + from; }

}  // namespace

void cycle(const double* x, std::size_t n, const Params& p, State& st, const Windows& out) {
    ensure(p.short_period >= 1 && p.short_period <= p.long_period, "vidya: short period outside 1 .. long period");
    // The instantiation is chosen once per call, so the common case pays no null checks per
    // position.
    if (out.any_optional())
        run<true>(x, n, p, st, out);
    else
        run<false>(x, n, p, st, out);
}

IndicatorState IndicatorState::create(common::Slice real, const State& st, const Params& p) {
    return IndicatorState{st,
                          kernels::lag_window::tail<0>(real, p.long_period),
                          {p.short_period, p.long_period},
                          {p.short_multiplier, p.long_multiplier},
                          p.alpha};
}

json::state_check::Verdict IndicatorState::validate() const {
    // A zero short period is tested first so that it gets its own verdict.
    if (periods.first == 0) return json::state_check::period_below_one(periods.first);
    if (auto v = json::state_check::check_at_most(periods.first, "periods[0]", periods.second, "periods[1]")) return v;
    if (auto v = json::state_check::check_length(real.size(), "real", periods.second)) return v;
    // The stored multipliers must equal the reciprocals of the stored periods, so a restored state
    // gives the same arithmetic as a fresh run.
    if (auto v = json::state_check::check_value(multipliers.first, "multipliers[0]", multiplier_for(periods.first))) return v;
    if (auto v = json::state_check::check_value(multipliers.second, "multipliers[1]", multiplier_for(periods.second)))
        return v;
    // The option's own test: alpha in (0, 1).
    return json::state_check::check_number_in(alpha, "alpha", 0.0, true, 1.0, true);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const Params pa = params();
    // advance hands the callback c, holding the long_period kept values followed by the m new
    // ones, which is the layout cycle expects.
    return kernels::lag_window::advance<0>(real, pa.long_period, inputs[0], [&](const double* c, std::size_t m) {
        // Every window gets one value per new input here, since there is no warm-up, so all five
        // are sized m and written from slot 0.
        common::Outputs outputs = common::allocate_outputs({m}, sel, {m, m, m, m});
        cycle(c, pa.long_period + m, pa, state,
              Windows{outputs[0].data(), window(outputs[1], 0), window(outputs[2], 0), window(outputs[3], 0),
                      window(outputs[4], 0)});
        return outputs;
    });
}

bool Options::valid(std::span<const double> o) {
    // The tests are written so that a NaN compares false and fails each one.
    if (!(o[2] > 0.0 && o[2] < 1.0)) return false;
    if (!(o[0] >= 1.0 && o[1] > o[0])) return false;
    // o[1] > o[0] >= 1 still lets a long period through that becomes less than 2 once converted,
    // so the converted value is tested as well.
    return math::to_period(o[1]) >= 2;
}

Params Options::parse(std::span<const double> o) {
    const std::uint64_t s = math::to_period(o[0]), p = math::to_period(o[1]);
    // The multipliers come from the converted periods, so they match what validate recomputes.
    return Params{multiplier_for(s), multiplier_for(p), s, p, o[2]};
}

common::Outputs allocate(std::size_t n, const Params& p, common::OptionalOutputs sel) {
    const std::size_t s = p.short_period, l = p.long_period;
    // With n = 10, s = 3 and p = 5, this gives vidya 6 (the seed plus inputs 5 .. 9), short
    // outputs 7 (inputs 3 .. 9) and long outputs 5 (inputs 5 .. 9).
    return common::allocate_outputs({n - l + 1}, sel, {n - s, n - l, n - s, n - l});
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const Params& pa = checked.value();
    const common::Slice x = inputs[0];
    const std::size_t n = x.size(), s = pa.short_period, p = pa.long_period;
    common::Outputs out = allocate(n, pa, sel);
    // Outputs 1 and 3 are the short mean and deviation; they are empty when not requested, and the
    // warm-up then skips them.
    State st = State::init_state(s, p, x, std::span<double>(out[0]), std::span<double>(out[1]),
                                 std::span<double>(out[3]), pa.alpha);
    cycle(x.data(), n, pa, st,
          Windows{out[0].data() + 1, window(out[1], p - s), window(out[2], 0), window(out[3], p - s),
                  window(out[4], 0)});
    return std::pair{std::move(out), IndicatorState::create(x, st, pa)};
}

}  // namespace kelvox::indicators::vidya
