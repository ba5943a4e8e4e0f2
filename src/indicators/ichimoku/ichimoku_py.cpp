/*
 * Registers Ichimoku with the Python binder. It reads high, low and close, and takes the short and
 * long periods as options. The four lines are always computed, and the lagging span only on
 * request. The computed values are not shifted in time, so the display groups carry the offsets:
 * +long_period for the leading spans and -long_period for the lagging span.
 */
#include "indicators/ichimoku/ichimoku.hpp"
#include "indicators/ichimoku/ichimoku_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::ichimoku {

struct Binding : python::binder::Defaults {
    using Options = ichimoku::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    // These are read in order: o[0] is the short period and o[1] the long. A call is valid only
    // with short >= 1 and long > short.
    static constexpr std::string_view opts[] = {"short_period", "long_period"};
    static constexpr std::string_view outs[] = {"conversion", "base", "leading_span_a", "leading_span_b"};
    // Outputs a copy of close, filled only when selected; otherwise it is left empty.
    static constexpr std::string_view opt_outs[] = {"lagging_span"};
    static constexpr std::string_view g0[] = {"conversion", "base"};
    static constexpr std::string_view g1[] = {"leading_span_a", "leading_span_b"};
    static constexpr std::string_view g2[] = {"lagging_span"};
    // The conversion and base lines overlay price as given. The leading spans are offset forward
    // and the lagging span backward by long_period.
    static constexpr types::DisplayGroup groups[] = {
        {"Conversion_Base", "Tenkan-sel & Kijun-sen", g0, "", types::DisplayType::Overlay},
        {"leading", "Senkou Span A & Senkou Span B", g1, "+long_period", types::DisplayType::Overlay},
        {"close", "Chikou Span", g2, "-long_period", types::DisplayType::Price}};
    static constexpr types::IndicatorInfo info{"ichimoku", "Ichimoku", ins, opts, outs, opt_outs, groups,
                                               types::IndicatorType::Trend};
};

}  // namespace kelvox::indicators::ichimoku

KELVOX_BIND_MODULE(ichimoku, kelvox::indicators::ichimoku::Binding)
