#include "indicators/pivotpoint/pivotpoint.hpp"

#include <limits>

#include "core/internal_error.hpp"

namespace kelvox::indicators::pivotpoint {

namespace {

// The longest window the continuation scans whole on every call.
constexpr std::uint64_t scanned_up_to = 32;

// The seven levels from the window's highest high, lowest low and the last close.
common::Outputs levels(double hh, double ll, double c) {
    const double pp = (c + (hh + ll)) / 3.0;
    const double range = hh - ll;
    const double s1 = (pp + pp) - hh;
    const double r1 = (pp + pp) - ll;
    const double s2 = pp - range;
    const double r2 = range + pp;
    const double s3 = s1 - range;
    const double r3 = range + r1;

    common::Outputs outputs;
    outputs.push_back(common::Vec{s3, s2, s1, pp, r1, r2, r3});
    return outputs;
}

}  // namespace

common::Outputs process(common::Slice high, common::Slice low, common::Slice close, std::uint64_t period) {
    ensure(period >= 1 && period <= high.size() && low.size() >= high.size() && !close.empty(),
           "pivotpoint: window shorter than the period");
    const std::size_t start = high.size() - period;
    double hh = -std::numeric_limits<double>::infinity();
    double ll = std::numeric_limits<double>::infinity();
    for (std::size_t i = start; i < high.size(); ++i) {
        // Comparisons with NaN are false, so a NaN leaves the extreme as it was.
        if (high[i] > hh) hh = high[i];
        if (low[i] < ll) ll = low[i];
    }
    return levels(hh, ll, close[close.size() - 1]);
}

json::state_check::Verdict IndicatorState::validate() const {
    if (period == 0) return json::state_check::period_below_one(period);
    const std::uint64_t kept = period - 1;
    if (auto v = json::state_check::check_length(high.size(), "high", kept)) return v;
    if (auto v = json::state_check::check_length(low.size(), "low", kept)) return v;
    return json::state_check::check_length(close.size(), "close", kept);
}

namespace pivot_buffers {
// The last `count` values of `x`.
inline std::vector<double> tail(common::Slice x, std::uint64_t count) {
    return std::vector<double>(x.end() - static_cast<std::ptrdiff_t>(count), x.end());
}
}  // namespace pivot_buffers

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs) {
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    const std::uint64_t kept = period - 1;
    if (period == 0 || high.size() != kept || low.size() != kept || close.size() != kept)
        return IndicatorError::InvalidIndicatorState;

    // A short window is scanned whole: that costs less than following it.
    if (period <= scanned_up_to) {
        const std::size_t joined = static_cast<std::size_t>(kept) + inputs[0].size();
        return high.slide(inputs[0], [&](const double* h) {
            return low.slide(inputs[1], [&](const double* l) {
                return close.slide(inputs[2], [&](const double* c) {
                    return process({h, joined}, {l, joined}, {c, joined}, period);
                });
            });
        });
    }
    // Longer ones take the window's extremes from its candidates, which take
    // the new bars one by one: the cost of the new bars whatever the period.
    // They keep the scan's rules: the oldest of equal values, NaN passed
    // over, and an infinity of the other sign where the window holds no
    // other value.
    if (!highest.built() || !lowest.built()) {
        highest.rebuild(high.values(), period);
        lowest.rebuild(low.values(), period);
    }
    const common::Slice nh = inputs[0], nl = inputs[1];
    const double c = inputs[2][inputs[2].size() - 1];
    double hh = 0.0, ll = 0.0;
    highest.following([&] {
        lowest.following([&] {
            high.slide(nh, [&](const double*) {
                low.slide(nl, [&](const double*) {
                    close.slide(inputs[2], [&](const double*) {
                        for (std::size_t i = 0; i < nh.size(); ++i) {
                            highest.push(nh[i]);
                            lowest.push(nl[i]);
                        }
                        const auto top = highest.extreme();
                        const auto bottom = lowest.extreme();
                        hh = top ? top->value : -std::numeric_limits<double>::infinity();
                        ll = bottom ? bottom->value : std::numeric_limits<double>::infinity();
                    });
                });
            });
        });
    });
    return levels(hh, ll, c);
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;

    common::Outputs outputs = process(inputs[0], inputs[1], inputs[2], p);
    IndicatorState state;
    state.high = pivot_buffers::tail(inputs[0], p - 1);
    state.low = pivot_buffers::tail(inputs[1], p - 1);
    state.close = pivot_buffers::tail(inputs[2], p - 1);
    state.period = p;
    return std::pair{std::move(outputs), std::move(state)};
}

}  // namespace kelvox::indicators::pivotpoint
