/*
 * Registers QSTICK with the Python binder: the input names open and close, the option period, and
 * one output, qstick. It also supplies a single display group, momentum indicator metadata, and
 * the long docstring for `simd_by_assets`.
 */
#include "indicators/qstick/qstick.hpp"
#include "indicators/qstick/qstick_doc.hpp"
#include "indicators/qstick/qstick_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::qstick {

// Second wording; only simd_by_assets has a docstring beyond its signature.
struct Binding : python::binder::Defaults {
    using Options = qstick::Options;
    static constexpr std::string_view ins[] = {"open", "close"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"qstick"};
    static constexpr types::DisplayGroup groups[] = {{"qstick", "QSTICK", outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"qstick", "QStick", ins, opts, outs, {}, groups,
                                               types::IndicatorType::Momentum};
    // Only the multi-asset entry point gets a docstring body; the other entry points rely on the
    // binder's defaults.
    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::qstick

KELVOX_BIND_MODULE(qstick, kelvox::indicators::qstick::Binding)
