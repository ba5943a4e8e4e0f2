#include "indicators/mom/mom.hpp"
#include "indicators/mom/mom_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::mom {

// Second wording; the functions carry only their text signatures.
struct Binding : python::binder::Defaults {
    using State = IndicatorState;
    static constexpr std::string_view module = "mom";
    static constexpr std::string_view state_class = "MomState";
    static constexpr std::size_t inputs = 1;
    static constexpr std::size_t options = 1;

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"real"};
        static constexpr std::string_view opts[] = {"period"};
        static constexpr std::string_view outs[] = {"mom"};
        static constexpr types::DisplayGroup groups[] = {{"mom", "MOM", outs, "", types::DisplayType::Indicator}};
        static constexpr types::IndicatorInfo record{"mom", "Momentum", ins, opts, outs, {}, groups,
                                                     types::IndicatorType::Momentum};
        return record;
    }

    KELVOX_ENTRY_POINTS(mom, 1)
    KELVOX_MIN_DATA(mom)
};

}  // namespace kelvox::indicators::mom

KELVOX_BIND_MODULE(mom, kelvox::indicators::mom::Binding)
