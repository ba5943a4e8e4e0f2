#include "indicators/tema/tema.hpp"
#include "indicators/tema/tema_doc.hpp"
#include "indicators/tema/tema_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::tema {

struct Binding : python::binder::FirstWording {
    using State = IndicatorState;
    static constexpr std::string_view module = "tema";
    static constexpr std::string_view state_class = "TemaState";
    static constexpr std::size_t inputs = 1;
    static constexpr std::size_t options = 1;
    static constexpr std::string_view label = "TEMA";
    static constexpr const char* class_doc = "TEMA State wrapper for Python";
    static constexpr const char* get_info = "TEMA State - internal state for Triple Exponential Moving Average";
    static constexpr bool repr = true;
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr const char* info_doc = docs::info;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = docs::batch_indicator;

    static constexpr auto range_check = python::binder::period_at_least_one;

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"real"};
        static constexpr std::string_view opts[] = {"period"};
        static constexpr std::string_view outs[] = {"tema"};
        static constexpr std::string_view optional[] = {"dema", "ema"};
        static constexpr std::string_view group[] = {"tema", "dema", "ema"};
        static constexpr types::DisplayGroup groups[] = {{"tema", "EMAs", group, "", types::DisplayType::Overlay}};
        static constexpr types::IndicatorInfo record{"tema", "Triple Exponential Moving Average", ins, opts, outs,
                                                     optional, groups, types::IndicatorType::Trend};
        return record;
    }

    KELVOX_ENTRY_POINTS(tema, 1)
    KELVOX_MIN_DATA(tema)
};

}  // namespace kelvox::indicators::tema

KELVOX_BIND_MODULE(tema, kelvox::indicators::tema::Binding)
