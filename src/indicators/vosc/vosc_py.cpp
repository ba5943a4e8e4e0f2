/*
 * Registers VOSC with the Python module. Binding's static arrays name the one volume input, the
 * two period options, the vosc output and the two optional means, and group them for display. The
 * multi-asset call gets its long docstring from vosc_doc.hpp.
 */
#include "indicators/vosc/vosc.hpp"
#include "indicators/vosc/vosc_doc.hpp"
#include "indicators/vosc/vosc_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::vosc {

// Second wording; only simd_by_assets has a docstring beyond its signature.
struct Binding : python::binder::Defaults {
    using Options = vosc::Options;
    static constexpr std::string_view ins[] = {"volume"};
    static constexpr std::string_view opts[] = {"short_period", "long_period"};
    static constexpr std::string_view outs[] = {"vosc"};
    // Optional outputs follow the main one, so short_sma is output 1 and long_sma is output 2: the
    // indices vosc_lanes.hpp tests to pick its kernel.
    static constexpr std::string_view optional[] = {"short_sma", "long_sma"};
    static constexpr std::string_view vosc_group[] = {"vosc"};
    static constexpr types::DisplayGroup groups[] = {
        {"vosc", "VOSC", vosc_group, "", types::DisplayType::Indicator},
        {"short_sma_long_sma", "Volume SMAs", optional, "", types::DisplayType::Volume}};
    static constexpr types::IndicatorInfo info{"vosc", "Volume Oscillator", ins, opts, outs, optional, groups,
                                               types::IndicatorType::Volume};
    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::vosc

KELVOX_BIND_MODULE(vosc, kelvox::indicators::vosc::Binding)
