/*
 * Registers the homodyne discriminator with the Python binder. It takes one input series, real,
 * and gives one output, dc_period. That output forms a single display group in the cycle category,
 * with no display offset. It declares no options, no optional outputs and an empty class
 * docstring.
 */
#include "indicators/homodynediscriminator/homodynediscriminator.hpp"
#include "indicators/homodynediscriminator/homodynediscriminator_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::homodynediscriminator {

struct Binding : python::binder::Defaults {
    using Options = homodynediscriminator::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view outs[] = {"dc_period"};
    static constexpr types::DisplayGroup groups[] = {
        {"homodynediscriminator", "Ehlers Homodyne Discriminator", outs, "", types::DisplayType::Indicator}};
    // The empty braces are the option names and optional outputs. The option list stays empty,
    // matching has_options below.
    static constexpr types::IndicatorInfo info{"homodynediscriminator", "Ehlers Homodyne Discriminator", ins, {}, outs,
                                               {}, groups, types::IndicatorType::Cycle};
    static constexpr const char* class_doc = "";
    static constexpr bool has_options = false;
};

}  // namespace kelvox::indicators::homodynediscriminator

// Builds the module from Binding's info record under the name homodynediscriminator.
KELVOX_BIND_MODULE(homodynediscriminator, kelvox::indicators::homodynediscriminator::Binding)
