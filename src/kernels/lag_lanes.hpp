// The lane driver of the lag-window indicators (momentum, rate of change and
// its ratio): an output needs only the value and the one `period` positions
// earlier, both inside the window the scheduler hands out (it repeats the
// `period` values before the first new one), so the lane state is a
// placeholder and the returned states are built from the series afterwards.
// Every value is the single-series value bit for bit: each lane runs the
// module's single-series loop (`P::compute`, see lag_window.hpp) over its own
// window. `ModuleOptions` are the module's option facts (one period,
// core/options.hpp).
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/common.hpp"
#include "kernels/lag_window.hpp"
#include "kernels/streamed_output.hpp"
#include "lanes/runner.hpp"

namespace kelvox::kernels::lag_lanes {

template <class P, class ModuleOptions>
struct Driver {
    static constexpr std::size_t inputs = 1;
    static constexpr std::size_t K = P::outputs;
    using State = lag_window::PairRecord<P>;
    using Lane = bool;
    using Options = ModuleOptions;
    using Params = typename Options::Params;
    using Outs = lag_window::Outs<K>;

    // Lane k's output slots of a batch from its step `from` on.
    template <std::size_t W>
    static Outs at(const lanes::Batch<W, Lane, Params>& b, std::size_t k, std::size_t from) {
        Outs o;
        for (std::size_t j = 0; j < K; ++j) {
            double* w = b.output_or_null(k, j);
            o[j] = w ? w + from : nullptr;
        }
        return o;
    }

    // Series shorter than this run whole, unit by unit: they stay in the
    // outer caches from one unit to the next anyway, and the scheduler's
    // set-up costs more than sharing blocks saves.
    static constexpr std::size_t lanes_from = std::size_t{1} << 16;

    static std::optional<std::pair<common::Outputs, State>> whole_if(const common::Inputs<1>& in, const Params& p,
                                                                     common::OptionalOutputs sel) {
        if (in[0].size() >= lanes_from) return std::nullopt;
        return lag_window::pair_run<P>(in[0], p.period, sel);
    }

    // No running value to seed: the warm-up writes the values before the
    // unit's join point (see lag_window::join_point) with the single-series
    // loop, and the lanes continue from there.
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::size_t join = lag_window::join_point(p.period, x.size());
        lanes::Seed<Lane> s;
        s.outputs = lag_window::make_outputs<K>(x.size() - p.period, sel);
        P::compute(x.data(), p.period, join - p.period, lag_window::at<K>(s.outputs, 0));
        s.lookback = p.period;
        s.in_pos = join;
        s.out_pos = join - p.period;
        return s;
    }

    // Over series: each lane's loop over its own window in turn.
    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        for (std::size_t k = 0; k < W; ++k) P::compute(b.input(k, 0).data(), b.param(k).period, b.steps, at(b, k, 0));
    }

    // Positions per block: 16 KiB of the series, well inside the first-level
    // cache together with the older values the lanes pair them with.
    static constexpr std::size_t block = 2048;
    // Streamed runs take 128 KiB of the series per block, still inside the
    // second-level cache: each lane's streamed stores then run long enough
    // between switches (with `block` they ran slower than 16 single calls).
    static constexpr std::size_t long_block = 16384;

    // Over option sets every lane reads the same new values (and older ones
    // nearby): the lanes take turns over blocks of positions, so each block
    // of the series comes from memory once and serves every lane from the
    // cache.
    template <std::size_t W>
    static void run_options(const lanes::Batch<W, Lane, Params>& b) {
        std::array<std::size_t, W> p;
        for (std::size_t k = 0; k < W; ++k) p[k] = b.param(k).period;
        // Long runs stream every block around the caches, as a single long
        // run would be.
        const bool stream = b.steps >= streamed_output::stream_from;
        const std::size_t step = stream ? long_block : block;
        for (std::size_t from = 0; from < b.steps; from += step) {
            const std::size_t to = std::min(b.steps, from + step);
            for (std::size_t k = 0; k < W; ++k)
                P::compute(b.input(k, 0).data() + from, p[k], to - from, at(b, k, from), stream);
        }
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&&) { return State::create(in[0], p.period); }
};

}  // namespace kelvox::kernels::lag_lanes
