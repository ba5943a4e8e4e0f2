/*
 * Tests the road_train scheduler. A PrimeMover must hold LANES assets before stepping. Their
 * series are aligned to end together at R, the longest length, and each asset starts at R minus
 * its length plus its in_pos. Each next() advances from one distinct start to the next and hands
 * the active assets to the driver in batches whose widths are the binary digits of the active
 * count, largest first. RecordingDriver checks every window and logs each batch, and run_and_check
 * confirms each value arrives once, in order, and each output slot is written once. The SMA
 * drivers must match a scalar SMA bit for bit.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "check.hpp"
#include "lanes/road_train.hpp"
#include "core/internal_error.hpp"

using namespace kelvox;
namespace rt = kelvox::lanes::road_train;

namespace road_train_test {

const double k_nan = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------
// A recording driver: checks every window it is handed and logs each call.

struct Rec {
    // Equals the unit's asset id; value() uses it so each window is checked against that unit's
    // own series.
    std::uint64_t id = 0;
    // History length that each window must begin with.
    std::uint64_t lookback = 0;
    std::uint64_t next_t = 0;                 // input index of the next new value
    std::vector<std::vector<double>> seen;   // new values received, per input series
    std::vector<std::size_t> widths;         // widths of the batches the unit ran in
    // Problems found inside next_run, reported as failures by run_and_check after the run.
    std::vector<std::string> faults;
};

struct Call {
    // Batch width W, the step length read from lane 0, and the unit ids in lane order.
    std::size_t width;
    std::size_t length;
    std::vector<std::uint64_t> ids;
};

// Input value of unit a, series k, index t: exact and unique.
double value(std::uint64_t a, std::size_t k, std::uint64_t t) {
    // The result is unique while t stays below 100000 and k below 10, and it is exact in a double:
    // value(2, 1, 7) = 2100007.
    return static_cast<double>(a) * 1e6 + static_cast<double>(k) * 1e5 + static_cast<double>(t);
}

struct RecordingDriver {
    // next_run is const, so calls are logged through a pointer to a vector the test owns.
    std::vector<Call>* log;

    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<Rec, W>& states, const rt::LaneParams<rt::NoParams, W>& params) const {
        // The step length is read from lane 0's first output, and every other lane must match it.
        Call call{W, outputs[0][0].size(), {}};
        for (std::size_t j = 0; j < W; ++j) {
            // Writes through these state pointers land in the mover's states, which run_and_check
            // reads back from res.states.
            Rec& r = *states[j];
            call.ids.push_back(r.id);
            r.widths.push_back(W);
            // These tests pass no params, so every lane's pointer must be null.
            if (params[j] != nullptr) r.faults.push_back("params present");
            const std::size_t s = outputs[j][0].size();
            if (s != call.length) r.faults.push_back("lanes differ in step length");
            if (r.seen.size() < inputs[j].size()) r.seen.resize(inputs[j].size());
            for (std::size_t k = 0; k < inputs[j].size(); ++k) {
                const auto win = inputs[j][k];
                // A window holds lookback history values followed by s new ones.
                if (win.size() != r.lookback + s) {
                    r.faults.push_back("window length");
                    continue;
                }
                // History then new values: consecutive indices ending at next_t + s.
                for (std::size_t i = 0; i < win.size(); ++i)
                    if (win[i] != value(r.id, k, r.next_t - r.lookback + i)) r.faults.push_back("window content");
                // Only the s new values past the history are recorded, so history repeated across
                // steps is never counted twice.
                for (std::size_t i = 0; i < s; ++i) r.seen[k].push_back(win[r.lookback + i]);
            }
            for (std::size_t k = 0; k < outputs[j].size(); ++k) {
                const auto out = outputs[j][k];
                // Unwanted outputs arrive as empty spans and are skipped.
                if (out.empty()) continue;
                if (out.size() != s) r.faults.push_back("output window length");
                for (std::size_t i = 0; i < out.size(); ++i) {
                    // Fixture fills slots with NaN, so a slot that is not NaN here was already
                    // written by an earlier call.
                    if (!std::isnan(out[i])) r.faults.push_back("output slot written twice");
                    // Writes input 0's new value plus 0.25 per output number, which run_and_check
                    // recomputes.
                    out[i] = inputs[j][0][r.lookback + i] + 0.25 * static_cast<double>(k);
                }
            }
            // The unit's next new value is s indices further on.
            r.next_t += s;
        }
        log->push_back(std::move(call));
    }
};

struct Unit {
    std::uint64_t len;
    // First index that gets an output; the values before it are warm-up, so the outputs hold len -
    // in_pos slots.
    std::uint64_t in_pos;
    // History carried by each window before the new values; a value above in_pos is refused, as a
    // later test shows.
    std::uint64_t lookback = 0;
    std::size_t n_inputs = 1;
    // One flag per output; a false flag gives an empty output vector.
    std::vector<bool> outputs_wanted = {true};
};

// Owns the series of a run so that windows stay valid.
struct Fixture {
    std::vector<std::vector<std::vector<double>>> series;  // [unit][series][t]

    template <std::size_t LANES>
    rt::PrimeMover<LANES, Rec> build(const std::vector<Unit>& units) {
        rt::PrimeMover<LANES, Rec> mover;
        series.assign(units.size(), {});
        for (std::size_t a = 0; a < units.size(); ++a) {
            const Unit& u = units[a];
            rt::Asset<Rec> asset;
            for (std::size_t k = 0; k < u.n_inputs; ++k) {
                std::vector<double> x(u.len);
                for (std::uint64_t t = 0; t < u.len; ++t) x[t] = value(a, k, t);
                series[a].push_back(std::move(x));
            }
            for (const auto& x : series[a]) asset.inputs.emplace_back(x);
            for (bool want : u.outputs_wanted)
                asset.outputs.emplace_back(want ? u.len - u.in_pos : 0, k_nan);
            asset.state.id = a;
            asset.state.lookback = u.lookback;
            // The first new value the driver sees has index in_pos.
            asset.state.next_t = u.in_pos;
            asset.id = a;
            // lookback and in_pos are set on the asset for the scheduler as well as on the state
            // for the driver's checks.
            asset.lookback = u.lookback;
            asset.in_pos = u.in_pos;
            mover.add_asset(std::move(asset));
        }
        return mover;
    }
};

// Runs the units through drive and checks that every unit got each of its
// values from in_pos on exactly once and in order, that every requested
// output slot was written once, and that results come back in caller order.
template <std::size_t LANES>
std::vector<Call> run_and_check(const std::vector<Unit>& units, std::vector<Rec>* states_out = nullptr) {
    Fixture fx;
    auto mover = fx.build<LANES>(units);
    std::vector<Call> log;
    // drive consumes the mover and returns ids, states and outputs, indexed in the order the
    // assets were added.
    auto res = std::move(mover).drive(RecordingDriver{&log});
    REQUIRE(res.states.size() == units.size());
    for (std::size_t a = 0; a < units.size(); ++a) {
        const Unit& u = units[a];
        const Rec& r = res.states[a];
        CHECK_EQ(res.ids[a], a);
        CHECK_EQ(r.id, a);
        for (const auto& f : r.faults) check::fail(__FILE__, __LINE__, "unit " + std::to_string(a) + ": " + f);
        // Reaching len means every step advanced next_t by exactly its length.
        CHECK_EQ(r.next_t, u.len);
        for (std::size_t k = 0; k < u.n_inputs; ++k) {
            std::vector<double> want;
            for (std::uint64_t t = u.in_pos; t < u.len; ++t) want.push_back(value(a, k, t));
            // A unit that was never batched has no seen entries, so it compares as empty.
            const std::vector<double> got = k < r.seen.size() ? r.seen[k] : std::vector<double>{};
            CHECK(got == want);
        }
        REQUIRE(res.outputs[a].size() == u.outputs_wanted.size());
        for (std::size_t k = 0; k < u.outputs_wanted.size(); ++k) {
            const auto& out = res.outputs[a][k];
            if (!u.outputs_wanted[k]) {
                CHECK(out.empty());
                continue;
            }
            REQUIRE(out.size() == u.len - u.in_pos);
            for (std::size_t i = 0; i < out.size(); ++i) CHECK_EQ(out[i], value(a, 0, u.in_pos + i) + 0.25 * k);
        }
    }
    if (states_out) *states_out = std::move(res.states);
    return log;
}

std::vector<std::size_t> widths_of(const std::vector<Call>& log) {
    std::vector<std::size_t> w;
    for (const auto& c : log) w.push_back(c.width);
    return w;
}
std::vector<std::size_t> lengths_of(const std::vector<Call>& log) {
    std::vector<std::size_t> w;
    for (const auto& c : log) w.push_back(c.length);
    return w;
}
using Sizes = std::vector<std::size_t>;
using Ids = std::vector<std::uint64_t>;

// ---------------------------------------------------------------------------
// An SMA driver the way an indicator writes one: per lane, the running sum
// advances with one subtraction, one addition and one multiplication.

struct SmaByAsset {
    double multiplier;
    std::uint64_t period;

    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& in, const rt::LaneOutputs<W>& out, const rt::LaneStates<double, W>& st,
                  const rt::LaneParams<rt::NoParams, W>&) const {
        // With lookback equal to period the window is period plus the step length, so s is the
        // step length; a shorter window gives 0.
        const std::size_t s = in[0][0].size() > period ? in[0][0].size() - period : 0;
        for (std::size_t j = 0; j < W; ++j) {
            double sum = *st[j];
            for (std::size_t i = 0; i < s; ++i) {
                // The value entering, at period + i, and the value leaving, at i, are period
                // apart.
                sum = sum + (in[j][0][period + i] - in[j][0][i]);
                out[j][0][i] = sum * multiplier;
            }
            *st[j] = sum;
        }
    }
};

struct SmaParams {
    std::uint64_t period;
    double multiplier;
};

// Lanes with different periods: each reads its own window and multiplier.
struct SmaByOption {
    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& in, const rt::LaneOutputs<W>& out, const rt::LaneStates<double, W>& st,
                  const rt::LaneParams<SmaParams, W>& pa) const {
        // The step length comes from the output, since each lane's input window differs by its own
        // period.
        const std::size_t s = out[0][0].size();
        for (std::size_t j = 0; j < W; ++j) {
            // Each lane reads its own period and multiplier through its params pointer.
            const std::uint64_t p = pa[j] ? pa[j]->period : 0;
            const double mul = pa[j] ? pa[j]->multiplier : 0.0;
            double sum = *st[j];
            for (std::size_t i = 0; i < s; ++i) {
                sum = sum + (in[j][0][p + i] - in[j][0][i]);
                out[j][0][i] = mul * sum;
            }
            *st[j] = sum;
        }
    }
};

// The single-series SMA: seed sum of the first period values, then one
// output per later value.
std::vector<double> scalar_sma(const std::vector<double>& x, std::uint64_t p, double* final_sum) {
    double sum = 0.0;
    for (std::uint64_t t = 0; t < p; ++t) sum += x[t];
    // Multiplying by a precomputed 1/p, as the drivers do, gives them the same rounding, so
    // results can be compared bit for bit.
    const double m = 1.0 / static_cast<double>(p);
    std::vector<double> out;
    for (std::uint64_t t = p; t < x.size(); ++t) {
        sum = sum + (x[t] - x[t - p]);
        out.push_back(sum * m);
    }
    *final_sum = sum;
    return out;
}

std::vector<double> noise(std::size_t n, std::uint64_t seed) {
    std::vector<double> x(n);
    std::uint64_t s = seed * 0x9E3779B97F4A7C15ull + 1;
    for (auto& v : x) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        // s % 100000 lies in [0, 99999], so values fall in [100, about 200.3).
        v = 100.0 + static_cast<double>(s % 100000) / 997.0;
    }
    return x;
}

std::uint64_t lcg(std::uint64_t& s) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    // Returns the high 31 bits of the new state.
    return s >> 33;
}

struct Empty {};

// Writes the batch width into every slot it is handed.
struct CountingDriver {
    int* calls;
    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>&, const rt::LaneOutputs<W>& out, const rt::LaneStates<Empty, W>&,
                  const rt::LaneParams<rt::NoParams, W>&) const {
        // Each batch is one call, and writing its width W into the slots shows which batch
        // produced each output.
        ++*calls;
        for (std::size_t j = 0; j < W; ++j)
            for (auto& v : out[j][0]) v = static_cast<double>(W);
    }
};

}  // namespace road_train_test

using namespace road_train_test;

// ---------------------------------------------------------------------------
// The worked schedules.

TEST(road_train_eight_lanes_three_joins) {
    // R = 20; after sorting the starts are 10 x5, 12 x2, 15. Added shuffled.
    const std::vector<std::uint64_t> in_pos = {12, 10, 15, 10, 10, 12, 10, 10};
    std::vector<Unit> units;
    for (auto p : in_pos) units.push_back({20, p});
    Fixture fx;
    auto mover = fx.build<8>(units);
    // All lengths are 20, so each start is its in_pos and the first position is the smallest
    // start, 10.
    CHECK_EQ(mover.position(), 10u);
    // Start order: equal starts keep the order of addition.
    const Ids order = {1, 3, 4, 6, 7, 0, 5, 2};
    for (std::size_t k = 0; k < 8; ++k) CHECK_EQ(mover.asset(k).id, order[k]);

    decltype(mover)::Step step;
    REQUIRE(mover.next(step));
    // From 10 to 12 five units are active, split into batches of 4 and 1.
    CHECK_EQ(step.length, 2u);
    CHECK(step.batch_widths() == (Sizes{4, 1}));
    CHECK_EQ(mover.position(), 12u);
    REQUIRE(mover.next(step));
    // From 12 to 15 seven units are active, split 4, 2, 1.
    CHECK_EQ(step.length, 3u);
    CHECK(step.batch_widths() == (Sizes{4, 2, 1}));
    CHECK_EQ(mover.position(), 15u);
    REQUIRE(mover.next(step));
    // From 15 to R = 20 all eight run in one batch.
    CHECK_EQ(step.length, 5u);
    CHECK(step.batch_widths() == (Sizes{8}));
    CHECK_EQ(mover.position(), 20u);
    // At R no step remains, and a further call still returns false.
    CHECK(!mover.next(step));
    CHECK(!mover.next(step));

    // The same run through drive: batches in order, lanes in start order.
    const auto log = run_and_check<8>(units);
    CHECK(widths_of(log) == (Sizes{4, 1, 4, 2, 1, 8}));
    CHECK(lengths_of(log) == (Sizes{2, 2, 3, 3, 3, 5}));
    REQUIRE(log.size() == 6);
    // The first four units in start order form the width-4 batch, and the fifth forms the width-1
    // batch.
    CHECK(log[0].ids == (Ids{1, 3, 4, 6}));
    CHECK(log[1].ids == (Ids{7}));
    CHECK(log[2].ids == (Ids{1, 3, 4, 6}));
    CHECK(log[3].ids == (Ids{7, 0}));
    CHECK(log[4].ids == (Ids{5}));
    CHECK(log[5].ids == (Ids{1, 3, 4, 6, 7, 0, 5, 2}));
}

TEST(road_train_multi_option_sma_windows) {
    // Periods 3 and 5 over one series of 10 values; lookback = in_pos = period.
    std::vector<double> x(10);
    std::iota(x.begin(), x.end(), 1.0);
    const SmaParams params[2] = {{3, 1.0 / 3.0}, {5, 1.0 / 5.0}};
    rt::PrimeMover<2, double, SmaParams> mover;
    for (std::size_t k = 0; k < 2; ++k) {
        rt::Asset<double, SmaParams> a;
        a.inputs = {x};
        a.outputs.emplace_back(10 - params[k].period, k_nan);
        a.state = 0.0;
        a.id = k;
        a.lookback = a.in_pos = params[k].period;
        a.params = &params[k];
        mover.add_asset(std::move(a));
    }
    // Starts are 10 - 10 + period, which gives 3 and 5, so the first position is 3.
    CHECK_EQ(mover.position(), 3u);
    CHECK_EQ(mover.asset(0).start, 3u);
    CHECK_EQ(mover.asset(1).start, 5u);

    decltype(mover)::Step step;
    REQUIRE(mover.next(step));
    // From 3 to 5 only option set 0 is active.
    CHECK_EQ(step.length, 2u);
    CHECK(step.batch_widths() == (Sizes{1}));
    {
        REQUIRE(step.has<1>());
        const auto& t = step.batch<1>();
        CHECK(t.params[0] == &params[0]);
        CHECK(t.inputs[0][0].data() == x.data());
        // Lookback 3 plus step length 2 gives 5 values, starting at position 3 - 3 = 0.
        CHECK_EQ(t.inputs[0][0].size(), 5u);  // [0, 5)
        CHECK_EQ(t.outputs[0][0].size(), 2u);
        CHECK(t.outputs[0][0].data() == mover.asset(0).outputs[0].data());  // [0, 2)
    }
    REQUIRE(mover.next(step));
    CHECK_EQ(step.length, 5u);
    CHECK(step.batch_widths() == (Sizes{2}));
    {
        REQUIRE(step.has<2>() && !step.has<1>());
        const auto& t = step.batch<2>();
        CHECK(t.params[0] == &params[0]);
        // Asset 0, now at position 5, starts its window 3 back at 2 and covers 3 + 5 = 8 values;
        // its output continues at slot 2, after the first step's two.
        CHECK(t.inputs[0][0].data() == x.data() + 2);  // [2, 10)
        CHECK_EQ(t.inputs[0][0].size(), 8u);
        CHECK(t.outputs[0][0].data() == mover.asset(0).outputs[0].data() + 2);  // [2, 7)
        CHECK_EQ(t.outputs[0][0].size(), 5u);
        CHECK(t.params[1] == &params[1]);
        // Asset 1 starts here, so its window begins 5 back, at 0.
        CHECK(t.inputs[1][0].data() == x.data());  // [0, 10)
        CHECK_EQ(t.inputs[1][0].size(), 10u);
        CHECK(t.outputs[1][0].data() == mover.asset(1).outputs[0].data());  // [0, 5)
        CHECK_EQ(t.outputs[1][0].size(), 5u);
    }
    CHECK(!mover.next(step));
}

TEST(road_train_multi_option_sma_values) {
    std::vector<double> x(10);
    std::iota(x.begin(), x.end(), 0.0);
    const SmaParams params[2] = {{3, 1.0 / 3.0}, {5, 1.0 / 5.0}};
    rt::PrimeMover<2, double, SmaParams> mover;
    for (std::size_t k = 0; k < 2; ++k) {
        rt::Asset<double, SmaParams> a;
        a.inputs = {x};
        a.outputs.emplace_back(10 - params[k].period, k_nan);
        // The state is seeded with the sum of the first period values, as scalar_sma does.
        for (std::uint64_t t = 0; t < params[k].period; ++t) a.state += x[t];
        a.id = k;
        a.lookback = a.in_pos = params[k].period;
        a.params = &params[k];
        mover.add_asset(std::move(a));
    }
    auto res = std::move(mover).drive(SmaByOption{});
    for (std::size_t k = 0; k < 2; ++k) {
        double sum;
        const auto want = scalar_sma(x, params[k].period, &sum);
        REQUIRE(res.outputs[k][0].size() == want.size());
        for (std::size_t i = 0; i < want.size(); ++i) CHECK_BITS(res.outputs[k][0][i], want[i]);
        CHECK_BITS(res.states[k], sum);
    }
    // Option set 0: means of x[1..3] ... x[7..9]; option set 1: x[1..5] ... x[5..9].
    CHECK_EQ(res.outputs[0][0].size(), 7u);
    CHECK_EQ(res.outputs[1][0].size(), 5u);
    // For p = 3 over 0..9 the first mean is (1 + 2 + 3) / 3 = 2; for p = 5 the last is (5 + 6 + 7
    // + 8 + 9) / 5 = 7.
    CHECK_BITS(res.outputs[0][0][0], 2.0);
    CHECK_BITS(res.outputs[1][0][4], 7.0);
}

TEST(road_train_sixteen_equal_units_one_batch) {
    std::vector<Unit> units(16, Unit{30, 4, 4});
    // All 16 start at 30 - 30 + 4 = 4, so one step of 26 runs as a single width-16 batch.
    const auto log = run_and_check<16>(units);
    CHECK(widths_of(log) == (Sizes{16}));
    CHECK(lengths_of(log) == (Sizes{26}));
}

TEST(road_train_four_distinct_starts) {
    // Longest series m = 40; sorted starts s0 < s1 < s2 < s3 = 3, 7, 12, 30.
    // Added in another order: results still come back by id.
    std::vector<Unit> units = {{40 - 12 + 2, 2}, {40, 3}, {40 - 30 + 5, 5}, {40 - 7 + 1, 1}};
    // The starts are 12, 3, 30 and 7 for units 0 to 3. The steps are therefore 3 to 7, 7 to 12, 12
    // to 30 and 30 to 40, with 1, 2, 3 and 4 units active, and three active split 2 + 1.
    const auto log = run_and_check<4>(units);
    CHECK(widths_of(log) == (Sizes{1, 2, 2, 1, 4}));
    CHECK(lengths_of(log) == (Sizes{4, 5, 18, 18, 10}));
    REQUIRE(log.size() == 5);
    CHECK(log[0].ids == (Ids{1}));
    CHECK(log[1].ids == (Ids{1, 3}));
    CHECK(log[2].ids == (Ids{1, 3}));
    CHECK(log[3].ids == (Ids{0}));
    CHECK(log[4].ids == (Ids{1, 3, 0, 2}));
}

TEST(road_train_batch_widths_by_active_count) {
    // Active counts from 1 to LANES in one run: one unit joins per step.
    // Widths are the binary digits of the count, largest first.
    std::vector<Unit> units;
    // Unit a starts at 10 + a, so one more unit is active each step, and every step but the last
    // has length 1.
    for (std::uint64_t a = 0; a < 16; ++a) units.push_back({100, 10 + a});
    const auto log = run_and_check<16>(units);
    std::vector<Sizes> per_step;
    std::size_t step_len = 0;
    for (const auto& c : log) {
        // Widths inside a step strictly fall, so a width not below the previous one, or a new
        // length, opens a new step.
        if (per_step.empty() || c.length != step_len || c.width >= per_step.back().back()) per_step.emplace_back();
        per_step.back().push_back(c.width);
        step_len = c.length;
    }
    REQUIRE(per_step.size() == 16);
    for (std::size_t active = 1; active <= 16; ++active) {
        // Keeps the set bits of active from 16 down; for example, 11 gives {8, 2, 1}.
        Sizes want;
        for (std::size_t w = 16; w >= 1; w /= 2)
            if (active & w) want.push_back(w);
        CHECK(per_step[active - 1] == want);
    }
    // Seven on eight lanes: 4, 2, 1.
    std::vector<Unit> seven(7, Unit{50, 5});
    // The eighth unit starts at 20, after the seven at 5, so the first step holds seven active
    // lanes.
    seven.push_back({50, 20});
    const auto log8 = run_and_check<8>(seven);
    CHECK(widths_of(log8) == (Sizes{4, 2, 1, 8}));
    // Three on four lanes: 2, 1, never a padded 4.
    const auto log4 = run_and_check<4>({{50, 5}, {50, 5}, {50, 5}, {50, 9}});
    CHECK(widths_of(log4) == (Sizes{2, 1, 4}));
}

TEST(road_train_no_new_values) {
    // Every unit consumed by its warm-up: the driver is never called and the
    // warm-up states come back in caller order.
    std::vector<Unit> units = {{10, 10}, {25, 25}, {3, 3}, {7, 7}};
    std::vector<Rec> states;
    // Each in_pos equals its len, so every start is R = 25 and no step remains.
    const auto log = run_and_check<4>(units, &states);
    CHECK(log.empty());
    for (std::size_t a = 0; a < 4; ++a) {
        CHECK_EQ(states[a].id, a);
        CHECK(states[a].widths.empty());
    }
    // One such unit among others: never batched, its state untouched.
    const auto log2 = run_and_check<2>({{30, 30}, {20, 5}}, &states);
    // Unit 0 starts at R = 30 and unit 1 at 30 - 20 + 5 = 15, so only unit 1 runs, alone.
    CHECK(widths_of(log2) == (Sizes{1}));
    CHECK(states[0].widths.empty());
    CHECK(states[1].widths == (Sizes{1}));
}

TEST(road_train_equal_units_single_step) {
    Fixture fx;
    auto mover = fx.build<4>(std::vector<Unit>(4, Unit{12, 3, 3}));
    decltype(mover)::Step step;
    REQUIRE(mover.next(step));
    // All four start at 3, so a single step runs to R = 12 with length 9.
    CHECK_EQ(step.length, 9u);
    CHECK(step.batch_widths() == (Sizes{4}));
    CHECK(!mover.next(step));
}

TEST(road_train_ragged_lengths_align_at_the_end) {
    // Multi-asset shape: equal warm-up, different lengths; the longest joins
    // first, shorter ones later, all end together. Returned by id.
    std::vector<Unit> units = {{10, 5, 5}, {20, 5, 5}, {15, 5, 5}, {20, 5, 5}};
    // Starts are 20 - len + 5, giving 15, 5, 10 and 5: units 1 and 3 run from 5, unit 2 joins at
    // 10 and unit 0 at 15.
    const auto log = run_and_check<4>(units);
    CHECK(widths_of(log) == (Sizes{2, 2, 1, 4}));
    CHECK(lengths_of(log) == (Sizes{5, 5, 5, 5}));
    REQUIRE(log.size() == 4);
    CHECK(log[0].ids == (Ids{1, 3}));
    CHECK(log[1].ids == (Ids{1, 3}));
    CHECK(log[2].ids == (Ids{2}));
    CHECK(log[3].ids == (Ids{1, 3, 2, 0}));
}

TEST(road_train_lookback_inputs_and_optional_outputs) {
    // Several input series with history, a skipped output in the middle.
    std::vector<Unit> units = {
        {40, 6, 6, 3, {true, false, true}},
        {33, 4, 2, 3, {true, false, true}},
        {40, 9, 9, 3, {true, false, true}},
        {25, 0, 0, 3, {true, false, true}},
    };
    run_and_check<4>(units);
    // A look-back longer than the warm-up would hand windows that run past
    // the end of the series in the last step: stopped, never read.
    std::vector<Call> log;
    Fixture fx;
    CHECK_THROWS_AS(fx.build<2>({{20, 2, 5}, {20, 2, 5}}).drive(RecordingDriver{&log}), InternalError);
}

TEST(road_train_random_schedules) {
    // Random lengths, warm-ups, look-backs, input and output counts, for each
    // lane count: every value handed once and in order, every slot written once.
    std::uint64_t seed = 12345;
    auto run_random = [&](auto lanes_tag) {
        constexpr std::size_t LANES = decltype(lanes_tag)::value;
        for (int trial = 0; trial < 40; ++trial) {
            std::vector<Unit> units;
            // The input count and lookback are shared by all units of a trial.
            const std::size_t n_in = 1 + lcg(seed) % 3;
            const std::uint64_t shared_lb = lcg(seed) % 6;
            for (std::size_t a = 0; a < LANES; ++a) {
                Unit u;
                u.len = lcg(seed) % 60;
                // len may be 0, and then in_pos is 0; otherwise in_pos lies in [0, len], so a unit
                // may have no new values.
                u.in_pos = u.len == 0 ? 0 : lcg(seed) % (u.len + 1);
                // Lookback is clamped to in_pos, since a longer one is refused, as shown above.
                u.lookback = std::min(shared_lb, u.in_pos);
                u.n_inputs = n_in;
                u.outputs_wanted = {true, lcg(seed) % 2 == 0};
                units.push_back(u);
            }
            const auto log = run_and_check<LANES>(units);
            for (const auto& c : log) {
                CHECK(c.width <= LANES);
                // Power of two: clearing the lowest set bit leaves zero.
                CHECK((c.width & (c.width - 1)) == 0);
                CHECK(c.length >= 1);
            }
        }
    };
    run_random(std::integral_constant<std::size_t, 2>{});
    run_random(std::integral_constant<std::size_t, 4>{});
    run_random(std::integral_constant<std::size_t, 8>{});
    run_random(std::integral_constant<std::size_t, 16>{});
}

TEST(road_train_step_lengths_are_gaps_between_starts) {
    // Steps are the gaps between consecutive distinct starts, then R minus
    // the largest start below R; the run ends at R.
    std::uint64_t seed = 99;
    for (int trial = 0; trial < 50; ++trial) {
        const std::uint64_t R = 30 + lcg(seed) % 30;
        // Unit 0 has length R and no warm-up, so R is the longest length and the first start is 0.
        std::vector<Unit> units = {{R, 0}};
        std::vector<std::uint64_t> starts = {0};
        for (std::size_t a = 1; a < 8; ++a) {
            const std::uint64_t len = 1 + lcg(seed) % R;
            const std::uint64_t in_pos = lcg(seed) % (len + 1);
            units.push_back({len, in_pos});
            // Same start rule as the scheduler, R - len + in_pos, so in_pos = len gives R.
            starts.push_back(R - len + in_pos);
        }
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        std::vector<std::uint64_t> want;
        // Starts at or past R open no step; for example, distinct starts {0, 7, 19} with R = 40
        // give steps 7, 12 and 21.
        for (std::size_t i = 0; i < starts.size() && starts[i] < R; ++i)
            want.push_back((i + 1 < starts.size() ? starts[i + 1] : R) - starts[i]);
        Fixture fx;
        auto mover = fx.build<8>(units);
        std::vector<std::uint64_t> got;
        decltype(mover)::Step step;
        while (mover.next(step)) got.push_back(step.length);
        CHECK(got == want);
        CHECK_EQ(mover.position(), R);
        run_and_check<8>(units);
    }
}

TEST(road_train_two_lanes_dispatch_only_one_and_two) {
    std::vector<Call> log;
    Fixture fx;
    auto res = fx.build<2>({{9, 2}, {9, 5}}).drive(RecordingDriver{&log});
    // Starts are 2 and 5 with R = 9: from 2 to 5 one unit runs, and from 5 to 9 both do.
    CHECK(widths_of(log) == (Sizes{1, 2}));
    CHECK_EQ(res.states.size(), 2u);
}

TEST(road_train_empty_state_units) {
    std::vector<double> x(8, 1.0);
    rt::PrimeMover<4, Empty> mover;
    for (std::size_t a = 0; a < 4; ++a) {
        rt::Asset<Empty> asset;
        // Series of 5 + a values are aligned at their ends with R = 8, so unit a starts at 3 - a
        // and unit 3 starts alone at 0.
        asset.inputs = {std::span<const double>(x).first(5 + a)};
        asset.outputs.emplace_back(5 + a, 0.0);
        asset.id = a;
        mover.add_asset(std::move(asset));
    }
    int calls = 0;
    auto res = std::move(mover).drive(CountingDriver{&calls});
    CHECK_EQ(res.states.size(), 4u);
    CHECK_EQ(calls, 1 + 1 + 2 + 1);  // steps of 1, 2, 3 and 4 units
    CHECK_EQ(res.outputs[3][0][0], 1.0);  // unit 3 ran alone first
    // Unit 0 starts at 3, so all five of its outputs come from the final width-4 batch.
    CHECK_EQ(res.outputs[0][0][4], 4.0);
}

// ---------------------------------------------------------------------------
// Lane kernels on the scheduler equal the single-series computation.

TEST(road_train_sma_by_asset_equals_scalar) {
    // Lengths 10, 20, 15, 20 with period 5: 5, 15, 10 and 15 outputs.
    const std::uint64_t p = 5;
    const std::vector<std::size_t> lens = {10, 20, 15, 20};
    std::vector<std::vector<double>> xs;
    for (std::size_t a = 0; a < 4; ++a) xs.push_back(noise(lens[a], a));
    rt::PrimeMover<4, double> mover;
    for (std::size_t a = 0; a < 4; ++a) {
        rt::Asset<double> asset;
        asset.inputs = {xs[a]};
        asset.outputs.emplace_back(lens[a] - p);
        for (std::uint64_t t = 0; t < p; ++t) asset.state += xs[a][t];
        asset.id = a;
        asset.lookback = asset.in_pos = p;
        mover.add_asset(std::move(asset));
    }
    // Every lane uses the same period, so SmaByAsset takes it from the driver rather than from
    // params.
    auto res = std::move(mover).drive(SmaByAsset{1.0 / static_cast<double>(p), p});
    for (std::size_t a = 0; a < 4; ++a) {
        double sum;
        const auto want = scalar_sma(xs[a], p, &sum);
        REQUIRE(res.outputs[a][0].size() == lens[a] - p);
        // The lane kernel must round exactly as scalar_sma does.
        for (std::size_t i = 0; i < want.size(); ++i) CHECK_BITS(res.outputs[a][0][i], want[i]);
        CHECK_BITS(res.states[a], sum);
    }
}

TEST(road_train_sma_values_independent_of_lane_count) {
    // The same series give the same bits whether they run 2, 4, 8 or 16 at a
    // time, whatever widths the scheduler forms.
    const std::uint64_t p = 7;
    std::vector<std::vector<double>> xs;
    std::uint64_t seed = 7;
    // Each length is at least p + 1, so every series yields at least one output.
    for (std::size_t a = 0; a < 16; ++a) xs.push_back(noise(p + 1 + lcg(seed) % 200, a + 100));
    auto run = [&](auto lanes_tag, std::size_t first) {
        constexpr std::size_t LANES = decltype(lanes_tag)::value;
        rt::PrimeMover<LANES, double> mover;
        for (std::size_t a = 0; a < LANES; ++a) {
            const auto& x = xs[first + a];
            rt::Asset<double> asset;
            asset.inputs = {x};
            asset.outputs.emplace_back(x.size() - p);
            for (std::uint64_t t = 0; t < p; ++t) asset.state += x[t];
            asset.id = a;
            asset.lookback = asset.in_pos = p;
            mover.add_asset(std::move(asset));
        }
        auto res = std::move(mover).drive(SmaByAsset{1.0 / static_cast<double>(p), p});
        for (std::size_t a = 0; a < LANES; ++a) {
            double sum;
            const auto want = scalar_sma(xs[first + a], p, &sum);
            REQUIRE(res.outputs[a][0].size() == want.size());
            for (std::size_t i = 0; i < want.size(); ++i) CHECK_BITS(res.outputs[a][0][i], want[i]);
            CHECK_BITS(res.states[a], sum);
        }
    };
    run(std::integral_constant<std::size_t, 16>{}, 0);
    // The sixteen series are split into groups matching the lane count, and ids restart at 0 for
    // each mover.
    for (std::size_t f = 0; f < 16; f += 8) run(std::integral_constant<std::size_t, 8>{}, f);
    for (std::size_t f = 0; f < 16; f += 4) run(std::integral_constant<std::size_t, 4>{}, f);
    for (std::size_t f = 0; f < 16; f += 2) run(std::integral_constant<std::size_t, 2>{}, f);
}

// ---------------------------------------------------------------------------
// Broken invariants stop the call.

TEST(road_train_broken_invariants_stop) {
    std::vector<double> x(10, 1.0), short_x(6, 1.0);
    auto make = [&](std::uint64_t id) {
        rt::Asset<double> a;
        a.inputs = {x};
        // Ten values and 8 output slots fit in_pos 2, since 10 - 2 = 8.
        a.outputs.emplace_back(8);
        a.id = id;
        a.in_pos = 2;
        return a;
    };
    {  // an asset without input series
        rt::PrimeMover<2, double> m;
        rt::Asset<double> a = make(0);
        a.inputs.clear();
        // An asset with no inputs is refused as soon as it is added.
        CHECK_THROWS_AS(m.add_asset(std::move(a)), InternalError);
    }
    {  // an asset without outputs
        rt::PrimeMover<2, double> m;
        m.add_asset(make(0));
        rt::Asset<double> a = make(1);
        a.outputs.clear();
        m.add_asset(std::move(a));
        rt::PrimeMover<2, double>::Step step;
        // An asset with no outputs is accepted by add_asset and refused only when stepping.
        CHECK_THROWS_AS(m.next(step), InternalError);
    }
    {  // a later input series shorter than the window end
        rt::PrimeMover<2, double> m;
        m.add_asset(make(0));
        rt::Asset<double> a = make(1);
        // Its second series has 6 values, while the single step, from 2 to 10, reads up to index
        // 9.
        a.inputs.push_back(short_x);
        m.add_asset(std::move(a));
        rt::PrimeMover<2, double>::Step step;
        CHECK_THROWS_AS(m.next(step), InternalError);
    }
    {  // an output without room for the step
        rt::PrimeMover<2, double> m;
        m.add_asset(make(0));
        rt::Asset<double> a = make(1);
        a.outputs[0].resize(5);
        m.add_asset(std::move(a));
        rt::PrimeMover<2, double>::Step step;
        // Both units start at 2, so the step needs 8 output slots and this one has 5.
        CHECK_THROWS_AS(m.next(step), InternalError);
    }
    {  // more assets than lanes
        rt::PrimeMover<2, double> m;
        m.add_asset(make(0));
        m.add_asset(make(1));
        CHECK_THROWS_AS(m.add_asset(make(2)), InternalError);
    }
    {  // stepping a mover that is not full
        rt::PrimeMover<2, double> m;
        m.add_asset(make(0));
        rt::PrimeMover<2, double>::Step step;
        // Only one of the two lanes is filled, so next refuses to step.
        CHECK_THROWS_AS(m.next(step), InternalError);
    }
}
