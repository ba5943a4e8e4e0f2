#include "indicators/trima/trima.hpp"
#include "indicators/trima/trima_doc.hpp"
#include "indicators/trima/trima_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::trima {

struct Binding : python::binder::Defaults {
    using State = IndicatorState;
    static constexpr std::string_view module = "trima";
    static constexpr std::string_view state_class = "TrimaState";
    static constexpr std::size_t inputs = 1;
    static constexpr std::size_t options = 1;
    static constexpr const char* assets_doc = docs::simd_by_assets;

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"real"};
        static constexpr std::string_view opts[] = {"period"};
        static constexpr std::string_view outs[] = {"trima"};
        static constexpr types::DisplayGroup groups[] = {{"trima", "TRIMA", outs, "", types::DisplayType::Overlay}};
        static constexpr types::IndicatorInfo record{"trima", "Triangular Moving Average", ins, opts, outs, {},
                                                     groups, types::IndicatorType::Trend};
        return record;
    }

    KELVOX_ENTRY_POINTS(trima, 1)
    KELVOX_MIN_DATA(trima)
};

}  // namespace kelvox::indicators::trima

KELVOX_BIND_MODULE(trima, kelvox::indicators::trima::Binding)
