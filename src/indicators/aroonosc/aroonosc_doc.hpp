// Docstrings of the aroonosc submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::aroonosc::docs {

// Body of the oscillator docstring for several assets. The range of -100 to +100 follows from
// subtracting two lines that each stay within 0 and 100. The two Aroon lines named as optional
// outputs are the binding's opt_outs, selection entries 0 and 1; the example passes None, so each
// asset returns only the oscillator. Each asset runs the single-series loop whole, so its values
// and state equal those of its own indicator call.
inline constexpr const char* simd_by_assets = R"(Calculate AROONOSC (Aroon Oscillator) for multiple assets using SIMD operations

This function processes multiple assets simultaneously for improved performance
using SIMD (Single Instruction, Multiple Data) operations.

The Aroon Oscillator is the difference between Aroon Up and Aroon Down. It
oscillates between -100 and +100: positive values indicate upward momentum,
negative values downward momentum.

Parameters:
- inputs: Vector of asset inputs, where each asset contains [high, low] arrays
- options: Vector containing [period]
- optional_outputs: Optional list of booleans for additional outputs ([aroon_down, aroon_up])

Returns:
- Tuple of (outputs, states) where:
  - outputs: Vector of AROONOSC results for each asset
  - states: Vector of AroonoscState objects for continuing calculations

Example:
```python
import numpy as np
import kelvox as ke

rng = np.random.default_rng(0)
inputs = []
for _ in range(4):
    close = 100.0 + np.cumsum(rng.normal(0.0, 1.0, 20))
    inputs.append([close + 1.0, close - 1.0])

outputs, states = ke.indicators.aroonosc.simd_by_assets(inputs, [14.0], None)
# outputs[i] contains the AROONOSC values of asset i + 1
# states[i] contains the state of asset i + 1 (for continuation)
```

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

}  // namespace kelvox::indicators::aroonosc::docs
