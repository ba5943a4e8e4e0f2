// Docstrings of the ultosc submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::ultosc::docs {

// Help text shown after the signature of the ultosc simd_by_assets entry point, handed to the
// binder through Binding::assets_doc. It is a raw string literal, so its line breaks and fenced
// example reach the user exactly as written. In the example, high and low sit one unit above and
// below close on every bar. The options give the three periods in short, medium, long order,
// matching Binding::opts.
inline constexpr const char* simd_by_assets = R"(Calculate Ultimate Oscillator for multiple assets using SIMD operations

This function processes multiple assets simultaneously for improved performance
using SIMD (Single Instruction, Multiple Data) operations.

Parameters:
- inputs: Vector of asset inputs, where each asset contains [high, low, close] arrays
- options: Vector containing [short_period, medium_period, long_period]
- optional_outputs: Optional list of booleans selecting additional outputs (tr, bp)

Returns:
- Tuple of (outputs, states) where:
  - outputs: Vector of ULTOSC results for each asset
  - states: Vector of UltoscState objects for continuing calculations

Input Structure:
The inputs parameter should be structured as:
```
inputs = [
    [high_asset1, low_asset1, close_asset1],  # Asset 1
    [high_asset2, low_asset2, close_asset2],  # Asset 2
    # ... more assets
]
```

Example:
```python
import numpy as np
import kelvox as ke

# Data for 4 assets, 30 values each (SIMD requires 2, 4, 8, or 16 assets)
rng = np.random.default_rng(1)
inputs = []
for _ in range(4):
    close = 100 + np.cumsum(rng.normal(0, 1, 30))
    inputs.append([close + 1.0, close - 1.0, close])

# ULTOSC options: [short_period, medium_period, long_period]
options = [7.0, 14.0, 28.0]

outputs, states = ke.indicators.ultosc.simd_by_assets(inputs, options, None)
# outputs[i] and states[i] belong to asset i + 1
```

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

}  // namespace kelvox::indicators::ultosc::docs
