// Binding description shared by the price transforms: no options, one
// output, and a multi-asset path only.
#pragma once
#include "kernels/price_transform.hpp"
#include "python/binder.hpp"

namespace kelvox::python::price_transform {

template <class S>
struct Binding : python::binder::Defaults {
    using Options = kernels::price_transform::Options;
    static constexpr bool has_options = false;

    template <std::size_t L, std::size_t N>
    static Result<python::binder::LaneResults<S>> by_assets(const std::array<common::Inputs<N>, L>& assets,
                                                            std::span<const double> options, common::OptionalOutputs) {
        return kernels::price_transform::by_assets<S>(assets, options);
    }
};

}  // namespace kelvox::python::price_transform
