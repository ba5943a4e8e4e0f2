// A minimal unit-test harness: TEST registers a case, CHECK and CHECK_EQ
// record failures without stopping the case, REQUIRE stops it.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace check {

// A registered test: its printable name and the function that runs it.
struct Case {
    const char* name;
    void (*fn)();
};

// A function-local static, so a registrar running during static initialisation in any translation
// unit finds the vector already constructed.
inline std::vector<Case>& cases() {
    static std::vector<Case> all;
    return all;
}
// Shared by all cases. A runner judges a case by whether this count changed while the case ran.
inline int& failures() {
    static int n = 0;
    return n;
}
// A namespace-scope instance appends its case at static initialisation. Cases are therefore listed
// in the order their registrars are initialised.
struct Register {
    Register(const char* name, void (*fn)()) { cases().push_back({name, fn}); }
};
// Thrown only by REQUIRE. The runner catches it, so the rest of the case is skipped without being
// reported as an unexpected exception.
struct Stop {};

// Floating-point values print with 17 significant digits, enough to tell apart two doubles that
// differ in the last bit. Types without a stream operator print as "<value>".
template <class T>
std::string show(const T& v) {
    std::ostringstream os;
    if constexpr (requires { os << v; }) {
        if constexpr (std::is_floating_point_v<T>) os.precision(17);
        os << v;
    } else {
        os << "<value>";
    }
    return os.str();
}

inline void fail(const char* file, int line, const std::string& what) {
    ++failures();
    std::cerr << file << ":" << line << ": FAILED " << what << "\n";
}

// Bitwise equality of doubles (NaN equals NaN, +0 differs from -0).
inline bool same_bits(double a, double b) {
    // Copies the eight bytes rather than casting the pointer, which keeps the read within defined
    // behaviour.
    std::uint64_t x, y;
    std::memcpy(&x, &a, 8);
    std::memcpy(&y, &b, 8);
    return x == y;
}

}  // namespace check

#define CHECK_CAT2(a, b) a##b
// The extra level expands macro arguments before they are pasted.
#define CHECK_CAT(a, b) CHECK_CAT2(a, b)
// Declares the test function, registers it through a static Register, then opens its definition.
// The name must be a valid identifier and unique within the file.
#define TEST(name)                                                          \
    static void CHECK_CAT(test_fn_, name)();                                \
    static ::check::Register CHECK_CAT(test_reg_, name)(#name, &CHECK_CAT(test_fn_, name)); \
    static void CHECK_CAT(test_fn_, name)()

// The do/while(0) wrapper makes the macro behave as a single statement after an if. A failure is
// recorded and the case carries on.
#define CHECK(cond) \
    do { if (!(cond)) ::check::fail(__FILE__, __LINE__, "CHECK(" #cond ")"); } while (0)
#define REQUIRE(cond) \
    do { if (!(cond)) { ::check::fail(__FILE__, __LINE__, "REQUIRE(" #cond ")"); throw ::check::Stop{}; } } while (0)
// Each operand is evaluated once and bound to a const reference, so side effects in a or b happen
// a single time.
#define CHECK_EQ(a, b)                                                                        \
    do {                                                                                      \
        const auto& check_a_ = (a);                                                           \
        const auto& check_b_ = (b);                                                           \
        if (!(check_a_ == check_b_))                                                          \
            ::check::fail(__FILE__, __LINE__,                                                 \
                          "CHECK_EQ(" #a ", " #b "): " + ::check::show(check_a_) + " vs " +   \
                              ::check::show(check_b_));                                       \
    } while (0)
// Both operands are converted to double before the bit comparison, so -0.0 and 0.0 count as
// different.
#define CHECK_BITS(a, b)                                                                      \
    do {                                                                                      \
        double check_a_ = (a), check_b_ = (b);                                                \
        if (!::check::same_bits(check_a_, check_b_))                                          \
            ::check::fail(__FILE__, __LINE__,                                                 \
                          "CHECK_BITS(" #a ", " #b "): " + ::check::show(check_a_) + " vs " + \
                              ::check::show(check_b_));                                       \
    } while (0)
// Only an exception of the given type counts. Any other exception escapes to the runner.
#define CHECK_THROWS_AS(expr, type)                                                          \
    do {                                                                                     \
        bool check_thrown_ = false;                                                          \
        try { (void)(expr); } catch (const type&) { check_thrown_ = true; }                  \
        if (!check_thrown_) ::check::fail(__FILE__, __LINE__, "CHECK_THROWS_AS(" #expr ")"); \
    } while (0)
