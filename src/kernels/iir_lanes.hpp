// The one-input recursive filters (iir.hpp) over N series or N periods at
// once on the lane runners. Each unit warms up with the single-series
// warm-up; the steady state runs as a chain kernel, every lane doing exactly
// the single-series step, so each unit gets the bits a single-series call
// gives.
#pragma once
#include <array>
#include <cstddef>

#include "kernels/chains.hpp"
#include "kernels/iir.hpp"
#include "lanes/runner.hpp"

namespace kelvox::kernels::iir {

namespace lp = kernels::lane_packs;

// W lanes of filter F as a chain kernel. Lane k's window holds the last
// input the lane consumed, then the step's new values (Shared: every lane
// reads the one series): the input term needs no chain and is formed along
// time; the chain is the step alone.
template <class F, std::size_t W, bool Shared>
struct Kernel : lp::RunningValues<W, F::values, F::step_constants> {
    static constexpr std::size_t ins = 1, outs = 1;
    static constexpr std::size_t streams = Shared ? 1 : 2;
    const double* in[W];
    double* out[W];
    std::array<std::array<double, W>, F::term_constants> term{};

    // Points lane k at its running values, its window and its output, with
    // the constants of multipliers m.
    void set_lane(std::size_t k, typename F::State& st, const double* window, double* o,
                  const typename F::Multipliers& m) {
        const auto f = F::fields(st);
        for (std::size_t n = 0; n < F::values; ++n) this->value[n][k] = f[n];
        const auto sc = F::step_constants_of(m);
        if constexpr (F::step_constants > 0)
            for (std::size_t c = 0; c < F::step_constants; ++c) this->factor[c][k] = sc[c];
        const auto tc = F::term_constants_of(m);
        for (std::size_t c = 0; c < F::term_constants; ++c) term[c][k] = tc[c];
        in[k] = window;
        out[k] = o;
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&t)[1]) const {
        const double* p = in[lane] + i;
        std::array<lp::Pack<V>, F::term_constants> c;
        for (std::size_t n = 0; n < F::term_constants; ++n) c[n] = lp::broadcast<V>(term[n][lane]);
        t[0] = F::term(lp::load<V>(p), lp::load<V>(p + 1), c);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, F::values, F::step_constants>& c, const lp::Pack<V> (&t)[1],
              lp::Pack<V> (&y)[1]) const {
        std::array<lp::Pack<V>, F::step_constants> sc;
        if constexpr (F::step_constants > 0)
            for (std::size_t n = 0; n < F::step_constants; ++n) sc[n] = c.factor[n];
        y[0] = F::step(c.value, t[0], sc);
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        lp::store<V>(out[lane] + i, y[0]);
    }
};

// The lane spec of filter F: the lane state is the running record; its
// prev_real is the last input of the window, set when the unit finishes.
template <class F>
struct Driver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState<F>;
    using Lane = typename F::State;
    using Options = typename F::Options;
    using Params = typename Options::Params;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        const common::Slice x = in[0];
        lanes::Seed<Lane> s;
        s.lane = warm_up<F>(x, p.period, p.multipliers);
        s.lookback = 1;
        s.in_pos = p.period;
        s.outputs = common::allocate_outputs({x.size() - p.period});
        return s;
    }

    // Shared: every lane reads the same series and the scheduler keeps the
    // running lanes aligned, so lane 0's window serves all.
    template <std::size_t W, bool Shared>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        Kernel<F, W, Shared> k;
        for (std::size_t j = 0; j < W; ++j)
            k.set_lane(j, b.lane(j), b.input(Shared ? 0 : j, 0).data(), b.output(j, 0).data(), b.param(j).multipliers);
        lp::run_chains<W>(k, b.steps);
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& lane) {
        lane.prev_real = in[0].back();
        return State{p.multipliers, lane};
    }
};

}  // namespace kelvox::kernels::iir
