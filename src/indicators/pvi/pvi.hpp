// Positive Volume Index: the volume index of kernels/volume_index.hpp that moves on
// bars whose volume rises above the bar before's. n bars give n - 1 values.
#pragma once
#include <span>
#include <string_view>

#include "kernels/volume_index.hpp"

namespace kelvox::indicators::pvi {

struct Tag {
    static constexpr std::string_view key = "pvi";
    static constexpr bool rising = true;
};

using Options = kernels::volume_index::Options;
using IndicatorState = kernels::volume_index::IndicatorState<Tag>;

// Options and the selection are not read.
inline Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                                    std::span<const double> options = {},
                                                                    common::OptionalOutputs = {}) {
    return kernels::volume_index::indicator<Tag>(inputs, options);
}

}  // namespace kelvox::indicators::pvi
