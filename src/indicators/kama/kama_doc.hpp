// Docstrings of the kama submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::kama::docs {

// Docstring for the multi-asset call, attached by the Python binding as assets_doc. In the
// example, both assets share one period of 5. Each asset's result lists its KAMA values, followed
// by its ratios when the single optional flag is set. Each 10-value series yields 10 - 5 = 5
// values, the first belonging to input 5.
inline constexpr const char* simd_by_assets = R"(Calculate KAMA (Kaufman's Adaptive Moving Average) for multiple assets using SIMD operations

This function processes several assets at once, one SIMD lane per asset.

Parameters:
- inputs: Vector of asset inputs, where each asset contains [real] arrays
- options: Vector containing [period] for the efficiency ratio window
- optional_outputs: Optional list of booleans; [True] adds the efficiency ratio (ef) output

Returns:
- Tuple of (outputs, states) where:
  - outputs: Vector of results for each asset: its KAMA values, followed by its efficiency ratios when requested
  - states: Vector of KamaState objects for continuing calculations

Example:
```python
import numpy as np
import kelvox as ke

real1 = np.array([10.0, 11.0, 12.0, 11.5, 12.5, 13.0, 12.0, 12.5, 13.5, 14.0], dtype=np.float64)
real2 = np.array([20.0, 21.0, 20.5, 22.0, 21.5, 22.5, 23.0, 22.0, 23.5, 24.0], dtype=np.float64)
outputs, states = ke.indicators.kama.simd_by_assets([[real1], [real2]], [5.0], None)
# outputs[i] contains the KAMA values of asset i + 1
# states[i] continues asset i + 1 with batch_indicator
```

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

}  // namespace kelvox::indicators::kama::docs
