// JSON form of FixedMirrorBuffer: {"ring": [N], "view": [N], "index", "count"}.
// Object form only; unknown and repeated keys are refused; both arrays must
// hold exactly N elements. index and count are read as they stand: the state
// that embeds the buffer checks them before it is used.
#pragma once
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "json/json.hpp"
#include "ring_buffer/fixed_single_buffer/mirror_buffer.hpp"

namespace kelvox::ring_buffer::fixed_single_buffer::mirror_buffer {

template <class T>
struct MirrorBufferFields {
    std::vector<T> ring;
    std::vector<T> view;
    std::uint64_t index = 0;
    std::uint64_t count = 0;

    static constexpr std::string_view json_name = "FixedMirrorBuffer";
    static constexpr json::RecordPolicy json_policy = {false, json::UnknownKeys::Refuse,
                                                       json::DuplicateKeys::Refuse};
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("ring", &MirrorBufferFields::ring),
                               json::field("view", &MirrorBufferFields::view),
                               json::field("index", &MirrorBufferFields::index),
                               json::field("count", &MirrorBufferFields::count));
    }
};

}  // namespace kelvox::ring_buffer::fixed_single_buffer::mirror_buffer

namespace kelvox::json {

template <class T, std::size_t N>
struct Codec<ring_buffer::fixed_single_buffer::mirror_buffer::FixedMirrorBuffer<T, N>> {
    using Buffer = ring_buffer::fixed_single_buffer::mirror_buffer::FixedMirrorBuffer<T, N>;
    using Fields = ring_buffer::fixed_single_buffer::mirror_buffer::MirrorBufferFields<T>;

    static void write(std::string& out, const Buffer& b) {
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

    static void read(Reader& r, Buffer& b) {
        Fields f;
        json::read(r, f);
        if (f.ring.size() != N) invalid_length(f.ring.size(), "ring array of length N");
        if (f.view.size() != N) invalid_length(f.view.size(), "view array of length N");
        Buffer tmp;
        for (std::size_t i = 0; i < N; ++i) {
            tmp.ring[i] = f.ring[i];
            tmp.view[i] = f.view[i];
        }
        tmp.index = f.index;
        tmp.count = f.count;
        b = tmp;
    }
};

}  // namespace kelvox::json
