#include "indicators/psar/psar.hpp"
#include "indicators/psar/psar_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::psar {

// Second wording; an empty class docstring, the functions carry only their
// text signatures, simd_by_assets takes optional_outputs without a default,
// and min_data answers 2 whatever the options.
struct Binding : python::binder::Defaults {
    using Options = psar::Options;
    static constexpr std::string_view ins[] = {"high", "low"};
    static constexpr std::string_view opts[] = {"acceleration_factor", "max_acceleration_factor"};
    static constexpr std::string_view outs[] = {"psar"};
    static constexpr types::DisplayGroup groups[] = {{"psar", "PSAR", outs, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"psar", "Parabolic SAR", ins, opts, outs, {}, groups,
                                               types::IndicatorType::Trend};

    static constexpr const char* class_doc = "";
    static constexpr bool assets_outputs_required = true;
    static python::binder::MinData min_data(std::span<const double> o) {
        return python::binder::min_len(Options::min_data(o));
    }
};

}  // namespace kelvox::indicators::psar

KELVOX_BIND_MODULE(psar, kelvox::indicators::psar::Binding)
