#include "indicators/tr/tr.hpp"
#include "indicators/tr/tr_doc.hpp"
#include "indicators/tr/tr_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::tr {

// Second wording, no options and no multi-option path.
struct Binding : python::binder::Defaults {
    using State = IndicatorState;
    static constexpr std::string_view module = "tr";
    static constexpr std::string_view state_class = "TrState";
    static constexpr std::size_t inputs = 3;
    static constexpr std::size_t options = 0;
    static constexpr bool has_options = false;
    static constexpr const char* assets_doc = docs::simd_by_assets;

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"high", "low", "close"};
        static constexpr std::string_view outs[] = {"tr"};
        static constexpr types::DisplayGroup groups[] = {{"tr", "True Range", outs, "", types::DisplayType::Indicator}};
        static constexpr types::IndicatorInfo record{"tr", "True Range", ins, {}, outs, {}, groups,
                                                     types::IndicatorType::Volatility};
        return record;
    }

    KELVOX_COMPUTE(tr, 3)
    KELVOX_BY_ASSETS(tr, 3)
    // The list is converted (a non-number is a TypeError) and not read.
    static python::binder::MinData min_data(std::span<const double> o) { return python::binder::min_len(tr::min_data(o)); }
};

}  // namespace kelvox::indicators::tr

KELVOX_BIND_MODULE(tr, kelvox::indicators::tr::Binding)
