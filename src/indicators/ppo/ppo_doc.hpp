// Docstrings of the ppo submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::ppo::docs {

inline constexpr const char* indicator = R"(Calculate PPO (Percentage Price Oscillator)

The Percentage Price Oscillator (PPO) is similar to MACD but measures the
percentage difference between two exponential moving averages.

Parameters:
- inputs: List of numpy arrays [real]
- options: List containing [short_period, long_period]
- optional_outputs: Optional list of booleans for additional outputs [short_ema, long_ema]

Returns:
- Tuple of (outputs, state) where outputs is [ppo_line] + optional outputs)";

}  // namespace kelvox::indicators::ppo::docs
