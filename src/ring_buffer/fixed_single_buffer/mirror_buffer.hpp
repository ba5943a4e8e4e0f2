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
#include <vector>

#include "core/internal_error.hpp"
#include "json/json.hpp"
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
        if (index >= N) return buffer::invalid_integer(index, "index below " + std::to_string(N));
        if (count > N) return buffer::invalid_integer(count, "count at most " + std::to_string(N));
        return std::nullopt;
    }

    bool operator==(const FixedMirrorBuffer&) const = default;
};

// The JSON record as read: arrays of any length, checked against N after the
// object is complete ("ring" before "view"). Object form only; unknown and
// repeated keys refused.
template <class T>
struct FixedMirrorRepr {
    std::vector<T> ring;
    std::vector<T> view;
    std::uint64_t index = 0;
    std::uint64_t count = 0;
    static constexpr std::string_view json_name = "FixedMirrorBuffer";
    static constexpr json::RecordPolicy json_policy = {false, json::UnknownKeys::Refuse, json::DuplicateKeys::Refuse};
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("ring", &FixedMirrorRepr::ring), json::field("view", &FixedMirrorRepr::view),
                               json::field("index", &FixedMirrorRepr::index),
                               json::field("count", &FixedMirrorRepr::count));
    }
};

}  // namespace kelvox::ring_buffer::fixed_single_buffer::mirror_buffer

namespace kelvox::json {

template <class T, std::size_t N>
struct Codec<ring_buffer::fixed_single_buffer::mirror_buffer::FixedMirrorBuffer<T, N>> {
    using B = ring_buffer::fixed_single_buffer::mirror_buffer::FixedMirrorBuffer<T, N>;
    using Repr = ring_buffer::fixed_single_buffer::mirror_buffer::FixedMirrorRepr<T>;
    static void write(std::string& out, const B& b) {
        out += "{\"ring\":";
        json::write(out, b.ring);
        out += ",\"view\":";
        json::write(out, b.view);
        out += ",\"index\":";
        write_u64(out, b.index);
        out += ",\"count\":";
        write_u64(out, b.count);
        out += '}';
    }
    static void read(Reader& r, B& b) {
        Repr repr;
        ring_buffer::buffer::read_object_form(r, repr, "struct FixedMirrorBuffer", [](const Repr& x) {
            if (x.ring.size() != N) invalid_length(x.ring.size(), "ring array of length N");
            if (x.view.size() != N) invalid_length(x.view.size(), "view array of length N");
        });
        B tmp;
        std::move(repr.ring.begin(), repr.ring.end(), tmp.ring.begin());
        std::move(repr.view.begin(), repr.view.end(), tmp.view.begin());
        tmp.index = repr.index;
        tmp.count = repr.count;
        b = std::move(tmp);
    }
};

}  // namespace kelvox::json

namespace kelvox::ring_buffer::fixed_single_buffer {
using mirror_buffer::FixedMirrorBuffer;
}
