#include "indicators/tr/tr.hpp"
#include "indicators/tr/tr_doc.hpp"
#include "indicators/tr/tr_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::tr {

// Second wording, no options and no multi-option path; min_data reads no
// option (the list is converted, so a non-number is still a TypeError).
struct Binding : python::binder::Defaults {
    using Options = tr::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view outs[] = {"tr"};
    static constexpr types::DisplayGroup groups[] = {{"tr", "True Range", outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"tr", "True Range", ins,    {},
                                               outs, {},           groups, types::IndicatorType::Volatility};

    static constexpr bool has_options = false;
    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::tr

KELVOX_BIND_MODULE(tr, kelvox::indicators::tr::Binding)
