/*
 * Describes NVI to the Python binder: close and volume in and one nvi output. There are no
 * options, which has_options records and the empty option list in info matches.
 */
#include "indicators/nvi/nvi.hpp"
#include "indicators/nvi/nvi_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::nvi {

// Second wording, no options, no multi-option path; simd_by_assets takes
// optional_outputs without a default.
struct Binding : python::binder::Defaults {
    using Options = nvi::Options;
    static constexpr std::string_view ins[] = {"close", "volume"};
    static constexpr std::string_view outs[] = {"nvi"};
    static constexpr types::DisplayGroup groups[] = {{"nvi", "NVI", outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"nvi", "Negative Volume Index", ins, {}, outs, {}, groups,
                                               types::IndicatorType::Volume};

    static constexpr bool has_options = false;
    static constexpr bool assets_outputs_required = true;
};

}  // namespace kelvox::indicators::nvi

KELVOX_BIND_MODULE(nvi, kelvox::indicators::nvi::Binding)
