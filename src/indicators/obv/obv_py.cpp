#include "indicators/obv/obv.hpp"
#include "indicators/obv/obv_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::obv {

// Second wording, no options and no multi-option path; no docstrings beyond
// the text signatures, and an empty class docstring.
struct Binding : python::binder::Defaults {
    using Options = obv::Options;
    static constexpr std::string_view ins[] = {"close", "volume"};
    static constexpr std::string_view outs[] = {"obv"};
    static constexpr types::DisplayGroup groups[] = {{"obv", "OBV", outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"obv", "On-Balance Volume", ins, {}, outs, {}, groups,
                                               types::IndicatorType::Volume};

    static constexpr bool has_options = false;
    static constexpr const char* class_doc = "";
};

}  // namespace kelvox::indicators::obv

KELVOX_BIND_MODULE(obv, kelvox::indicators::obv::Binding)
