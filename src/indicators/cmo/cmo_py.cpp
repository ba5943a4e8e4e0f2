#include "indicators/cmo/cmo.hpp"
#include "indicators/cmo/cmo_doc.hpp"
#include "indicators/cmo/cmo_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::cmo {

// Second wording; the computation tests the period's range itself.
struct Binding : python::binder::Defaults {
    using State = IndicatorState;
    static constexpr std::string_view module = "cmo";
    static constexpr std::string_view state_class = "CmoState";
    static constexpr std::size_t inputs = 1;
    static constexpr std::size_t options = 1;
    static constexpr const char* assets_doc = docs::simd_by_assets;

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"real"};
        static constexpr std::string_view opts[] = {"period"};
        static constexpr std::string_view outs[] = {"cmo"};
        static constexpr types::DisplayGroup groups[] = {{"cmo", "CMO", outs, "", types::DisplayType::Indicator}};
        static constexpr types::IndicatorInfo record{"cmo", "Chande Momentum Oscillator", ins, opts, outs, {}, groups,
                                                     types::IndicatorType::Momentum};
        return record;
    }

    KELVOX_ENTRY_POINTS(cmo, 1)
    // Reads the first option; an empty list names the count it needs.
    KELVOX_MIN_DATA(cmo)
};

}  // namespace kelvox::indicators::cmo

KELVOX_BIND_MODULE(cmo, kelvox::indicators::cmo::Binding)
