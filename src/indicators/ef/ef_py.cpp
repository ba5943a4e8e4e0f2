#include "indicators/ef/ef.hpp"
#include "indicators/ef/ef_doc.hpp"
#include "indicators/ef/ef_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::ef {

// The range test of `indicator`, in this module's words; NaN fails it.
inline const char* period_in_range(std::span<const double> o) {
    return o[0] >= 1.0 ? nullptr : "Invalid options: period >= 1";
}

// First wording, mixed-case label. Registered, but not named by
// list_indicators.
struct Binding : python::binder::FirstWording {
    using State = IndicatorState;
    static constexpr std::string_view module = "ef";
    static constexpr std::string_view state_class = "EfState";
    static constexpr std::size_t inputs = 1;
    static constexpr std::size_t options = 1;
    static constexpr std::string_view label = "Ef";
    static constexpr const char* class_doc = "Efficiency Ratio State wrapper for Python";
    static constexpr const char* get_info = "Ef State - internal state for Efficiency Ratio";
    static constexpr bool repr = true;
    // Text signatures only, on every callable.
    static constexpr const char* min_data_doc = docs::none;
    static constexpr const char* getstate_doc = docs::none;
    static constexpr const char* setstate_doc = docs::none;
    static constexpr const char* get_info_doc = docs::none;

    static constexpr auto range_check = period_in_range;

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"real"};
        static constexpr std::string_view opts[] = {"period"};
        static constexpr std::string_view outs[] = {"ef"};
        static constexpr types::DisplayGroup groups[] = {{"ef", "EF", outs, "", types::DisplayType::Indicator}};
        static constexpr types::IndicatorInfo record{"ef", "Efficiency Ratio", ins, opts, outs, {}, groups,
                                                     types::IndicatorType::Trend};
        return record;
    }

    KELVOX_ENTRY_POINTS(ef, 1)
    KELVOX_MIN_DATA(ef)
};

}  // namespace kelvox::indicators::ef

KELVOX_BIND_MODULE(ef, kelvox::indicators::ef::Binding)
