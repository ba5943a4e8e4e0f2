/*
 * Checks three core helpers. Input validation must report a short input before unequal lengths,
 * and period truncation must saturate in both directions. Output allocation must size optional
 * outputs only where the selection asks for them.
 */
#include "check.hpp"
#include "core/common.hpp"
#include "math/period.hpp"

using namespace kelvox;

TEST(validate_inputs_length_before_equality) {
    std::vector<double> a5(5), b5(5), a4(4), a6(6);
    using common::Slice;
    CHECK(common::validate_inputs(common::Inputs<2>{Slice(a5), Slice(b5)}, 5).ok());
    // The length-4 input fails as NotEnoughData even though the lengths also differ. This shows
    // the length check runs first.
    CHECK(common::validate_inputs(common::Inputs<2>{Slice(a4), Slice(b5)}, 5).error() == IndicatorError::NotEnoughData);
    // Both inputs reach the required 5 but differ from each other, so the result is InvalidInputs.
    CHECK(common::validate_inputs(common::Inputs<2>{Slice(a6), Slice(b5)}, 5).error() == IndicatorError::InvalidInputs);
    CHECK(common::validate_inputs(common::Inputs<3>{Slice(a6), Slice(a6), Slice(b5)}, 5).error() ==
          IndicatorError::InvalidInputs);
}

TEST(period_truncation_saturates) {
    // Truncation goes toward zero, so 2.9 becomes 2. Negative values and NaN give 0.
    CHECK_EQ(math::to_period(2.9), 2u);
    CHECK_EQ(math::to_period(-3.0), 0u);
    CHECK_EQ(math::to_period(std::nan("")), 0u);
    CHECK_EQ(math::to_period(1e300), math::u64_max);
    // 2^64 is one past the largest uint64 and saturates.
    CHECK_EQ(math::to_period(18446744073709551616.0), math::u64_max);
    // 2^53 + 1 has no exact double, so the literal rounds to 2^53, and that is returned exactly.
    CHECK_EQ(math::to_period(9007199254740993.0), 9007199254740992u);
    CHECK_EQ(math::sat_add(math::u64_max, 1), math::u64_max);
    // 2^40 times 2^40 is 2^80, which overflows and saturates.
    CHECK_EQ(math::sat_mul(1ull << 40, 1ull << 40), math::u64_max);
}

// Required outputs always sized; optional output i sized by its own length
// where entry i of the selection asks for it, and left empty where it does
// not or where the selection is shorter than the optional list.
TEST(allocate_outputs_sizes_by_selection) {
    const bool both[] = {true, true}, second[] = {false, true}, first[] = {true};
    struct Case {
        std::span<const bool> sel;
        std::vector<std::size_t> sizes;
    };
    // The fourth case's selection is shorter than the two optional outputs, so the second optional
    // output stays empty.
    const Case cases[] = {{{}, {7, 0, 0}}, {both, {7, 5, 9}}, {second, {7, 0, 9}}, {first, {7, 5, 0}}};
    for (const Case& c : cases) {
        const common::Outputs out = common::allocate_outputs({7}, common::OptionalOutputs{c.sel}, {5, 9});
        REQUIRE(out.size() == c.sizes.size());
        for (std::size_t i = 0; i < out.size(); ++i) CHECK_EQ(out[i].size(), c.sizes[i]);
    }
    // With no selection, each size is allocated as given, and a size of 0 gives an empty output.
    const common::Outputs plain = common::allocate_outputs({4, 0});
    REQUIRE(plain.size() == 2);
    CHECK_EQ(plain[0].size(), std::size_t{4});
    CHECK(plain[1].empty());
}
