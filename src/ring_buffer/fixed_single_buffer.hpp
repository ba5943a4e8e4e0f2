// A fixed-capacity buffer that keeps its values twice: circularly in `ring`
// and oldest-first in `view`, so a reader can address the last k values
// directly without wrapping arithmetic.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "internal_error.hpp"

namespace kelvox::ring_buffer::fixed_single_buffer {

template <class T, std::size_t N>
struct FixedMirrorBuffer {
    static_assert(N >= 1);
    static constexpr std::size_t capacity = N;

    std::array<T, N> ring{};
    std::array<T, N> view{};
    std::uint64_t index = 0;  // next ring slot
    std::uint64_t count = 0;  // values held, 0..N

    void push(const T& x) {
        // A restored buffer may carry any numbers; never index with them unchecked.
        ensure(index < N, "FixedMirrorBuffer: index out of range");
        ensure(count <= N, "FixedMirrorBuffer: count out of range");
        ring[index] = x;
        index = (index + 1) % N;
        if (count < N) {
            view[count] = x;
            ++count;
        } else {
            for (std::size_t i = 1; i < N; ++i) view[i - 1] = view[i];
            view[N - 1] = x;
        }
    }

    bool full() const { return count == N; }

    // Empty string when index and count are in range, else what is wrong.
    const char* check() const {
        if (index >= N) return "index out of range";
        if (count > N) return "count out of range";
        return "";
    }

    bool operator==(const FixedMirrorBuffer&) const = default;
};

}  // namespace kelvox::ring_buffer::fixed_single_buffer
