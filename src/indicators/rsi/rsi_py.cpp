#include "indicators/rsi/rsi.hpp"
#include "indicators/rsi/rsi_doc.hpp"
#include "indicators/rsi/rsi_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::rsi {

struct Binding : python::binder::FirstWording {
    using State = IndicatorState;
    static constexpr std::string_view module = "rsi";
    static constexpr std::string_view state_class = "RsiState";
    static constexpr std::size_t inputs = 1;
    static constexpr std::size_t options = 1;
    static constexpr std::string_view label = "RSI";
    static constexpr const char* class_doc = "RSI State wrapper for Python";
    static constexpr const char* get_info = "RSI State - internal state for Relative Strength Index";
    static constexpr bool repr = true;
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr const char* info_doc = docs::info;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = docs::batch_indicator;

    static constexpr auto range_check = python::binder::period_at_least_one;

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"real"};
        static constexpr std::string_view opts[] = {"period"};
        static constexpr std::string_view outs[] = {"rsi"};
        static constexpr types::DisplayGroup groups[] = {{"rsi", "RSI", outs, "", types::DisplayType::Indicator}};
        static constexpr types::IndicatorInfo record{"rsi", "Relative Strength Index", ins, opts, outs, {}, groups,
                                                     types::IndicatorType::Momentum};
        return record;
    }

    KELVOX_ENTRY_POINTS(rsi, 1)
    KELVOX_MIN_DATA(rsi)
};

}  // namespace kelvox::indicators::rsi

KELVOX_BIND_MODULE(rsi, kelvox::indicators::rsi::Binding)
