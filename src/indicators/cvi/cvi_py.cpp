#include "indicators/cvi/cvi.hpp"
#include "indicators/cvi/cvi_doc.hpp"
#include "indicators/cvi/cvi_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::cvi {

struct Binding : python::binder::Defaults {
    static constexpr std::string_view ins[] = {"high", "low"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"cvi"};
    static constexpr types::DisplayGroup groups[] = {{"cvi", "CVI", outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{
        "cvi", "Chaikin Volatility Indicator", ins, opts, outs, {}, groups, types::IndicatorType::Volatility};

    static constexpr const char* assets_doc = docs::simd_by_assets;

    // Twice the first option, truncated; an empty list asks for the one it needs.
    static python::binder::MinData min_data(std::span<const double> o) {
        if (o.empty()) return python::binder::need_options(1);
        return python::binder::min_len(math::widen(cvi::min_len(o[0])));
    }
};

}  // namespace kelvox::indicators::cvi

KELVOX_BIND_MODULE(cvi, kelvox::indicators::cvi::Binding)
