// Chunk helpers of the lane kernels that work through a batch a few hundred
// steps at a time (VOLATILITY, CVI, MD): scratch rows for the per-lane passes
// along time, and a ring of past values stepped through a whole run of
// values in a few copies, exact against single pushes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kelvox::kernels::lane_packs {

// Scratch rows of `len` doubles each, for the per-series passes of a chunk.
// Rows start on cache lines and one line apart modulo the page, so that the
// many rows a pass walks at once do not compete for the same cache sets
// (rows of a power-of-two size would all start at one page offset).
class Rows {
public:
    Rows(std::size_t count, std::size_t len) : stride_(round_up(len) + 8), store_(count * stride_ + 8) {
        const std::size_t mis = reinterpret_cast<std::uintptr_t>(store_.data()) % 64 / sizeof(double);
        base_ = store_.data() + (mis ? 8 - mis : 0);
    }
    double* operator[](std::size_t i) { return base_ + i * stride_; }

private:
    static std::size_t round_up(std::size_t len) { return (len + 7) / 8 * 8; }
    std::size_t stride_;
    std::vector<double> store_;
    double* base_ = nullptr;
};

// n doubles from src to dst; nothing at all (no pointer used) for none.
inline void copy(double* dst, const double* src, std::size_t n) {
    if (n != 0) std::memcpy(dst, src, n * sizeof(double));
}

// The values that n steps of a ring of `cap` slots (next write at `index`)
// replace, when step t pushes fresh[t]: step t replaces the value `cap` steps
// older, which is in the ring for the first min(n, cap) steps and is
// fresh[t - cap] after that. Three runs, in step order (some may be empty).
struct Leaving {
    std::array<const double*, 3> run;
    std::array<std::size_t, 3> len;
};
inline Leaving leaving(const double* ring, std::uint64_t cap, std::uint64_t index, const double* fresh, std::size_t n) {
    const std::size_t head = n < cap ? n : static_cast<std::size_t>(cap);
    const std::size_t first = head < cap - index ? head : static_cast<std::size_t>(cap - index);
    return Leaving{{ring + index, ring, fresh}, {first, head - first, n - head}};
}

// The ring after n single pushes of fresh[0 .. n - 1]: only the last
// min(n, cap) values stay, in the slots the last steps wrote.
inline void push_all(double* ring, std::uint64_t cap, std::uint64_t& index, const double* fresh, std::size_t n) {
    const std::size_t head = n < cap ? n : static_cast<std::size_t>(cap);
    const std::uint64_t start = (index + (n - head) % cap) % cap;
    const std::size_t first = head < cap - start ? head : static_cast<std::size_t>(cap - start);
    copy(ring + start, fresh + (n - head), first);
    copy(ring, fresh + (n - head) + first, head - first);
    index = (index + n % cap) % cap;
}

// Both at once: gone[t] receives the value step t replaces, and the ring
// ends as n single pushes leave it. Whole runs are copied, so a chunk costs a
// few copies whatever the period.
inline void ring_exchange(double* ring, std::uint64_t cap, std::uint64_t& index, const double* fresh, double* gone,
                          std::size_t n) {
    const Leaving lv = leaving(ring, cap, index, fresh, n);
    std::size_t at = 0;
    for (std::size_t r = 0; r < 3; ++r) {
        copy(gone + at, lv.run[r], lv.len[r]);
        at += lv.len[r];
    }
    push_all(ring, cap, index, fresh, n);
}

}  // namespace kelvox::kernels::lane_packs
