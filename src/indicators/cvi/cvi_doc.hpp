// Docstrings of the cvi submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::cvi::docs {

// A raw string literal, so its line breaks, indentation and fenced examples reach the Python
// docstring as written. It describes one [high, low] pair per asset and a one-element options list
// holding the period. The example passes None for the optional outputs and unpacks a pair of
// per-asset outputs and states. The limits it states on asset counts are claims of this text
// alone; the shown indicator_by_assets is a template over N and enforces none of them itself.
inline constexpr const char* simd_by_assets = R"(Calculate CVI (Chaikin Volatility Index) for multiple assets using SIMD operations

This function processes multiple assets simultaneously for improved performance
using SIMD (Single Instruction, Multiple Data) operations.

The Chaikin Volatility Index (CVI) measures the rate of change of the
trading range (high-low spread) over a specified period. It helps identify
periods of increasing or decreasing volatility.

Parameters:
- inputs: Vector of asset inputs, where each asset contains [high, low] arrays
- options: Vector containing [period] for the CVI calculation
- optional_outputs: Optional list of booleans for additional outputs (none available for CVI)

Returns:
- Tuple of (outputs, states) where:
  - outputs: Vector of CVI results for each asset (each asset returns one CVI line)
  - states: Vector of CviState objects for continuing calculations

Input Structure:
The inputs parameter should be structured as:
```
inputs = [
    [high_asset1, low_asset1],  # Asset 1
    [high_asset2, low_asset2],  # Asset 2
    # ... more assets
]
```

Example:
```python
import numpy as np
import kelvox as ke

# Data for 4 assets, 20 periods each (SIMD requires 2, 4, 8, or 16 assets)
high1 = np.array([82.15, 81.89, 83.03, 83.30, 83.85, 83.90, 83.33, 84.30, 84.84, 85.00,
                  85.90, 86.58, 86.98, 88.00, 87.87, 88.32, 88.76, 89.25, 90.1, 90.5], dtype=np.float64)
low1 = np.array([81.29, 80.64, 81.31, 82.65, 83.07, 83.11, 82.49, 82.30, 84.15, 84.11,
                 84.03, 85.39, 85.76, 87.17, 87.01, 87.5, 88.1, 88.9, 89.2, 89.8], dtype=np.float64)
# Similar data for assets 2, 3, 4...

# Prepare inputs for SIMD processing (must be exactly 2, 4, 8, or 16 assets)
inputs = [[high1, low1], [high2, low2], [high3, low3], [high4, low4]]

# CVI options: [period]
options = [10.0]  # 10-period CVI

# Calculate CVI for all assets using SIMD
outputs, states = ke.indicators.cvi.simd_by_assets(inputs, options, None)
```

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

}  // namespace kelvox::indicators::cvi::docs
