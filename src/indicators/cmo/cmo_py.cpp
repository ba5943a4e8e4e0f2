#include "indicators/cmo/cmo.hpp"
#include "indicators/cmo/cmo_doc.hpp"
#include "indicators/cmo/cmo_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::cmo {

// Second wording; the computation tests the period's range itself. min_data
// reads the first option (an empty list names the count it needs) and
// ignores the rest.
struct Binding : python::binder::Defaults {
    using Options = cmo::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"cmo"};
    static constexpr types::DisplayGroup groups[] = {{"cmo", "CMO", outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"cmo", "Chande Momentum Oscillator", ins, opts, outs, {}, groups,
                                               types::IndicatorType::Momentum};

    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::cmo

KELVOX_BIND_MODULE(cmo, kelvox::indicators::cmo::Binding)
