#include "indicators/mfi/mfi.hpp"
#include "indicators/mfi/mfi_doc.hpp"
#include "indicators/mfi/mfi_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::mfi {

// First wording, the option count tested before the input count, no range
// test in the wrapper, and computation errors of `indicator` raised as
// ValueError "Calculation error: {}".
struct Binding : python::binder::FirstWording {
    using Options = mfi::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close", "volume"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"mfi"};
    static constexpr std::string_view optional[] = {"typprice"};
    static constexpr types::DisplayGroup groups[] = {
        {"mfi", "MFI", outs, "", types::DisplayType::Indicator},
        {"typprice", "Typical Price", optional, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"mfi", "Money Flow Index", ins,    opts,
                                               outs,  optional,           groups, types::IndicatorType::Volume};

    static constexpr auto order = python::binder::Order::OptionsFirst;
    static constexpr auto indicator_errors = python::binder::IndicatorErrors::CalcValueError;
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = docs::batch_indicator;
};

}  // namespace kelvox::indicators::mfi

KELVOX_BIND_MODULE(mfi, kelvox::indicators::mfi::Binding)
