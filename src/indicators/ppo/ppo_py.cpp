/*
 * Registers PPO as the Python module ppo on the binder's FirstWording base. It has one real input
 * and short and long periods. The ppo line is shown as an indicator panel and the two EMAs as an
 * optional overlay. The docstrings come from ppo_doc.hpp, and the lane entry points are included.
 */
#include "indicators/ppo/ppo.hpp"
#include "indicators/ppo/ppo_doc.hpp"
#include "indicators/ppo/ppo_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::ppo {

struct Binding : python::binder::FirstWording {
    using Options = ppo::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"short_period", "long_period"};
    static constexpr std::string_view outs[] = {"ppo"};
    // Listed in the order of the optional_outputs booleans, short_ema then long_ema, the same as
    // the outputs that follow ppo.
    static constexpr std::string_view opt_outs[] = {"short_ema", "long_ema"};
    static constexpr types::DisplayGroup groups[] = {{"ppo", "PPO", outs, "", types::DisplayType::Indicator},
                                                     {"short_ema_long_ema", "EMAs", opt_outs, "",
                                                      types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"ppo", "Percentage Price Oscillator", ins, opts, outs, opt_outs, groups,
                                               types::IndicatorType::Momentum};

    static constexpr python::binder::Order order = python::binder::Order::OptionsFirst;
    static constexpr python::binder::IndicatorErrors indicator_errors = python::binder::IndicatorErrors::CalcValueError;
    static constexpr bool assets_outputs_required = true;
    static constexpr const char* indicator_doc = docs::indicator;
    // ppo_doc.hpp holds only the indicator text, so the batch method uses the shared listed_batch
    // text.
    static constexpr const char* batch_doc = python::docs::listed_batch;
};

}  // namespace kelvox::indicators::ppo

KELVOX_BIND_MODULE(ppo, kelvox::indicators::ppo::Binding)
