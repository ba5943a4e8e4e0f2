#include "indicators/md/md.hpp"

#include "core/internal_error.hpp"
#include "kernels/packs.hpp"

// The 4- and 8-wide packs of the deviation pass go only to inline functions
// of this library, so the calling convention of wide vectors on targets
// without the registers for them does not matter. (The compiler reports it at
// the end of the translation unit, so the note stays off to the end.)
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kelvox::indicators::md {

namespace kernel {

namespace lp = kernels::lane_packs;

// Deviation sum of w[0 .. p - 1] around `mean`: partial sum j of N (lane j
// of a pack) accumulates |w[j + cN] - mean| over the full chunks c in order,
// the partial sums are added left to right, then the leftovers one at a
// time.
template <std::size_t N>
inline double deviation_sum(const double* w, std::size_t p, double mean) {
    if constexpr (N == 1) {
        double dev = 0.0;
        for (std::size_t k = 0; k < p; ++k) dev = dev + lp::abs(w[k] - mean);
        return dev;
    } else {
        const std::size_t chunks = p / N;
        const lp::Pack<N> mv = lp::broadcast<N>(mean);
        lp::Pack<N> acc = lp::broadcast<N>(0.0);
        for (std::size_t c = 0; c < chunks; ++c) acc = acc + lp::abs(lp::load<N>(w + c * N) - mv);
        double dev = acc[0];
        for (std::size_t j = 1; j < N; ++j) dev = dev + acc[j];
        for (std::size_t k = chunks * N; k < p; ++k) dev = dev + lp::abs(w[k] - mean);
        return dev;
    }
}

// deviation_sum of G consecutive windows (window g is w[g .. g + p - 1],
// its mean mean[g]) side by side: each window keeps its own chain in
// deviation_sum's order, so the bits are the same, and the G chains overlap
// (one window alone waits on its additions).
template <std::size_t N, std::size_t G>
inline void deviation_sums(const double* w, std::size_t p, const double* mean, double* dev) {
    if constexpr (N == 1) {
        for (std::size_t g = 0; g < G; ++g) dev[g] = 0.0;
        for (std::size_t k = 0; k < p; ++k)
            for (std::size_t g = 0; g < G; ++g) dev[g] = dev[g] + lp::abs(w[g + k] - mean[g]);
    } else {
        const std::size_t chunks = p / N;
        lp::Pack<N> mv[G], acc[G];
        for (std::size_t g = 0; g < G; ++g) {
            mv[g] = lp::broadcast<N>(mean[g]);
            acc[g] = lp::broadcast<N>(0.0);
        }
        for (std::size_t c = 0; c < chunks; ++c)
            for (std::size_t g = 0; g < G; ++g) acc[g] = acc[g] + lp::abs(lp::load<N>(w + g + c * N) - mv[g]);
        for (std::size_t g = 0; g < G; ++g) {
            double d = acc[g][0];
            for (std::size_t j = 1; j < N; ++j) d = d + acc[g][j];
            for (std::size_t k = chunks * N; k < p; ++k) d = d + lp::abs(w[g + k] - mean[g]);
            dev[g] = d;
        }
    }
}

// Windows side by side: six with four partial sums each, three with eight,
// four with one (enough chains to keep the adders busy).
template <std::size_t N>
inline constexpr std::size_t windows_at_once = N == 8 ? 3 : N == 4 ? 6 : 4;

template <std::size_t N, bool WithSma>
[[gnu::noinline]] double walk(const double* x, std::size_t n, std::size_t p, double* md, double* sma, double sum,
                              double m) {
    constexpr std::size_t G = windows_at_once<N>;
    std::size_t t = p;
    for (; t + G <= n; t += G) {
        double mean[G], dev[G];
        // The running sum is the add's first operand (its NaN wins a tie).
        for (std::size_t g = 0; g < G; ++g) {
            sum = lp::add_first(sum, x[t + g] - x[t + g - p]);
            mean[g] = m * sum;
        }
        deviation_sums<N, G>(x + (t - p + 1), p, mean, dev);
        for (std::size_t g = 0; g < G; ++g) {
            md[t + g - p] = m * dev[g];
            if constexpr (WithSma) sma[t + g - p] = mean[g];
        }
    }
    for (; t < n; ++t) {
        sum = lp::add_first(sum, x[t] - x[t - p]);
        const double mean = m * sum;
        const double dev = deviation_sum<N>(x + (t - p + 1), p, mean);
        md[t - p] = m * dev;
        if constexpr (WithSma) sma[t - p] = mean;
    }
    return sum;
}

}  // namespace kernel

template <std::size_t N>
double cycle_md(std::span<const double> series, std::uint64_t period, std::span<double> md, std::span<double> sma,
                double sum, double multiplier) {
    const std::size_t n = series.size();
    if (n <= period) return sum;
    ensure(md.size() >= n - period && (sma.empty() || sma.size() >= n - period), "md: output shorter than the run");
    if (sma.empty()) return kernel::walk<N, false>(series.data(), n, period, md.data(), nullptr, sum, multiplier);
    return kernel::walk<N, true>(series.data(), n, period, md.data(), sma.data(), sum, multiplier);
}

template double cycle_md<1>(std::span<const double>, std::uint64_t, std::span<double>, std::span<double>, double,
                            double);
template double cycle_md<4>(std::span<const double>, std::uint64_t, std::span<double>, std::span<double>, double,
                            double);
template double cycle_md<8>(std::span<const double>, std::uint64_t, std::span<double>, std::span<double>, double,
                            double);

double run_cycle(std::span<const double> series, std::uint64_t period, std::span<double> md, std::span<double> sma,
                 double sum, double multiplier) {
    switch (lane_width(period)) {
        case 1: return cycle_md<1>(series, period, md, sma, sum, multiplier);
        case 4: return cycle_md<4>(series, period, md, sma, sum, multiplier);
        default: return cycle_md<8>(series, period, md, sma, sum, multiplier);
    }
}

Result<common::Outputs> Module::batch(IndicatorState& s, const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    if (s.period == 0 || s.real.size() != s.period) return IndicatorError::InvalidIndicatorState;

    const std::size_t k = x.size();
    common::Outputs outputs = common::allocate_outputs({k}, sel, {k});
    const std::size_t joined = s.real.size() + k;
    s.sum = s.real.slide(x, [&](const double* c) {
        return run_cycle({c, joined}, s.period, outputs[0], outputs[1], s.sum, s.multiplier);
    });
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;
    const common::Slice x = inputs[0];

    const std::size_t n = x.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < p; ++i) sum = sum + x[i];
    const double m = multiplier_for(p);
    common::Outputs outputs = common::allocate_outputs({n - p}, sel, {n - p});
    sum = run_cycle(x, p, outputs[0], outputs[1], sum, m);
    return std::pair{std::move(outputs), IndicatorState::create(x, p, sum, m)};
}

}  // namespace kelvox::indicators::md
