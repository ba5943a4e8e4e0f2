/*
 * Binds MD for Python: the binding lists one input series, the period option, the md output and
 * the optional sma output (the window mean, written only when optional output 0 is selected), and
 * puts md in one display group of volatility type before the macro registers the module.
 */
#include "indicators/md/md.hpp"
#include "indicators/md/md_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::md {

struct Binding : python::binder::Defaults {
    using Options = md::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"md"};
    static constexpr std::string_view opt_outs[] = {"sma"};
    static constexpr types::DisplayGroup groups[] = {{"md", "MD", outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"md", "Mean Deviation", ins, opts, outs, opt_outs, groups,
                                               types::IndicatorType::Volatility};

    static constexpr const char* class_doc = "";
    static constexpr const char* assets_doc = python::docs::standard_assets;
};

}  // namespace kelvox::indicators::md

KELVOX_BIND_MODULE(md, kelvox::indicators::md::Binding)
