// Ordered view of a pair of slot vectors of different element types that
// share one ring position.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "core/internal_error.hpp"

namespace kelvox::ring_buffer::multi_type_buffer::layout {

// Both series' values held, oldest first.
template <class A, class B>
std::pair<std::vector<A>, std::vector<B>> to_ordered_vecs(const std::pair<std::vector<A>, std::vector<B>>& vecs,
                                                          std::uint64_t index, std::uint64_t capacity,
                                                          std::uint64_t count) {
    std::pair<std::vector<A>, std::vector<B>> out;
    if (count == 0) return out;
    auto take = [&](const auto& v, auto& o) {
        if (count == capacity) {
            ensure(index <= v.size(), "mixed-type ring buffer index outside its slots");
            o.reserve(v.size());
            o.insert(o.end(), v.begin() + index, v.end());
            o.insert(o.end(), v.begin(), v.begin() + index);
        } else {
            ensure(count <= v.size(), "mixed-type ring buffer count beyond its slots");
            o.assign(v.begin(), v.begin() + count);
        }
    };
    take(vecs.first, out.first);
    take(vecs.second, out.second);
    return out;
}

}  // namespace kelvox::ring_buffer::multi_type_buffer::layout
