/*
 * Registers the roofing filter with the Python binder: one real input, the options ss_period and
 * hp_period, a required roofing output and an optional highpass output, with both outputs shown
 * together in one indicator display group.
 */
#include "indicators/roofingfilter/roofingfilter.hpp"
#include "indicators/roofingfilter/roofingfilter_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::roofingfilter {

struct Binding : python::binder::Defaults {
    using Options = roofingfilter::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"ss_period", "hp_period"};
    static constexpr std::string_view outs[] = {"roofing"};
    // Because highpass is optional, a lane run refuses with an internal error when only some of
    // its units select it.
    static constexpr std::string_view optional[] = {"highpass"};
    static constexpr std::string_view group_outs[] = {"roofing", "highpass"};
    static constexpr types::DisplayGroup groups[] = {
        {"roofing", "Ehlers Roofing Filter", group_outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{
        "roofingfilter", "Ehlers Roofing Filter", ins, opts, outs, optional, groups, types::IndicatorType::Math};
};

}  // namespace kelvox::indicators::roofingfilter

KELVOX_BIND_MODULE(roofingfilter, kelvox::indicators::roofingfilter::Binding)
