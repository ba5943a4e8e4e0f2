// Docstring bodies of the cci submodule (the binder puts the text signature
// in front of each).
#pragma once

namespace kelvox::indicators::cci::docs {

// Docstring body of the single-series cci call. The input order here (high, low, close) and the
// optional output order (sma, md, typprice) match the Binding's ins and optional arrays in
// cci_py.cpp. They also match the selector indices 0, 1 and 2 that the lanes code counts. Change
// all of these together.
inline constexpr const char* indicator = R"(Calculate CCI (Commodity Channel Index)

The Commodity Channel Index (CCI) is a momentum indicator that measures the
variation of a security's price from its statistical mean.

Parameters:
- inputs: List of numpy arrays [high, low, close]
- options: List containing [period]
- optional_outputs: Optional list of booleans for additional outputs [sma, md, typprice]

Returns:
- Tuple of (outputs, state) where outputs is [cci_line] + optional outputs)";

// Docstring body of the multi-series cci call, bound as the Binding's assets_doc. Its example
// builds each series' high and low as close plus and minus 1.0, so every bar's range is 2 and the
// typical price equals the close. The per-series layout [high, low, close] is the same order the
// single-series call takes.
inline constexpr const char* simd_by_assets =
    R"(Calculate CCI (Commodity Channel Index) for multiple assets using SIMD operations

This function processes multiple assets simultaneously for improved performance
using SIMD (Single Instruction, Multiple Data) operations.

The Commodity Channel Index (CCI) is a momentum indicator that measures the
variation of a security's price from its statistical mean. Values above +100
indicate overbought and values below -100 oversold conditions.

Parameters:
- inputs: Vector of asset inputs, where each asset contains [high, low, close] arrays
- options: Vector containing [period] for the CCI calculation
- optional_outputs: Optional list of booleans for additional outputs [sma, md, typprice]

Returns:
- Tuple of (outputs, states) where:
  - outputs: Vector of CCI results for each asset ([cci] + optional outputs)
  - states: Vector of CciState objects for continuing calculations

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

# Data for 4 assets, 20 bars each (SIMD requires 2, 4, 8, or 16 assets)
rng = np.random.default_rng(1)
inputs = []
for _ in range(4):
    close = 100 + np.cumsum(rng.normal(0, 1, 20))
    inputs.append([close + 1.0, close - 1.0, close])

# CCI options: [period]
options = [20.0]

outputs, states = ke.indicators.cci.simd_by_assets(inputs, options, None)
```

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

}  // namespace kelvox::indicators::cci::docs
