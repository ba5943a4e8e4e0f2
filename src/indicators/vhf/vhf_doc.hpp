// Docstrings of the vhf submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::vhf::docs {

// Help text shown after the signature of the vhf simd_by_assets entry point. In the example, 16
// values and period 14 give 2 outputs per asset. For real1, the first window real[1 ..= 14] has
// range 9 - 2 = 7 and difference sum 14, so the output is 0.5. The second window drops the step of
// 1 and adds one of 0.5, giving range 6.5 over sum 13.5, about 0.481. The other three series are
// real1 shifted up, so they give the same values.
inline constexpr const char* simd_by_assets = R"(Calculate Vertical Horizontal Filter for multiple assets using SIMD operations

This function processes multiple assets simultaneously for improved performance
using SIMD (Single Instruction, Multiple Data) operations.

Vertical Horizontal Filter

Parameters:
- inputs: Vector of asset inputs, where each asset contains [real] arrays
- options: Vector with 1 option [period]
- optional_outputs: Optional list of booleans for selecting outputs

Returns:
- Tuple of (outputs, states) where:
  - outputs: Vector of VHF results for each asset
  - states: Vector of VhfState objects for continuing calculations

Input Structure:
The inputs parameter should be structured as:
```
inputs = [
    [real],  # Asset 1
    [real],  # Asset 2
    ...
]
```

Example:
```python
import numpy as np
import kelvox as ke

real1 = np.array([1.0, 2.0, 3.0, 2.5, 4.0, 3.5, 5.0, 4.5, 6.0, 5.5, 7.0, 6.5, 8.0, 7.5, 9.0, 8.5])
real2 = np.array([2.0, 3.0, 4.0, 3.5, 5.0, 4.5, 6.0, 5.5, 7.0, 6.5, 8.0, 7.5, 9.0, 8.5, 10.0, 9.5])
real3 = np.array([3.0, 4.0, 5.0, 4.5, 6.0, 5.5, 7.0, 6.5, 8.0, 7.5, 9.0, 8.5, 10.0, 9.5, 11.0, 10.5])
real4 = np.array([4.0, 5.0, 6.0, 5.5, 7.0, 6.5, 8.0, 7.5, 9.0, 8.5, 10.0, 9.5, 11.0, 10.5, 12.0, 11.5])

inputs = [[real1], [real2], [real3], [real4]]
options = [14.0]  # period=14

outputs, states = ke.indicators.vhf.simd_by_assets(inputs, options, None)
# outputs[i] holds the VHF values of asset i + 1
# states[i] holds the state of asset i + 1 for continuation
```

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

}  // namespace kelvox::indicators::vhf::docs
