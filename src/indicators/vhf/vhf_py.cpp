/*
 * Registers VHF as a Python module. The Binding record supplies one input series, one option, one
 * output, the display group and the trend category, along with the multi-asset docstring. The
 * macro at the end builds the module from that record.
 */
#include "indicators/vhf/vhf.hpp"
#include "indicators/vhf/vhf_doc.hpp"
#include "indicators/vhf/vhf_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::vhf {

struct Binding : python::binder::Defaults {
    using Options = vhf::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"vhf"};
    static constexpr types::DisplayGroup groups[] = {{"vhf", "VHF", outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"vhf", "Vertical Horizontal Filter", ins, opts, outs, {}, groups,
                                               types::IndicatorType::Trend};

    static constexpr const char* class_doc = "";
    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::vhf

KELVOX_BIND_MODULE(vhf, kelvox::indicators::vhf::Binding)
