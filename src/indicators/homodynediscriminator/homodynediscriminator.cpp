#include "indicators/homodynediscriminator/homodynediscriminator.hpp"

#include <cmath>

#include "core/internal_error.hpp"

namespace kelvox::indicators::homodynediscriminator {

namespace {
inline double c_atan(double x) { return std::atan(x); }

template <std::size_t N>
void load_ring(AgeRing<double, N>& to, const Ring<double, N>& from) {
    for (std::size_t s = 0; s < N; ++s) to.set_slot(s, from.vals[s]);
    to.pos = static_cast<std::size_t>(from.index);
}
template <std::size_t N>
void store_ring(Ring<double, N>& to, const AgeRing<double, N>& from) {
    for (std::size_t s = 0; s < N; ++s) to.vals[s] = from.vals[s];
    to.index = from.pos;
}
}  // namespace

json::state_check::Verdict State::validate() const {
    if (auto v = price_buf.validate()) return v;
    if (auto v = smooth_buf.validate()) return v;
    if (auto v = detrender_buf.validate()) return v;
    return iq1_buf.validate();
}

Running<double> State::load() const {
    ensure(!validate(), "homodynediscriminator: ring positions outside their slots");
    Running<double> r;
    load_ring(r.price, price_buf);
    load_ring(r.smooth, smooth_buf);
    load_ring(r.detrender, detrender_buf);
    for (std::size_t s = 0; s < 7; ++s) {
        r.i1.set_slot(s, iq1_buf.vals[s][0]);
        r.q1.set_slot(s, iq1_buf.vals[s][1]);
    }
    r.i1.pos = r.q1.pos = static_cast<std::size_t>(iq1_buf.index);
    r.i2_prev = i2_prev;
    r.q2_prev = q2_prev;
    r.re_prev = re_prev;
    r.im_prev = im_prev;
    r.period = period;
    r.smooth_period = smooth_period;
    return r;
}

void State::store(const Running<double>& r) {
    store_ring(price_buf, r.price);
    store_ring(smooth_buf, r.smooth);
    store_ring(detrender_buf, r.detrender);
    for (std::size_t s = 0; s < 7; ++s) iq1_buf.vals[s] = math::LaneVector<2>(r.i1.vals[s], r.q1.vals[s]);
    iq1_buf.index = r.i1.pos;
    i2_prev = r.i2_prev;
    q2_prev = r.q2_prev;
    re_prev = r.re_prev;
    im_prev = r.im_prev;
    period = r.period;
    smooth_period = r.smooth_period;
}

State State::init_state(common::Slice values) {
    ensure(values.size() >= warm_up_length, "homodynediscriminator: index out of range: the warm-up needs 22 values");
    // The windows fill one after the other: the price from value 0, the
    // smoothed price from value 3, the detrender from 9, the components
    // from 15; the full step first runs on value 21. The gain is 0.54
    // throughout, the period still 0.
    Running<double> r;
    const double g = 0.54;
    for (std::size_t i = 0; i < warm_up_length; ++i) {
        r.price.push(values[i]);
        if (i < 3) continue;
        r.smooth.push(smoothed_price(r.price));
        if (i < 9) continue;
        if (i < 15) {
            r.detrender.push(g * fir(r.smooth));
            continue;
        }
        const auto [i1, q1] = components(r, g);
        if (i == warm_up_length - 1) finish(r, g, i1, q1, c_atan);
    }
    State s;
    s.store(r);
    s.price_buf.count = 4;
    s.smooth_buf.count = s.detrender_buf.count = s.iq1_buf.count = 7;
    return s;
}

namespace {
// A leaf loop over the running values in step form.
[[gnu::noinline]] void run(const double* values, std::size_t n, Running<double>& r, double* out) {
    for (std::size_t i = 0; i < n; ++i) out[i] = step(r, values[i], c_atan).smooth_period;
}
}  // namespace

void cycle(const double* values, std::size_t n, State& state, double* out) {
    if (n == 0) return;
    Running<double> r = state.load();
    run(values, n, r, out);
    state.store(r);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    common::Outputs outputs = common::allocate_outputs({x.size()});
    cycle(x.data(), x.size(), state, outputs[0].data());
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    if (auto checked = options::check<Options>(inputs, options); !checked) return checked.error();
    const common::Slice x = inputs[0];
    common::Outputs outputs = common::allocate_outputs({x.size() - warm_up_length});
    IndicatorState st{State::init_state(x)};
    cycle(x.data() + warm_up_length, x.size() - warm_up_length, st.state, outputs[0].data());
    return std::pair{std::move(outputs), std::move(st)};
}

}  // namespace kelvox::indicators::homodynediscriminator
