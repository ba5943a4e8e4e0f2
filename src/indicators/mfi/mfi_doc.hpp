// Docstring bodies of the mfi submodule (the binder puts the text signature
// in front of each).
#pragma once

namespace kelvox::indicators::mfi::docs {

// Text for `indicator`: the returned mfi holds one value per bar after the first `period` (n -
// period in all), while typprice, when selected, holds one value for every bar, warm-up bars
// included.
inline constexpr const char* indicator = R"(Calculate MFI (Money Flow Index)

The share of the positive money flow in all money flow over the last `period` bars,
in percent. A bar's money flow is its typical price ((high + low + close) / 3) times
its volume, positive when the typical price rose against the previous bar, negative
when it fell, and neither when it stayed the same.

Parameters:
- inputs: List of numpy arrays [high, low, close, volume]
- options: List containing [period]
- optional_outputs: [True] also returns the typical price of every bar

Returns:
- Tuple of (outputs, state) where outputs is [mfi] or [mfi, typprice])";

// Text for the many-series entry point; each asset's outputs have the same layout as a single
// `indicator` call on that asset.
inline constexpr const char* simd_by_assets = R"(Calculate MFI (Money Flow Index) for multiple assets using SIMD operations

This function processes multiple assets simultaneously for improved performance
using SIMD (Single Instruction, Multiple Data) operations.

Parameters:
- inputs: Vector of asset inputs, where each asset contains [high, low, close, volume] arrays
- options: Vector containing [period] for the MFI calculation
- optional_outputs: [True] also returns each asset's typical price

Returns:
- Tuple of (outputs, states) where:
  - outputs: Vector of MFI results for each asset
  - states: Vector of MfiState objects for continuing calculations

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).)";

// Text for the continuation: each returned array gets one value per new bar, and empty or
// unequal-length inputs return an error and leave the state unchanged.
inline constexpr const char* batch_indicator = R"(Continue calculation with new data

Args:
    inputs: Array of input arrays [high, low, close, volume]

Returns:
    List of output arrays (for MFI: [mfi] or [mfi, typprice]))";

}  // namespace kelvox::indicators::mfi::docs
