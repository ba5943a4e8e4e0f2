#include "indicators/ad/ad.hpp"
#include "indicators/ad/ad_doc.hpp"
#include "indicators/ad/ad_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::ad {

// Second wording, no options and no multi-option path; min_data reads no
// option (the list is converted, so a non-number is still a TypeError).
struct Binding : python::binder::Defaults {
    using Options = ad::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close", "volume"};
    static constexpr std::string_view outs[] = {"ad"};
    static constexpr types::DisplayGroup groups[] = {{"ad", "AD", outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"ad", "Accumulation/Distribution Line", ins, {}, outs, {}, groups,
                                               types::IndicatorType::Volume};

    static constexpr bool has_options = false;
    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::ad

KELVOX_BIND_MODULE(ad, kelvox::indicators::ad::Binding)
