#include "indicators/pivotpoint/pivotpoint.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::pivotpoint {

struct Binding : python::binder::Defaults {
    using State = IndicatorState;
    static constexpr std::string_view module = "pivotpoint";
    static constexpr std::string_view state_class = "PivotpointState";
    static constexpr std::size_t inputs = 3;
    static constexpr std::size_t options = 1;
    static constexpr bool has_assets = false;
    static constexpr bool has_options = false;

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"high", "low", "close"};
        static constexpr std::string_view opts[] = {"period"};
        static constexpr std::string_view outs[] = {"s3", "s2", "s1", "pp", "r1", "r2", "r3"};
        static constexpr types::DisplayGroup groups[] = {
            {"pivotpoint", "PIVOTPOINT", outs, "", types::DisplayType::Overlay}};
        static constexpr types::IndicatorInfo record{"pivotpoint", "Pivot Point", ins, opts, outs, {}, groups,
                                                     types::IndicatorType::Trend};
        return record;
    }

    KELVOX_COMPUTE(pivotpoint, 3)
    // The truncated period itself; no count check of its own, an empty list
    // asks for the one option it reads.
    KELVOX_MIN_DATA(pivotpoint)
};

}  // namespace kelvox::indicators::pivotpoint

KELVOX_BIND_MODULE(pivotpoint, kelvox::indicators::pivotpoint::Binding)
