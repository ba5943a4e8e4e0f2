// The volume indices, NVI and PVI: an index from 1000.0 that moves only on
// bars whose volume falls below (NVI) or rises above (PVI) the bar before,
// multiplied there by the ratio of the close to the previous close (the
// ratio first, then the product). The two modules are this one computation
// with the volume comparison reversed and their own names; each declares a
// tag and takes its option facts, record, computation and lane driver from
// here.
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
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/packs.hpp"
#include "kernels/price_transform.hpp"
#include "kernels/running_total.hpp"
#include "kernels/total_chains.hpp"
#include "math/period.hpp"

namespace kelvox::kernels::volume_index {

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

// No options; a call needs two bars.
using Options = price_transform::NoOptions<2>;

template <class Tag>
struct IndicatorState;

// A volume index as a running total over bars (kernels/running_total.hpp):
// close and volume, each bar's factor against the bar before, multiplied in.
template <class Tag>
struct Bars {
    static constexpr std::size_t inputs = 2;
    using Op = running_total::Multiply;
    using Record = IndicatorState<Tag>;
    using Options = volume_index::Options;
    static constexpr double start = volume_index::start;
    template <class Prev, class Cur>
    static auto term(Prev prev, Cur cur) {
        return factor<Tag::rising>(prev(0), cur(0), prev(1), cur(1));
    }
    static double last(const Record& r, std::size_t s) { return s == 0 ? r.close : r.volume; }
    template <class At>
    static Record record(double total, At at) {
        return {total, at(0), at(1)};
    }
    static double& total(Record& r) { return r.index; }
};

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

    // [index], one value per new bar. No new bars is NotEnoughData, a volume
    // of another length InvalidInputs; both leave the state as it was.
    Result<common::Outputs> batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs = {}) {
        return running_total::advance<Bars<Tag>>(*this, inputs);
    }

    // Three numbers: any record continues.
    json::state_check::Verdict validate() const { return std::nullopt; }
};

// [index] of n - 1 values, value j belonging to bar j + 1: bar 0 seeds the
// previous close and volume. Fewer than two closes is NotEnoughData, a
// volume of another length InvalidInputs.
template <class Tag>
Result<std::pair<common::Outputs, IndicatorState<Tag>>> indicator(const common::Inputs<2>& inputs,
                                                                  std::span<const double> options) {
    if (auto c = options::check<Options>(inputs, options); !c) return c.error();
    return running_total::whole<Bars<Tag>>(inputs);
}

// The lane spec of a volume index (multi-asset path only): each series joins
// at bar 1 with the index at 1000.0.
template <class Tag>
using Driver = running_total::Driver<Bars<Tag>>;

}  // namespace kelvox::kernels::volume_index
