#include "indicators/hilberttransform/hilberttransform.hpp"
#include "indicators/hilberttransform/hilberttransform_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::hilberttransform {

struct Binding : python::binder::Defaults {
    using Options = hilberttransform::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"ss_period", "hp_period"};
    static constexpr std::string_view outs[] = {"in_phase", "quadrature"};
    static constexpr std::string_view optional[] = {"roofing", "highpass"};
    static constexpr std::string_view group_outs[] = {"in_phase", "quadrature", "roofing", "highpass"};
    static constexpr types::DisplayGroup groups[] = {
        {"hilberttransform", "Hilbert Transform", group_outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{
        "hilberttransform", "Hilbert Transform", ins, opts, outs, optional, groups, types::IndicatorType::Math};
};

}  // namespace kelvox::indicators::hilberttransform

KELVOX_BIND_MODULE(hilberttransform, kelvox::indicators::hilberttransform::Binding)
