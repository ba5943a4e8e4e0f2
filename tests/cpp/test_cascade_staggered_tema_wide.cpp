// TEMA's cascade, in wide passes with its stages staggered both ways, at every pass size and
// output delay, for every selection of optional outputs, against the
// single-series steps. The staggering cases are split across files: their
// instantiations are the slowest of the suite to compile.
#include "cascade_cases.hpp"

using namespace cascade_cases;

TEST(tema_stages_staggered_in_wide_passes_equal_single_series) {
    for (std::size_t steps : cascade_steps) {
        wide_passes<tema::TemaDriver, tema::Cascade>(steps);
    }
}
