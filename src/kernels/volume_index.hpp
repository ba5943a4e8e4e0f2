// The volume indices, NVI and PVI: an index from 1000.0 that moves only on
// bars whose volume falls below (NVI) or rises above (PVI) the bar before,
// multiplied there by the ratio of the close to the previous close (the
// ratio first, then the product). The two modules are this one computation
// with the volume comparison reversed and their own names; each declares a
// tag and takes its record, computation and lane driver from here.
//
// A bar's factor needs no running value: the ratio where the index moves,
// else 1.0, whose product leaves every index as it is (NaN and -0.0
// included). So every path forms the factors along time, several bars at
// once, and waits on one multiplication per bar; the lanes do the same
// operations, bit for bit.
//
// A tag: struct Tag { static constexpr std::string_view key = "nvi";
//                     static constexpr bool rising = false; };
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/internal_error.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/packs.hpp"
#include "kernels/running_total.hpp"
#include "kernels/total_chains.hpp"
#include "lanes/runner.hpp"
#include "math/period.hpp"

namespace kelvox::kernels::volume_index {

namespace lp = lane_packs;

inline constexpr double start = 1000.0;

// The factor of a bar against the bar before (D: double or a lane pack).
// A NaN volume on either side never moves the index.
template <bool Rising, class D>
inline D factor(D prev_close, D close, D prev_volume, D volume) {
    const D ratio = close / prev_close;
    if constexpr (Rising)
        return volume > prev_volume ? ratio : D{} + 1.0;
    else
        return prev_volume > volume ? ratio : D{} + 1.0;
}

template <class Tag>
struct IndicatorState {
    double index = start;  // the index after the last bar consumed
    double close = 0.0;    // that bar's close and volume: the next bar's previous ones
    double volume = 0.0;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field(Tag::key, &IndicatorState::index),
                               json::field("close", &IndicatorState::close),
                               json::field("volume", &IndicatorState::volume));
    }

    // The bars [0, count) of close and volume from this state, one index
    // value per bar into out; the state then holds the last bar.
    [[gnu::noinline]] void run(const double* c, const double* v, std::size_t count, double* out) {
        ensure(count >= 1, "volume index: a run without bars");
        double x = index * factor<Tag::rising>(close, c[0], volume, v[0]);
        out[0] = x;
        x = running_total::run<running_total::Multiply>(x, count - 1, out + 1, [&](auto w, std::size_t i) {
            constexpr std::size_t V = decltype(w)::value;
            return factor<Tag::rising>(lp::load<V>(c + i), lp::load<V>(c + i + 1), lp::load<V>(v + i),
                                       lp::load<V>(v + i + 1));
        });
        *this = IndicatorState{x, c[count - 1], v[count - 1]};
    }

    // [index], one value per new bar. No new bars is NotEnoughData, a volume
    // of another length InvalidInputs; both leave the state as it was.
    Result<common::Outputs> batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs = {}) {
        if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
        const std::size_t n = inputs[0].size();
        common::Outputs outputs = common::allocate_outputs({n});
        run(inputs[0].data(), inputs[1].data(), n, outputs[0].data());
        return outputs;
    }

    // Three numbers: any record continues.
    json::state_check::Verdict validate() const { return std::nullopt; }
};

// [index] of n - 1 values, value j belonging to bar j + 1: bar 0 seeds the
// previous close and volume. Fewer than two closes is NotEnoughData, a
// volume of another length InvalidInputs.
template <class Tag>
Result<std::pair<common::Outputs, IndicatorState<Tag>>> indicator(const common::Inputs<2>& inputs) {
    if (auto st = common::validate_inputs(inputs, 2); !st) return st.error();
    const std::size_t n = inputs[0].size();
    common::Outputs outputs = common::allocate_outputs({n - 1});
    IndicatorState<Tag> s{start, inputs[0][0], inputs[1][0]};
    s.run(inputs[0].data() + 1, inputs[1].data() + 1, n - 1, outputs[0].data());
    return std::pair{std::move(outputs), s};
}

// W series on the chain driver: lane k's windows hold the bar before the
// step, then the step's bars; the factors are formed along time and the
// chain is one multiplication per bar.
template <bool Rising, std::size_t W>
struct Kernel : lp::TotalKernel<W, running_total::Multiply> {  // value[k]: lane k's index
    static constexpr std::size_t streams = 3;  // close and volume (each read twice, a bar apart), the index
    const double* close[W];
    const double* volume[W];

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[1]) const {
        x[0] = factor<Rising>(lp::load<V>(close[lane] + i), lp::load<V>(close[lane] + i + 1),
                              lp::load<V>(volume[lane] + i), lp::load<V>(volume[lane] + i + 1));
    }
};

// The lane driver of a volume index (multi-asset path only): each series joins
// at bar 1 with the index at 1000.0.
template <class Tag>
struct Driver {
    static constexpr std::size_t inputs = 2;
    using State = IndicatorState<Tag>;
    using Lane = IndicatorState<Tag>;
    struct Params {};  // no options; whatever is given is not read

    static std::optional<Params> parse(std::span<const double>) { return Params{}; }
    static std::uint64_t min_len(const Params&) { return 2; }
    static bool valid(std::span<const double>) { return true; }

    static lanes::Seed<Lane> seed(const common::Inputs<2>& in, const Params&, common::OptionalOutputs) {
        lanes::Seed<Lane> s;
        s.lane = Lane{start, in[0][0], in[1][0]};
        s.lookback = 1;
        s.in_pos = 1;
        s.outputs = common::allocate_outputs({in[0].size() - 1});
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        Kernel<Tag::rising, W> k;
        for (std::size_t j = 0; j < W; ++j) {
            ensure(b.inputs[j][0].size() == b.steps + 1 && b.inputs[j][1].size() == b.steps + 1 &&
                       b.outputs[j][0].size() == b.steps,
                   "volume index: lanes of unequal step");
            k.close[j] = b.inputs[j][0].data();
            k.volume[j] = b.inputs[j][1].data();
            k.out[j] = b.outputs[j][0].data();
            k.value[j] = &b.lanes[j]->index;
            k.factor[j] = 0.0;
        }
        lp::run_chains<W>(k, b.steps);
    }

    // The lanes carry the index alone; the last bar is the series' own.
    static State finish(const common::Inputs<2>& in, const Params&, Lane&& lane) {
        const std::size_t n = in[0].size();
        return State{lane.index, in[0][n - 1], in[1][n - 1]};
    }
};

}  // namespace kelvox::kernels::volume_index
