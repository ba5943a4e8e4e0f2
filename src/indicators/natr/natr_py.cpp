#include "indicators/natr/natr.hpp"
#include "indicators/natr/natr_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::natr {

// Second wording; the functions carry only their text signatures, and
// simd_by_assets takes optional_outputs without a default.
struct Binding : python::binder::Defaults {
    using State = IndicatorState;
    static constexpr std::string_view module = "natr";
    static constexpr std::string_view state_class = "NatrState";
    static constexpr std::size_t inputs = 3;
    static constexpr std::size_t options = 1;
    static constexpr bool assets_outputs_required = true;

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"high", "low", "close"};
        static constexpr std::string_view opts[] = {"period"};
        static constexpr std::string_view outs[] = {"natr"};
        static constexpr std::string_view opt_outs[] = {"atr", "tr"};
        static constexpr std::string_view g0[] = {"natr"};
        static constexpr std::string_view g1[] = {"atr", "tr"};
        static constexpr types::DisplayGroup groups[] = {{"natr", "NATR", g0, "", types::DisplayType::Indicator},
                                                         {"atr_tr", "True Range", g1, "", types::DisplayType::Indicator}};
        static constexpr types::IndicatorInfo record{"natr", "Normalized Average True Range", ins, opts, outs, opt_outs,
                                                     groups, types::IndicatorType::Volatility};
        return record;
    }

    KELVOX_ENTRY_POINTS(natr, 3)
    KELVOX_MIN_DATA(natr)
};

}  // namespace kelvox::indicators::natr

KELVOX_BIND_MODULE(natr, kelvox::indicators::natr::Binding)
