// How close the 16-series lane paths come to the memory's limit, and what
// that limit allows against the 16 equivalent single calls.
//
// For each case, over 16 series of N points (default 1e4), rounds alternate:
// - the 16 single calls, their results kept (as a caller keeps them);
// - the 16-series lane call;
// - the floor: a pass over the same arrays with nothing to compute and no
//   dependency chain, one series at a time, reading the case's inputs and
//   writing as many arrays as the call outputs: what moving those arrays
//   costs on this host.
// It prints the single calls' time per point and the medians over the rounds
// of the per-round ratios to the single calls. The single calls are set by
// their chains' latency, a lane call by how fast the caches move its arrays:
// where the floor's ratio is above a target, no lane kernel meets that target
// on this host.
//
//   cmake -S . -B build/bench -DKELVOX_BUILD_BENCHMARKS=ON && cmake --build build/bench
//   build/bench/kelvox_memory_floor [points] [rounds]
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <vector>

#include "indicators/ad/ad_lanes.hpp"
#include "indicators/adosc/adosc_lanes.hpp"
#include "indicators/atr/atr_lanes.hpp"
#include "indicators/dema/dema_lanes.hpp"
#include "indicators/macd/macd_lanes.hpp"
#include "indicators/kama/kama_lanes.hpp"
#include "indicators/natr/natr_lanes.hpp"
#include "indicators/nvi/nvi_lanes.hpp"
#include "indicators/obv/obv_lanes.hpp"
#include "indicators/tema/tema_lanes.hpp"
#include "indicators/vwap/vwap_lanes.hpp"
#include "indicators/wad/wad_lanes.hpp"
#include "indicators/vidya/vidya_lanes.hpp"

namespace {

using namespace kelvox;
constexpr std::size_t W = 16;

// A random walk of n closes with highs and lows around them and volumes, each array
// starting at its own offset within a cache line and a page (as separately
// allocated NumPy arrays do).
struct Series {
    std::vector<double> block[4];
    common::Slice high, low, close, volume;
};

std::vector<Series> make_series(std::size_t n) {
    std::vector<Series> all(W);
    std::mt19937_64 rng(7);
    std::normal_distribution<double> step(0.0, 0.01);
    for (std::size_t k = 0; k < W; ++k) {
        Series& s = all[k];
        for (auto& b : s.block) b.assign(n + 17 * k + 1, 0.0);
        double* h = s.block[0].data() + 17 * k;
        double* l = s.block[1].data() + 17 * k;
        double* c = s.block[2].data() + 17 * k;
        double* v = s.block[3].data() + 17 * k;
        double x = 100.0;
        for (std::size_t i = 0; i < n; ++i) {
            x *= std::exp(step(rng));
            c[i] = x;
            h[i] = x * (1.0 + std::abs(step(rng)));
            l[i] = x * (1.0 - std::abs(step(rng)));
            v[i] = 1e5 * (1.0 + std::abs(step(rng)) * 50.0);
        }
        s.high = {h, n};
        s.low = {l, n};
        s.close = {c, n};
        s.volume = {v, n};
    }
    return all;
}

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One pass with no chain, one series at a time: output j at each position
// is the sum of the inputs there plus j.
template <std::size_t I, std::size_t O>
void floor_pass(const std::array<common::Inputs<I>, W>& assets, std::vector<std::vector<double>>& outs) {
    for (std::size_t k = 0; k < W; ++k) {
        const common::Inputs<I>& in = assets[k];
        const std::size_t n = in[0].size();
        double* o[O];
        for (std::size_t j = 0; j < O; ++j) o[j] = outs[k * O + j].data();
        for (std::size_t i = 0; i < n; ++i) {
            double s = 0.0;
            for (std::size_t a = 0; a < I; ++a) s += in[a][i];
            for (std::size_t j = 0; j < O; ++j) o[j][i] = s + static_cast<double>(j);
        }
    }
}

// An indicator's single-series entry point and its 16-series one.
template <class Single, class Lanes>
struct Entries {
    Single single;
    Lanes lanes;
};

// A case: both entry points called with the same options and a selection of
// O outputs in all.
template <std::size_t I, std::size_t O, class Single, class Lanes>
void run_case(const char* name, const std::array<common::Inputs<I>, W>& assets, Entries<Single, Lanes> e,
              std::span<const double> opt, common::OptionalOutputs sel, int rounds) {
    const std::size_t n = assets[0][0].size();
    std::vector<std::vector<double>> floor_out(W * O, std::vector<double>(n));
    std::vector<double> t_single, r_lanes, r_floor;
    for (int r = 0; r < rounds; ++r) {
        const double t0 = now();
        {
            std::vector<decltype(e.single(assets[0], opt, sel))> kept;
            kept.reserve(W);
            for (const auto& in : assets) kept.push_back(e.single(in, opt, sel));
        }
        const double t1 = now();
        {
            auto res = e.lanes(assets, opt, sel);
        }
        const double t2 = now();
        floor_pass<I, O>(assets, floor_out);
        const double t3 = now();
        t_single.push_back((t1 - t0) / static_cast<double>(n * W) * 1e9);
        r_lanes.push_back((t2 - t1) / (t1 - t0));
        r_floor.push_back((t3 - t2) / (t1 - t0));
    }
    std::printf("%-18s %6zu %12.2f %8.2f %8.2f\n", name, I + O, median(t_single), median(r_lanes), median(r_floor));
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 201;
    if (n < 1000 || rounds < 1) {
        std::fprintf(stderr, "usage: kelvox_memory_floor [points >= 1000] [rounds >= 1]\n");
        return 2;
    }
    const std::vector<Series> series = make_series(n);
    std::array<common::Inputs<3>, W> hlc;
    std::array<common::Inputs<1>, W> c;
    std::array<common::Inputs<4>, W> hlcv;
    std::array<common::Inputs<2>, W> cv;
    for (std::size_t k = 0; k < W; ++k) {
        hlc[k] = {series[k].high, series[k].low, series[k].close};
        c[k] = {series[k].close};
        hlcv[k] = {series[k].high, series[k].low, series[k].close, series[k].volume};
        cv[k] = {series[k].close, series[k].volume};
    }
    static const double adosc_periods[] = {3.0, 10.0};
    const double period = 14.0;
    const std::span<const double> opt{&period, 1};
    static const bool one[] = {true}, two[] = {true, true}, first[] = {true, false}, four[] = {true, true, true, true};
    const common::OptionalOutputs none{}, sel1{one}, sel2{two}, sel10{first}, sel4{four};
    const double kama_period = 10.0;
    const std::span<const double> kama_opt{&kama_period, 1};
    static const double vidya_options[] = {5.0, 20.0, 0.2};
    const std::span<const double> vidya_opt{vidya_options};

    std::printf("16 series of %zu points, %d rounds; medians of per-round ratios to the 16 single calls\n", n, rounds);
    std::printf("%-18s %6s %12s %8s %8s\n", "case", "arrays", "single ns", "lanes", "floor");
    namespace ind = indicators;
    const Entries dema{ind::dema::indicator, ind::by_asset::dema::indicator_by_assets<W>};
    const Entries tema{ind::tema::indicator, ind::by_asset::tema::indicator_by_assets<W>};
    const Entries atr{ind::atr::indicator, ind::by_asset::atr::indicator_by_assets<W>};
    const Entries natr{ind::natr::indicator, ind::by_asset::natr::indicator_by_assets<W>};
    const Entries kama{ind::kama::indicator, ind::by_asset::kama::indicator_by_assets<W>};
    const Entries vidya{ind::vidya::indicator, ind::by_asset::vidya::indicator_by_assets<W>};
    run_case<1, 1>("dema[14]", c, dema, opt, none, rounds);
    run_case<1, 2>("dema[14] +ema", c, dema, opt, sel1, rounds);
    run_case<1, 1>("tema[14]", c, tema, opt, none, rounds);
    run_case<1, 3>("tema[14] +both", c, tema, opt, sel2, rounds);
    run_case<3, 1>("atr[14]", hlc, atr, opt, none, rounds);
    run_case<3, 2>("atr[14] +tr", hlc, atr, opt, sel1, rounds);
    run_case<3, 1>("natr[14]", hlc, natr, opt, none, rounds);
    run_case<3, 2>("natr[14] +atr", hlc, natr, opt, sel10, rounds);
    run_case<3, 3>("natr[14] +atr +tr", hlc, natr, opt, sel2, rounds);
    const double macd_periods[] = {12.0, 26.0, 9.0};
    const Entries macd{ind::macd::indicator, ind::by_asset::macd::indicator_by_assets<W>};
    run_case<1, 3>("macd[12,26,9]", c, macd, macd_periods, none, rounds);
    run_case<1, 5>("macd[12,26,9] +both", c, macd, macd_periods, sel2, rounds);
    // The volume lines: no options (ADOSC: 3, 10).
    const std::span<const double> no_opt{};
    const Entries ad{ind::ad::indicator, ind::by_asset::ad::indicator_by_assets<W>};
    const Entries adosc{ind::adosc::indicator, ind::by_asset::adosc::indicator_by_assets<W>};
    const Entries obv{ind::obv::indicator, ind::by_asset::obv::indicator_by_assets<W>};
    const Entries wad{ind::wad::indicator, ind::by_asset::wad::indicator_by_assets<W>};
    const Entries nvi{ind::nvi::indicator, ind::by_asset::nvi::indicator_by_assets<W>};
    const Entries vwap{ind::vwap::indicator, ind::by_asset::vwap::indicator_by_assets<W>};
    run_case<4, 1>("ad", hlcv, ad, no_opt, none, rounds);
    run_case<4, 1>("adosc[3,10]", hlcv, adosc, std::span<const double>(adosc_periods), none, rounds);
    run_case<2, 1>("obv", cv, obv, no_opt, none, rounds);
    run_case<3, 1>("wad", hlc, wad, no_opt, none, rounds);
    run_case<2, 1>("nvi", cv, nvi, no_opt, none, rounds);
    run_case<4, 1>("vwap", hlcv, vwap, no_opt, none, rounds);
    run_case<1, 1>("kama[10]", c, kama, kama_opt, none, rounds);
    run_case<1, 2>("kama[10] +ef", c, kama, kama_opt, sel1, rounds);
    run_case<1, 1>("vidya[5,20,.2]", c, vidya, vidya_opt, none, rounds);
    run_case<1, 5>("vidya[5,20,.2] +all", c, vidya, vidya_opt, sel4, rounds);
}
