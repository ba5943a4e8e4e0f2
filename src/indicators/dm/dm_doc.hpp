// Docstring bodies of the dm submodule (the binder puts the text signature
// in front of each).
#pragma once

namespace kelvox::indicators::dm::docs {

inline constexpr const char* simd_by_assets = R"(Calculate DM (Directional Movement) for multiple assets using SIMD operations

Runs one period over 2, 4, 8 or 16 assets at once: the assets are packed into SIMD lanes
and advanced together. Each asset's series may have a length of its own.

Args:
    inputs: one pair [high, low] of arrays per asset
    options: [period]
    optional_outputs: optional list of booleans (DM has no optional outputs)

Returns:
    A tuple (outputs, states): outputs holds [plus_dm, minus_dm] per asset, in the order
    given, and states one DmState per asset that continues its series.

Only 2, 4, 8 or 16 assets are supported; compute other counts asset by asset with
indicator().)";

}  // namespace kelvox::indicators::dm::docs
