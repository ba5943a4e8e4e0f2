// The interface of every resumable indicator state: batch_indicator continues
// the computation over new inputs of N series and updates the state in place.
#pragma once
#include <concepts>
#include <cstddef>

#include "common/common.hpp"

namespace kelvox::indicator_types {

template <class S, std::size_t N>
concept TIndicatorState = requires(S& s, const common::Inputs<N>& in, common::OptionalOutputs sel) {
    { s.batch_indicator(in, sel) } -> std::same_as<Result<common::Outputs>>;
};

}  // namespace kelvox::indicator_types
