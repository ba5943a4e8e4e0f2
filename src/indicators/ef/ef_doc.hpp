// Docstring bodies of the ef submodule: none. Its functions and methods carry
// their text signatures alone.
#pragma once

namespace kelvox::indicators::ef::docs {

inline constexpr const char* none = "";

}  // namespace kelvox::indicators::ef::docs
