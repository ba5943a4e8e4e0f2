// Docstrings of the stddev submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::stddev::docs {

// Docstring of the by-assets STDDEV call. Each asset gets n - period deviations, so the example's
// ten closes with period 5 give five values per asset, and every series needs at least period + 1
// values. Passing None leaves the first optional flag unset, so no mean is produced; [True] sets
// the flag that wants_sma reads. Each returned state holds that series' last period closes and its
// two running sums.
inline constexpr const char* simd_by_assets = R"(Calculate STDDEV (Standard Deviation) for multiple assets using SIMD operations

This function processes multiple assets simultaneously for improved performance
using SIMD (Single Instruction, Multiple Data) operations.

Standard Deviation measures the degree of variation from the average (mean)
over a specified period. It quantifies the amount of dispersion in a dataset,
with higher values indicating greater volatility.

Parameters:
- inputs: Vector of asset inputs, where each asset contains [close] arrays
- options: Vector containing [period] for standard deviation calculation
- optional_outputs: Optional list of booleans; [True] adds the SMA (window mean) output

Returns:
- Tuple of (outputs, states) where:
  - outputs: Vector of results for each asset: its STDDEV values, followed by its SMA values when requested
  - states: Vector of StddevState objects for continuing calculations

Input Structure:
```
inputs = [
    [close] asset1,  # Asset 1
    [close] asset2,  # Asset 2
    # ... more assets
]
```

Example:
```python
import numpy as np
import kelvox as ke

close1 = np.array([10.0, 11.0, 12.0, 11.5, 12.5, 13.0, 12.0, 12.5, 13.5, 14.0], dtype=np.float64)
close2 = np.array([20.0, 21.0, 20.5, 22.0, 21.5, 22.5, 23.0, 22.0, 23.5, 24.0], dtype=np.float64)
close3 = np.array([30.0, 29.5, 31.0, 30.5, 32.0, 31.5, 33.0, 32.5, 34.0, 33.5], dtype=np.float64)
close4 = np.array([40.0, 41.5, 41.0, 42.5, 42.0, 43.5, 43.0, 44.5, 44.0, 45.5], dtype=np.float64)
inputs = [[close1], [close2], [close3], [close4]]

outputs, states = ke.indicators.stddev.simd_by_assets(inputs, [5.0], None)
# outputs[i] contains the STDDEV values of asset i + 1
# states[i] contains the state of asset i + 1 (for continuation)
```

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

}  // namespace kelvox::indicators::stddev::docs
