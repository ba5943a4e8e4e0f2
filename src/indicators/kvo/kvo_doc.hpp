// Docstrings of the kvo submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::kvo::docs {

// Text of the multi-asset entry. Each asset passes four arrays in the order high, low, close,
// volume, one [short_period, long_period] pair serves all assets, and one state comes back per
// asset.
inline constexpr const char* simd_by_assets = R"(Klinger Volume Oscillator over several assets at once.

KVO smooths a signed volume force, taken from each bar's high, low, close
and volume, with a short and a long exponential moving average and reports
their difference.

Args:
    inputs: one list per asset, each holding four arrays: high, low, close, volume
    options: [short_period, long_period], shared by every asset
    optional_outputs: booleans selecting short_ema and long_ema

Returns:
    A tuple (outputs, states): per asset the list of its output arrays, and
    per asset a KvoState for continuing the calculation.

Only 2, 4, 8 or 16 assets are accepted; compute other counts asset by asset
with indicator().)";

}  // namespace kelvox::indicators::kvo::docs
