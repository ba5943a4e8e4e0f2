// Docstrings of the volatility submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::volatility::docs {

// With the options [30.0] of this example, the multi-series code here takes period 30. Each series
// then needs at least 32 values and gives its length minus 31 outputs. A period below 1 or NaN is
// refused as InvalidOptions only after the lengths pass. Each state pairs the lane's final ring,
// sums and last input with 1 / 30.
inline constexpr const char* simd_by_assets = R"(Calculate Annualized Historical Volatility for multiple assets using SIMD operations

This function processes multiple assets simultaneously for improved performance
using SIMD (Single Instruction, Multiple Data) operations.

Annualized Historical Volatility

Parameters:
- inputs: Vector of asset inputs, where each asset contains [real] arrays
- options: Vector with 1 option [period]
- optional_outputs: Optional list of booleans for selecting outputs

Returns:
- Tuple of (outputs, states) where:
  - outputs: Vector of VOLATILITY results for each asset
  - states: Vector of VolatilityState objects for continuing calculations

Input Structure:
The inputs parameter should be structured as:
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

inputs = [[real1], [real2], [real3], [real4]]
options = [30.0]  # period=30

# Calculate VOLATILITY for all assets using SIMD
outputs, states = ke.indicators.volatility.simd_by_assets(inputs, options, None)

# outputs[0] contains VOLATILITY values for asset 1
# outputs[1] contains VOLATILITY values for asset 2
# outputs[2] contains VOLATILITY values for asset 3
# outputs[3] contains VOLATILITY values for asset 4
# states[0] contains the state for asset 1 (for continuation)
# states[1] contains the state for asset 2 (for continuation)
# states[2] contains the state for asset 3 (for continuation)
# states[3] contains the state for asset 4 (for continuation)
```

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

}  // namespace kelvox::indicators::volatility::docs
