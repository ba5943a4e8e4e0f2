// A fixed ring of N values that also keeps them in window order, oldest
// first, so the window is always one contiguous array.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>

#include "core/internal_error.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "ring_buffer/buffer.hpp"

namespace kelvox::ring_buffer::fixed_single_buffer::mirror_buffer {

template <class T, std::size_t N>
struct FixedMirrorBuffer {
    static_assert(N >= 1);
    static constexpr std::size_t capacity = N;

    std::array<T, N> ring{};    // the last N values in slot order
    std::array<T, N> view{};    // the values held, oldest first, in view[0..count)
    std::uint64_t index = 0;    // ring slot of the next write
    std::uint64_t count = 0;    // values held, at most N

    bool full() const { return count >= N; }

    void push(const T& x) {
        ensure(index < N, "fixed mirror buffer index outside its slots");
        ring[index] = x;
        index = buffer::advance(index, N);
        if (count < N) {
            view[count] = x;
            ++count;
        } else {
            std::move(view.begin() + 1, view.end(), view.begin());
            view[N - 1] = x;
        }
    }

    // The values held, oldest first, read in place.
    std::span<const T> window() const { return std::span<const T>(view.data(), std::min<std::uint64_t>(count, N)); }

    buffer::Refusal validate() const {
        if (auto r = json::state_check::check_below(index, "index", N)) return r;
        return json::state_check::check_at_most(count, "count", N);
    }

    bool operator==(const FixedMirrorBuffer&) const = default;

    // JSON form: object only; unknown and repeated keys refused. Both arrays
    // read at any length and are checked against N after the last field,
    // "ring" before "view".
    static constexpr std::string_view json_name = "FixedMirrorBuffer";
    static constexpr json::RecordPolicy json_policy = {false, json::UnknownKeys::Refuse, json::DuplicateKeys::Refuse};
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("ring", &FixedMirrorBuffer::ring, buffer::fixed_slots),
                               json::field("view", &FixedMirrorBuffer::view, buffer::fixed_slots),
                               json::field("index", &FixedMirrorBuffer::index),
                               json::field("count", &FixedMirrorBuffer::count));
    }
};

}  // namespace kelvox::ring_buffer::fixed_single_buffer::mirror_buffer

namespace kelvox::ring_buffer::fixed_single_buffer {
using mirror_buffer::FixedMirrorBuffer;
}
