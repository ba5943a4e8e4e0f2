// Binding description shared by the four price transforms.
#pragma once
#include "kernels/price_transform.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::price_transform {

template <class S, std::size_t N>
struct Binding : python::binder::Defaults {
    using State = S;
    static constexpr std::size_t inputs = N;
    static constexpr std::size_t options = 0;
    static constexpr bool has_options = false;

    static Result<std::pair<common::Outputs, S>> compute(const common::Inputs<N>& in, std::span<const double>,
                                                             common::OptionalOutputs) {
        return price_transform::indicator<S>(in);
    }
    template <std::size_t L>
    static Result<python::binder::LaneResults<S>> by_assets(const std::array<common::Inputs<N>, L>& assets,
                                                                std::span<const double>, common::OptionalOutputs) {
        return price_transform::by_assets<S>(assets);
    }
    template <std::size_t L>
    static Result<python::binder::LaneResults<S>> by_options(const common::Inputs<N>&,
                                                                 const std::array<std::span<const double>, L>&,
                                                                 common::OptionalOutputs) {
        return IndicatorError::InvalidOptions;  // not exposed
    }
    // Needs no options and reads none.
    static python::binder::MinData min_data(std::span<const double>) { return python::binder::min_len(1); }
};

}  // namespace kelvox::indicators::price_transform
