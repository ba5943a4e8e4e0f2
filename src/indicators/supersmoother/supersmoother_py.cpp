/*
 * Registers the Ehlers super smoother as the supersmoother Python submodule. Binding keeps the
 * binder's defaults and adds only names, one overlay display group and the metadata: one real
 * input, a period option, one output and the Math category.
 */
#include "indicators/supersmoother/supersmoother.hpp"
#include "indicators/supersmoother/supersmoother_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::supersmoother {

struct Binding : python::binder::Defaults {
    using Options = supersmoother::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"supersmoother"};
    static constexpr types::DisplayGroup groups[] = {
        {"supersmoother", "Ehlers Super Smoother", outs, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{
        "supersmoother", "Ehlers Super Smoother", ins, opts, outs, {}, groups, types::IndicatorType::Math};
};

}  // namespace kelvox::indicators::supersmoother

KELVOX_BIND_MODULE(supersmoother, kelvox::indicators::supersmoother::Binding)
