// Docstring bodies of the ad submodule (the binder puts the text signature in
// front of each); only simd_by_assets has one.
#pragma once

namespace kelvox::indicators::ad::docs {

// The raw string keeps its line breaks and indentation as written, since they form the docstring's
// layout. The example's (4, 5) is four assets by five AD values: one value per bar of each
// five-bar asset, with no warm-up. The input order high, low, close, volume is the order the
// binding declares.
inline constexpr const char* simd_by_assets = R"(Calculate AD (Accumulation/Distribution) for multiple assets using SIMD operations

Processes several assets at once for speed. AD is a running measure of money flow: each
bar adds its volume weighted by where the close lies within the bar's high-low range.

Args:
    inputs: one list [high, low, close, volume] of arrays per asset
    options: an empty list (AD has no options)
    optional_outputs: an optional list of booleans; AD has no optional outputs

Returns:
    A tuple (outputs, states): per asset the list holding its AD line (one value per bar),
    and one AdState per asset for continuing, both in the order given.

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> rng = np.random.default_rng(0)
    >>> assets = []
    >>> for _ in range(4):
    ...     close = 100 + rng.standard_normal(5).cumsum()
    ...     assets.append([close + 1.0, close - 1.0, close, np.full(5, 1000.0)])
    >>> outputs, states = ke.indicators.ad.simd_by_assets(assets, [])
    >>> len(outputs), len(outputs[0][0])
    (4, 5)

Only 2, 4, 8 or 16 assets are supported; for other counts call indicator once per asset.)";

}  // namespace kelvox::indicators::ad::docs
