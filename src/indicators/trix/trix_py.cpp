/*
 * Registers TRIX with the Python binder: one input "real", one option "period", the output "trix",
 * and the optional outputs tema, dema and ema. The display has two groups: the rate in its own
 * indicator panel, and the three averages drawn as an overlay. FirstWording, the options-first
 * order and the ValueError setting shape how the wrapper checks arguments and reports errors. The
 * three docstrings come from the doc header.
 */
#include "indicators/trix/trix.hpp"
#include "indicators/trix/trix_doc.hpp"
#include "indicators/trix/trix_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::trix {

struct Binding : python::binder::FirstWording {
    using Options = trix::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"trix"};
    static constexpr std::string_view optional[] = {"tema", "dema", "ema"};
    static constexpr std::string_view trix_group[] = {"trix"};
    // The first group holds only the rate; the second holds the optional averages in the same
    // order as optional.
    static constexpr types::DisplayGroup groups[] = {
        {"trix", "TRIX", trix_group, "", types::DisplayType::Indicator},
        {"tema_dema_ema", "EMAs", optional, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"trix", "Triple Exponential Oscillator (TRIX)", ins, opts, outs,
                                               optional, groups, types::IndicatorType::Trend};

    // The option count is checked before the input count, there is no range
    // check in the wrapper, and a computation error is a ValueError.
    static constexpr python::binder::Order order = python::binder::Order::OptionsFirst;
    static constexpr python::binder::IndicatorErrors indicator_errors =
        python::binder::IndicatorErrors::CalcValueError;
    // The text given when the option list does not hold exactly one value.
    static constexpr std::string_view min_data_count_message = "TRIX requires exactly 1 option: period";
    // Description attached to the returned TRIX state.
    static constexpr const char* get_info = "TRIX State - internal state for Triple Exponential Oscillator";
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = docs::batch_indicator;
};

}  // namespace kelvox::indicators::trix

KELVOX_BIND_MODULE(trix, kelvox::indicators::trix::Binding)
