// Broken internal invariants. Computations never abort the interpreter: they
// throw this, and the binding layer raises it as kelvox.InternalError (a
// BaseException subclass), so callers cannot swallow it with `except Exception`.
#pragma once
#include <stdexcept>
#include <string>

namespace kelvox {

class InternalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void internal_error(const std::string& what) { throw InternalError(what); }

// Checked invariant: cheap enough to keep in release builds at call boundaries.
inline void ensure(bool condition, const char* what) {
    if (!condition) [[unlikely]]
        internal_error(what);
}

}  // namespace kelvox
