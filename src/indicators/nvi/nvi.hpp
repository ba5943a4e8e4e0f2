// Negative Volume Index: the volume index of kernels/volume_index.hpp that moves on
// bars whose volume falls below the bar before's. n bars give n - 1 values.
#pragma once
#include <span>
#include <string_view>

#include "kernels/volume_index.hpp"

namespace kelvox::indicators::nvi {

struct Tag {
    static constexpr std::string_view key = "nvi";
    static constexpr bool rising = false;
};

using Options = kernels::volume_index::Options;
using IndicatorState = kernels::volume_index::IndicatorState<Tag>;

// Options and the selection are not read.
inline Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                                    std::span<const double> options = {},
                                                                    common::OptionalOutputs = {}) {
    return kernels::volume_index::indicator<Tag>(inputs, options);
}

}  // namespace kelvox::indicators::nvi
