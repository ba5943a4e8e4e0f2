/*
 * Registers the Fisher transform with the Python binder: Binding names its inputs, its period
 * option and its two outputs, and KELVOX_BIND_MODULE builds the module from it.
 */
#include "indicators/fisher/fisher.hpp"
#include "indicators/fisher/fisher_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::fisher {

struct Binding : python::binder::Defaults {
    using Options = fisher::Options;
    static constexpr std::string_view ins[] = {"high", "low"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"fisher", "fisher_signal"};
    // A single display group holds both outputs, so fisher and fisher_signal plot together as one
    // indicator.
    static constexpr types::DisplayGroup groups[] = {{"fisher", "FISHER", outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"fisher", "Fisher Transform", ins, opts, outs, {}, groups,
                                               types::IndicatorType::Momentum};

    static constexpr const char* assets_doc = python::docs::standard_assets;
};

}  // namespace kelvox::indicators::fisher

KELVOX_BIND_MODULE(fisher, kelvox::indicators::fisher::Binding)
