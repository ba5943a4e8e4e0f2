// Docstring bodies of the dx submodule (the binder puts the text signature
// in front of each).
#pragma once

namespace kelvox::indicators::dx::docs {

inline constexpr const char* simd_by_assets = R"(Calculate DX (Directional Movement Index) for multiple assets using SIMD operations

Runs one period over 2, 4, 8 or 16 assets at once: the assets are packed into SIMD lanes
and advanced together. Each asset's series may have a length of its own.

Args:
    inputs: one triple [high, low, close] of arrays per asset
    options: [period]
    optional_outputs: optional list of booleans: [atr, tr] for the additional outputs

Returns:
    A tuple (outputs, states): outputs holds one DX line per asset ([dx], followed by atr
    and tr where selected), in the order given, and states one DxState per asset that
    continues its series.

Only 2, 4, 8 or 16 assets are supported; compute other counts asset by asset with
indicator().)";

}  // namespace kelvox::indicators::dx::docs
