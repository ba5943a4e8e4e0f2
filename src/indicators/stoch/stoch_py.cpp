/*
 * Exposes the stochastic oscillator to Python. Binding gives the binder the input, option and
 * output names, one display group, the indicator metadata and the docstrings of stoch_doc.hpp, and
 * KELVOX_BIND_MODULE turns that into the stoch submodule. The computation comes from stoch.hpp and
 * the multi-asset entry points from stoch_lanes.hpp.
 */
#include "indicators/stoch/stoch.hpp"
#include "indicators/stoch/stoch_doc.hpp"
#include "indicators/stoch/stoch_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::stoch {

// First wording with the label "STOCH"; the wrapper tests the periods' range.
struct Binding : python::binder::FirstWording {
    using Options = stoch::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view opts[] = {"k_period", "k_slow", "d_period"};
    static constexpr std::string_view outs[] = {"stoch_k", "stoch_d"};
    // Both outputs are shown together under the one STOCH label.
    static constexpr types::DisplayGroup groups[] = {{"stoch", "STOCH", outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"stoch", "Stochastic Oscillator", ins,    opts,
                                               outs,    {},                      groups, types::IndicatorType::Momentum};

    static constexpr bool repr = true;
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr auto short_texts = python::docs::brief_short_texts;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = docs::batch_indicator;
};

}  // namespace kelvox::indicators::stoch

KELVOX_BIND_MODULE(stoch, kelvox::indicators::stoch::Binding)
