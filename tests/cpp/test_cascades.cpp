// The EMA cascades (DEMA, TEMA) over lanes give lane for lane the
// single-series results through their lane descriptions, for every selection of
// optional outputs, and their warm-ups in lanes equal each unit's own.
#include "cascade_cases.hpp"

using namespace cascade_cases;

TEST(cascade_warm_ups_in_lanes_equal_single_warm_ups) {
    for (std::uint64_t period : {1, 2, 3, 14, 200}) {
        cascade_warm_ups<dema::DemaDriver, dema::Cascade, 16>(period);
        cascade_warm_ups<dema::DemaDriver, dema::Cascade, 4>(period);
        cascade_warm_ups<tema::TemaDriver, tema::Cascade, 16>(period);
        cascade_warm_ups<tema::TemaDriver, tema::Cascade, 2>(period);
        cascade_warm_ups<tema::TemaDriver, tema::Cascade, 1>(period);
    }
}


TEST(cascade_lanes_equal_single_series_at_every_width) {
    for (std::size_t steps : cascade_steps) {
        cascade_lanes<dema::DemaDriver, dema::Cascade, 1>(steps);
        cascade_lanes<dema::DemaDriver, dema::Cascade, 2>(steps);
        cascade_lanes<dema::DemaDriver, dema::Cascade, 4>(steps);
        cascade_lanes<dema::DemaDriver, dema::Cascade, 8>(steps);
        cascade_lanes<dema::DemaDriver, dema::Cascade, 16>(steps);
        cascade_lanes<tema::TemaDriver, tema::Cascade, 1>(steps);
        cascade_lanes<tema::TemaDriver, tema::Cascade, 2>(steps);
        cascade_lanes<tema::TemaDriver, tema::Cascade, 4>(steps);
        cascade_lanes<tema::TemaDriver, tema::Cascade, 8>(steps);
        cascade_lanes<tema::TemaDriver, tema::Cascade, 16>(steps);
    }
}
