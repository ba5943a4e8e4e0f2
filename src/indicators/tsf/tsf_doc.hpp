// Docstrings of the tsf submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::tsf::docs {

// Docstring of the multi-asset entry: each asset is a one-array list [real], and the options hold
// one period. The example runs four assets of 20 ascending values each with period 5, and
// outputs[i] and states[i] belong to asset i + 1. The note limits the call to 2, 4, 8 or 16 assets
// and points any other count to the per-series indicator.
inline constexpr const char* simd_by_assets = R"(Calculate Time Series Forecast (TSF) for multiple assets using SIMD operations

This function processes multiple assets simultaneously for improved performance
using SIMD (Single Instruction, Multiple Data) operations.

Time Series Forecast (TSF)

Parameters:
- inputs: Vector of asset inputs, where each asset contains [real] arrays
- options: Vector with 1 option [period]
- optional_outputs: Optional list of booleans for selecting outputs

Returns:
- Tuple of (outputs, states) where:
  - outputs: Vector of TSF results for each asset
  - states: Vector of TsfState objects for continuing calculations

Input Structure:
```
inputs = [
    [real] asset1,  # Asset 1
    [real] asset2,  # Asset 2
    # ... more assets
]
```

Example:
```python
import numpy as np
import kelvox as ke

real1 = np.arange(1.0, 21.0, dtype=np.float64)
real2 = np.arange(11.0, 31.0, dtype=np.float64)
real3 = np.arange(21.0, 41.0, dtype=np.float64)
real4 = np.arange(31.0, 51.0, dtype=np.float64)
inputs = [[real1], [real2], [real3], [real4]]
options = [5.0]

outputs, states = ke.indicators.tsf.simd_by_assets(inputs, options, None)
# outputs[i] contains the TSF values of asset i + 1
# states[i] contains the state of asset i + 1 (for continuation)
```

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

}  // namespace kelvox::indicators::tsf::docs
