// Binding description shared by the four price transforms: no options, one
// output, and a multi-asset path only.
#pragma once
#include "kernels/price_transform.hpp"
#include "python/binder.hpp"

namespace kelvox::python::price_transform {

template <class S>
struct Binding : python::binder::Defaults {
    static constexpr bool has_options = false;

    template <std::size_t L, std::size_t N>
    static Result<python::binder::LaneResults<S>> by_assets(const std::array<common::Inputs<N>, L>& assets,
                                                            std::span<const double>, common::OptionalOutputs) {
        return kernels::price_transform::by_assets<S>(assets);
    }
    // Needs no options and reads none.
    static python::binder::MinData min_data(std::span<const double>) { return python::binder::min_len(1); }
};

}  // namespace kelvox::python::price_transform
