#include "indicators/ccfisher/ccfisher.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::ccfisher {

namespace {
inline double c_atan(double x) { return std::atan(x); }

[[gnu::noinline]] void run(const double* x, std::size_t n, hd::Running<double>& h, State& st,
                           const cc::Multipliers& m, const Areas& out, double alpha) {
    for (std::size_t i = 0; i < n; ++i) {
        const double sp = hd::step(h, x[i], c_atan).smooth_period;
        out.put(i, st.fisher_step(tm::trend_step(st.cc, st.pk, x[i], tm::bar_multipliers(alpha, m, sp))));
    }
}
}  // namespace

Areas areas_of(common::Outputs& o, std::size_t from) {
    auto at = [&](std::size_t k) { return o[k].empty() ? nullptr : o[k].data() + from; };
    return {at(0), at(1), at(2), at(3), at(4)};
}

void run_ccfisher(const double* prices, std::size_t n, State& state, const cc::Multipliers& m, const Areas& out,
                  double alpha) {
    if (n == 0) return;
    ensure(!state.validate(), "ccfisher: ring positions outside their slots");
    hd::Running<double> h = state.hd.load();
    run(prices, n, h, state, m, out, alpha);
    state.hd.store(h);
}

State State::init_state(common::Slice prices, const Areas& out, double alpha) {
    ensure(prices.size() > warm_up_length && out.fisher != nullptr && out.signal != nullptr,
           "ccfisher: index out of range: the warm-up needs 56 prices");
    const cc::Multipliers fixed = tm::stored_multipliers(alpha);
    State s;
    // The homodyne fills its windows over bars 0 .. 21 on its own; its
    // period is 0 before bar 21 and 0.396 there (adaptive alpha 0.5).
    s.hd = hd::State::init_state(prices);
    s.cc = cc::State::seed_warmup(prices);
    for (std::size_t i = cc::warm_up_length; i < hd::warm_up_length; ++i) {
        const double sp = i + 1 == hd::warm_up_length ? s.hd.smooth_period : 0.0;
        s.fisher_step(tm::trend_step(s.cc, s.pk, prices[i], tm::bar_multipliers(alpha, fixed, sp)));
    }
    const std::size_t quiet = warm_up_length - hd::warm_up_length;
    std::vector<double> sink(2 * quiet);
    run_ccfisher(prices.data() + hd::warm_up_length, quiet, s, fixed,
                 Areas{sink.data(), sink.data() + quiet, nullptr, nullptr, nullptr}, alpha);
    run_ccfisher(prices.data() + warm_up_length, 1, s, fixed, out, alpha);
    return s;
}

json::state_check::Verdict IndicatorState::validate() const {
    if (auto v = state.validate()) return v;
    if (auto v = json::state_check::check_number_in(alpha, "alpha", 0.0, false, 1.0, true)) return v;
    const cc::Multipliers want = tm::stored_multipliers(alpha);
    static constexpr std::string_view names[] = {"multipliers[0]", "multipliers[1]", "multipliers[2]"};
    for (std::size_t k = 0; k < want.size(); ++k)
        if (auto v = json::state_check::check_value(multipliers[k], names[k], want[k])) return v;
    return std::nullopt;
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    const std::size_t n = x.size();
    common::Outputs o = common::allocate_outputs({n, n}, sel, {n, n, n});
    run_ccfisher(x.data(), n, state, multipliers, areas_of(o, 0), alpha);
    return o;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const double alpha = checked->alpha;
    const common::Slice x = inputs[0];
    const std::size_t k = x.size() - warm_up_length;
    common::Outputs o = common::allocate_outputs({k, k}, sel, {k, k, k});
    IndicatorState st{alpha, checked->multipliers, State::init_state(x, areas_of(o, 0), alpha)};
    run_ccfisher(x.data() + warm_up_length + 1, k - 1, st.state, st.multipliers, areas_of(o, 1), alpha);
    return std::pair{std::move(o), std::move(st)};
}

}  // namespace kelvox::indicators::ccfisher
