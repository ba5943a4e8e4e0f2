#include "indicators/zlema/zlema.hpp"
#include "indicators/zlema/zlema_doc.hpp"
#include "indicators/zlema/zlema_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::zlema {

struct Binding : python::binder::Defaults {
    using State = IndicatorState;
    static constexpr std::string_view module = "zlema";
    static constexpr std::string_view state_class = "ZlemaState";
    static constexpr std::size_t inputs = 1;
    static constexpr std::size_t options = 1;
    static constexpr const char* assets_doc = docs::simd_by_assets;

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"real"};
        static constexpr std::string_view opts[] = {"period"};
        static constexpr std::string_view outs[] = {"zlema"};
        static constexpr types::DisplayGroup groups[] = {{"zlema", "ZLEMA", outs, "", types::DisplayType::Overlay}};
        static constexpr types::IndicatorInfo record{"zlema", "Zero Lag Exponential Moving Average", ins, opts, outs,
                                                     {}, groups, types::IndicatorType::Trend};
        return record;
    }

    KELVOX_ENTRY_POINTS(zlema, 1)
    KELVOX_MIN_DATA(zlema)
};

}  // namespace kelvox::indicators::zlema

KELVOX_BIND_MODULE(zlema, kelvox::indicators::zlema::Binding)
