/*
 * Exposes the stochastic RSI to Python. Binding names one real input, the period option, the
 * stochrsi line and the optional rsi, and puts both lines in one display group. It also sets the
 * binder's argument order, its error mode and the docstrings, and KELVOX_BIND_MODULE registers it
 * as the stochrsi submodule.
 */
#include "indicators/stochrsi/stochrsi.hpp"
#include "indicators/stochrsi/stochrsi_doc.hpp"
#include "indicators/stochrsi/stochrsi_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::stochrsi {

struct Binding : python::binder::FirstWording {
    using Options = stochrsi::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"stochrsi"};
    static constexpr std::string_view opt_outs[] = {"rsi"};
    static constexpr std::string_view group[] = {"stochrsi", "rsi"};
    static constexpr types::DisplayGroup groups[] = {{"stochrsi", "STOCHRSI", group, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"stochrsi", "Stochastic RSI", ins, opts, outs, opt_outs, groups,
                                               types::IndicatorType::Momentum};

    static constexpr python::binder::Order order = python::binder::Order::OptionsFirst;
    static constexpr python::binder::IndicatorErrors indicator_errors =
        python::binder::IndicatorErrors::CalcValueError;
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    // The batch call uses the binder's shared listed_batch text rather than a text of its own.
    static constexpr const char* batch_doc = python::docs::listed_batch;
};

}  // namespace kelvox::indicators::stochrsi

KELVOX_BIND_MODULE(stochrsi, kelvox::indicators::stochrsi::Binding)
