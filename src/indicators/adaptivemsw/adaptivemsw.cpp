/*
 * Implements the adaptive sine wave's per-bar math and its two entry points. twiddles builds the
 * cosine and sine tables once. transform takes the table row for the bar's period and forms a
 * one-bin Fourier sum over the newest prices, then turns the bin's phase into the sine and the
 * lead sine. init_state warms the homodyne state, fills the price window and steps one value;
 * after that, cycle hands every further bar to the cycle-lane runner through Shape. indicator runs
 * both on a fresh series, and batch_indicator continues a saved state.
 */
#include "indicators/adaptivemsw/adaptivemsw.hpp"

#include <algorithm>
#include <cmath>

#include "core/internal_error.hpp"
#include "kernels/cycle_lanes.hpp"
#include "kernels/sine_phase.hpp"

namespace kelvox::indicators::adaptivemsw {

namespace {

// The C library's sin and cos, called through pointers the compiler cannot
// see through: with constant loop bounds it would otherwise evaluate the
// tables itself, correctly rounded, and a few entries would differ from the
// library's in the last bit.
double (*volatile const library_sin)(double) = ::sin;
double (*volatile const library_cos)(double) = ::cos;

}  // namespace

const Twiddles& twiddles() {
    // A function-local static: built once, thread-safely, at first use.
    static const Twiddles tables = [] {
        Twiddles t{};
        for (std::size_t n = shortest_transform; n <= window_capacity; ++n) {
            auto& c = t.cos[n - shortest_transform];
            auto& s = t.sin[n - shortest_transform];
            for (std::size_t i = 0; i < n; ++i) {
                // Example for n = 8: entry 0 gets 2 pi times 7/8 and entry 7 gets 0, so the newest
                // price, last in the window, meets angle 0.
                const double angle = (6.283185307179586 * static_cast<double>(n - 1 - i)) / static_cast<double>(n);
                c[i] = library_cos(angle);
                s[i] = library_sin(angle);
            }
        }
        return t;
    }();
    return tables;
}

Bar transform(const double* view, std::size_t count, double sp) {
    ensure(count >= shortest_transform && count <= window_capacity, "adaptivemsw: price window outside 6 .. 50");
    const std::uint64_t t = math::to_period(sp + 0.5);
    // n is t clamped to at least 6 and at most the prices stored: t 3 gives 6, and t 40 with count
    // 30 gives 30.
    const std::size_t n = t < shortest_transform ? shortest_transform : static_cast<std::size_t>(std::min<std::uint64_t>(t, count));
    const Twiddles& tw = twiddles();
    const double* c = tw.cos[n - shortest_transform].data();
    const double* s = tw.sin[n - shortest_transform].data();
    // p starts at the n newest prices, so p[k] pairs with row entry k.
    const double* p = view + (count - n);
    double re = 0.0, im = 0.0;
    std::size_t k = 0;
    // The sums split into eight independent partial sums over whole blocks, which are then added
    // in index order. This fixed order fixes the result bits, so any other split changes the last
    // bits. With n = 20, the blocks cover 0 to 15 and the tail covers 16 to 19.
    if (n >= 8) {
        double ar[8] = {}, ai[8] = {};
        for (; k + 8 <= n; k += 8)
            for (std::size_t j = 0; j < 8; ++j) {
                ar[j] = std::fma(p[k + j], c[k + j], ar[j]);
                ai[j] = std::fma(p[k + j], s[k + j], ai[j]);
            }
        re = ar[0];
        im = ai[0];
        for (std::size_t j = 1; j < 8; ++j) {
            re = re + ar[j];
            im = im + ai[j];
        }
    }
    // When n is below 8, this loop alone runs from k = 0 with re and im at 0.
    for (; k < n; ++k) {
        re = std::fma(c[k], p[k], re);
        im = std::fma(s[k], p[k], im);
    }
    double sine, cosine;
    ::sincos(kernels::sine_phase::phase_of(re, im, [](double z) { return std::atan(z); }), &sine, &cosine);
    // The lead is sine times the weight plus cosine times the weight, with the first product fused
    // into the add.
    return {sine, std::fma(sine, kernels::sine_phase::lead_weight, cosine * kernels::sine_phase::lead_weight)};
}

json::state_check::Verdict State::validate() const {
    if (auto v = hd.validate()) return v;
    if (auto v = price_buf.validate()) return v;
    // The next push must leave at least six values to transform.
    return json::state_check::check_at_least(price_buf.count, "count", shortest_transform - 1);
}

void cycle(const double* values, std::size_t n, State& state, double* sine, double* lead, double* dc_period) {
    // A state that fails validation is an internal error only when there are bars to process; n 0
    // skips the check.
    ensure(n == 0 || !state.validate(), "adaptivemsw: state outside its slots");
    kernels::cycle_lanes::run<Shape>(values, 0, n, state, {}, {sine, lead, dc_period});
}

State State::init_state(common::Slice values, double* sine, double* lead, double* dc_period) {
    ensure(values.size() > hd::warm_up_length && sine != nullptr && lead != nullptr,
           "adaptivemsw: index out of range: the warm-up needs 23 values");
    State s;
    s.hd = hd::State::init_state(values);
    // Only the warm-up values are pushed here; the value at warm_up_length is pushed by cycle's
    // own step, which also writes output 0.
    for (std::size_t i = 0; i < hd::warm_up_length; ++i) s.price_buf.push(values[i]);
    cycle(values.data() + hd::warm_up_length, 1, s, sine, lead, dc_period);
    return s;
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    // Refused before the state is touched, so the saved state stays as it was.
    if (x.empty()) return IndicatorError::NotEnoughData;
    const std::size_t n = x.size();
    common::Outputs o = common::allocate_outputs({n, n}, sel, {n});
    cycle(x.data(), n, state, o[0].data(), o[1].data(), o[2].empty() ? nullptr : o[2].data());
    return o;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    if (auto checked = options::check<Options>(inputs, options); !checked) return checked.error();
    const common::Slice x = inputs[0];
    // options::check has already refused a series without the warm-up plus one value, so m is at
    // least 1.
    const std::size_t m = x.size() - hd::warm_up_length;
    common::Outputs o = common::allocate_outputs({m, m}, sel, {m});
    double* dc = o[2].empty() ? nullptr : o[2].data();
    IndicatorState st{State::init_state(x, o[0].data(), o[1].data(), dc)};
    // init_state has written output 0, so the rest start at input warm_up_length + 1 and output 1.
    cycle(x.data() + hd::warm_up_length + 1, m - 1, st.state, o[0].data() + 1, o[1].data() + 1, dc ? dc + 1 : nullptr);
    return std::pair{std::move(o), std::move(st)};
}

}  // namespace kelvox::indicators::adaptivemsw
