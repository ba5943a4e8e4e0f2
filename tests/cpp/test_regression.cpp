// The linear-regression kernels: the lane step of LINREG, TSF and FOSC gives
// lane for lane, at every lane count, pack width and step count around the
// block size, the values of the fused lane step run on one lane in plain
// doubles (so a lane's bits never depend on its batch); and the
// single-series loops give the worked examples.
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "check.hpp"
#include "lane_cases.hpp"
#include "indicators/fosc/fosc.hpp"
#include "indicators/fosc/fosc_lanes.hpp"
#include "indicators/linreg/linreg.hpp"
#include "indicators/linreg/linreg_lanes.hpp"
#include "kernels/chains.hpp"

using namespace kelvox;
using namespace kelvox::indicators;
namespace lp = kelvox::kernels::lane_packs;

namespace regression_test {

using namespace lane_cases;

// The lane step on one lane, in plain doubles, with the lane paths' fused operations.
struct Reference {
    std::vector<double> tsf, line, slope, intercept, fosc;
    linreg::State st;
    double forecast;
};
Reference lane_reference(const std::vector<double>& w, std::uint64_t p, std::size_t steps, linreg::State st,
                         double forecast) {
    Reference r;
    const double n = double(p);
    for (std::size_t j = 0; j < steps; ++j) {
        const double x = w[p + j], o = w[j + 1];
        r.fosc.push_back(((x - forecast) * 100.0) / x);
        const double s_y = st.sum_y + x;
        const double s_xy = std::fma(x, n, st.sum_xy);
        const double t = n * s_xy;
        const double b = st.per * std::fma(-st.sum_x, s_y, t);
        const double a = std::fma(-b, st.sum_x, s_y) / n;
        forecast = std::fma(b, n + 1.0, a);
        r.tsf.push_back(forecast);
        r.line.push_back(std::fma(b, n, a));
        r.slope.push_back(b);
        r.intercept.push_back(a);
        st.sum_xy = s_xy - s_y;
        st.sum_y = s_y - o;
    }
    r.st = st;
    r.forecast = forecast;
    return r;
}

// Lane k: its own period and series; its window from input 0 (never read).
template <std::size_t W, std::size_t V, linreg::Main M, bool Optional>
void fit_lanes(std::size_t steps) {
    std::vector<std::vector<double>> x(W), main(W, std::vector<double>(steps)), line(W, std::vector<double>(steps)),
        slope(W, std::vector<double>(steps)), icpt(W, std::vector<double>(steps));
    linreg::State st[W], start[W];
    linreg::FitKernel<W, M, Optional> k;
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        x[j] = lane_series(j, p, steps);
        start[j] = st[j] = linreg::State::seed(x[j].data() + 1, p);
        k.slide_over(j, x[j].data() + 1, p - 1);
        k.main[j] = main[j].data();
        // Lanes differ in which optional outputs they write.
        k.line[j] = j % 2 ? line[j].data() : nullptr;
        k.slope[j] = j % 3 ? slope[j].data() : nullptr;
        k.intercept[j] = j % 4 != 1 ? icpt[j].data() : nullptr;
        k.bind(j, &st[j], p);
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        const Reference r = lane_reference(x[j], p, steps, start[j], 0.0);
        CHECK(same(main[j], M == linreg::Main::Linreg ? r.line : r.tsf));
        if (Optional) {
            if (M == linreg::Main::Tsf && j % 2) CHECK(same(line[j], r.line));
            if (j % 3) CHECK(same(slope[j], r.slope));
            if (j % 4 != 1) CHECK(same(icpt[j], r.intercept));
        }
        CHECK(alike(st[j].sum_y, r.st.sum_y));
        CHECK(alike(st[j].sum_xy, r.st.sum_xy));
        CHECK(check::same_bits(st[j].sum_x, start[j].sum_x) && check::same_bits(st[j].per, start[j].per));
    }
}

template <std::size_t W, std::size_t V, bool Optional>
void fosc_lanes(std::size_t steps) {
    std::vector<std::vector<double>> x(W), f(W, std::vector<double>(steps));
    std::vector<std::vector<double>> opt[4];
    for (auto& o : opt) o.assign(W, std::vector<double>(steps));
    fosc::State st[W], start[W];
    fosc::FoscKernel<W, Optional> k;
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        x[j] = lane_series(j, p, steps);
        start[j] = st[j] = fosc::State{linreg::State::seed(x[j].data() + 1, p), 1.5 * double(j) - 2.0};
        k.slide_over(j, x[j].data() + 1, p - 1);
        k.fosc[j] = f[j].data();
        double** to[4] = {k.tsf, k.line, k.slope, k.intercept};
        for (std::size_t o = 0; o < 4; ++o) to[o][j] = (j + o) % 3 ? opt[o][j].data() : nullptr;
        k.bind(j, &st[j], p);
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        const Reference r = lane_reference(x[j], p, steps, start[j].linreg_state, start[j].tsf);
        CHECK(same(f[j], r.fosc));
        const std::vector<double>* want[4] = {&r.tsf, &r.line, &r.slope, &r.intercept};
        if (Optional)
            for (std::size_t o = 0; o < 4; ++o)
                if ((j + o) % 3) CHECK(same(opt[o][j], *want[o]));
        CHECK(alike(st[j].linreg_state.sum_y, r.st.sum_y));
        CHECK(alike(st[j].linreg_state.sum_xy, r.st.sum_xy));
        CHECK(alike(st[j].tsf, steps ? r.forecast : start[j].tsf));
    }
}

template <std::size_t W, std::size_t V>
void every_kernel(std::size_t steps) {
    fit_lanes<W, V, linreg::Main::Linreg, false>(steps);
    fit_lanes<W, V, linreg::Main::Linreg, true>(steps);
    fit_lanes<W, V, linreg::Main::Tsf, false>(steps);
    fit_lanes<W, V, linreg::Main::Tsf, true>(steps);
    fosc_lanes<W, V, false>(steps);
    fosc_lanes<W, V, true>(steps);
}

}  // namespace regression_test

using namespace regression_test;

TEST(regression_lane_kernels_equal_the_lane_step_at_every_width) {
    lane_cases::every_width({0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 130},
                            []<std::size_t W, std::size_t V>(std::size_t steps) { every_kernel<W, V>(steps); });
}

TEST(regression_single_series_worked_examples) {
    // 1..5, period 3: line 4 and 5, slope 1, intercept 1 and 2, forecast 5 and 6.
    const double x[] = {1, 2, 3, 4, 5};
    double tsf[2], line[2], slope[2], icpt[2];
    linreg::State st = linreg::State::seed(x + 1, 3);
    CHECK_EQ(st.sum_x, 6.0);
    CHECK_EQ(st.sum_y, 5.0);
    CHECK_EQ(st.sum_xy, 8.0);
    CHECK_EQ(st.per, 1.0 / 6.0);
    st = linreg::cycle(x + 1, 2, 3, st, linreg::Sinks{tsf, line, slope, icpt});
    CHECK(tsf[0] == 5.0 && tsf[1] == 6.0 && line[0] == 4.0 && line[1] == 5.0);
    CHECK(slope[0] == 1.0 && slope[1] == 1.0 && icpt[0] == 1.0 && icpt[1] == 2.0);
    CHECK(st.sum_y == 9.0 && st.sum_xy == 14.0);

    // Period 1: per = +inf and every fit NaN; finite sums stay 0.
    const linreg::State one = linreg::State::seed(x + 1, 1);
    CHECK(one.sum_x == 1.0 && std::isinf(one.per));
    double nan_tsf[4];
    const linreg::State after = linreg::cycle(x + 1, 4, 1, one, linreg::Sinks{nan_tsf, nullptr, nullptr, nullptr});
    CHECK(std::isnan(nan_tsf[0]) && std::isnan(nan_tsf[3]) && after.sum_y == 0.0 && after.sum_xy == 0.0);

    // FOSC's warm-up writes the optional outputs' first slot only where the
    // slice reaches back to input p.
    const double y[] = {1, 2, 3, 4, 6};
    std::vector<double> t(2, -1.0), l(1, -1.0);
    const fosc::State w = fosc::State::init_state(y, 3, t, l, {}, {});
    CHECK(t[0] == 5.0 && t[1] == -1.0 && l[0] == -1.0);
    CHECK(w.tsf == 5.0 && w.linreg_state.sum_y == 7.0 && w.linreg_state.sum_xy == 11.0);
}
