// Docstrings of the aroon submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::aroon::docs {

// Body of the single-series Aroon docstring. Its output order, aroon_down before aroon_up, is the
// order of the binding's outs list. The Aroon lane driver hands compute an empty selection
// whatever is passed, so there is no optional output to select.
inline constexpr const char* indicator = R"(Calculate AROON (Aroon Trend Indicator)

The Aroon indicator is used to identify trend changes and the strength of a trend.
It consists of Aroon Up and Aroon Down lines that oscillate between 0 and 100.

Parameters:
- inputs: List of numpy arrays [high, low]
- options: List containing [period]
- optional_outputs: Optional list of booleans for additional outputs (none available)

Returns:
- Tuple of (outputs, state) where outputs is [aroon_down, aroon_up])";

// Body of the Aroon docstring for several assets. Each asset runs the whole single-series loop, so
// asset i gets the same outputs and state as its own indicator call. The example builds high and
// low as close plus and minus one, so every bar's low is two below its high, and it shares one
// period of 14 across four assets.
inline constexpr const char* simd_by_assets = R"(Calculate AROON (Aroon Trend Indicator) for multiple assets using SIMD operations

This function processes multiple assets simultaneously for improved performance
using SIMD (Single Instruction, Multiple Data) operations.

Parameters:
- inputs: Vector of asset inputs, where each asset contains [high, low] arrays
- options: Vector containing [period]
- optional_outputs: Not used (AROON has no optional outputs)

Returns:
- Tuple of (outputs, states) where:
  - outputs: Vector of [aroon_down, aroon_up] results for each asset
  - states: Vector of AroonState objects for continuing calculations

Input Structure:
```
inputs = [
    [high, low] asset1,  # Asset 1
    [high, low] asset2,  # Asset 2
    # ... more assets
]
```

Example:
```python
import numpy as np
import kelvox as ke

rng = np.random.default_rng(0)
inputs = []
for _ in range(4):
    close = 100.0 + np.cumsum(rng.normal(0.0, 1.0, 50))
    inputs.append([close + 1.0, close - 1.0])

outputs, states = ke.indicators.aroon.simd_by_assets(inputs, [14.0], None)
# outputs[i] contains [aroon_down, aroon_up] of asset i + 1
# states[i] contains the state of asset i + 1 (for continuation)
```

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

}  // namespace kelvox::indicators::aroon::docs
