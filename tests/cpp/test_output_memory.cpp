// Output memory: recycled tiny blocks and the bounded cache of large blocks
// must hand out blocks of the asked size that no one else holds.
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "check.hpp"
#include "core/common.hpp"

using namespace kelvox;
namespace mem = common::memory;

namespace {

constexpr std::size_t KiB = 1024, MiB = 1024 * KiB;

// Fills a block with a pattern of its own and checks it later: a block handed
// out twice, or shorter than asked, shows up as a clobbered pattern.
void fill(void* p, std::size_t bytes, unsigned char tag) { std::memset(p, tag, bytes); }
bool intact(const void* p, std::size_t bytes, unsigned char tag) {
    const auto* c = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < bytes; ++i)
        if (c[i] != tag) return false;
    return true;
}

struct Held {
    void* p;
    std::size_t bytes;
    unsigned char tag;
};

}  // namespace

TEST(blocks_alive_together_are_distinct_and_of_their_size) {
    mem::clear_cache();
    const std::size_t sizes[] = {1,         8,         120,       128,       129,     4 * KiB, 8 * KiB - 8,
                                 8 * KiB,   80 * KiB,  256 * KiB, 300 * KiB, 3 * MiB, 4 * MiB, 9 * MiB + 3};
    std::vector<Held> held;
    unsigned char tag = 1;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t b : sizes) {
            void* p = mem::allocate(b);
            REQUIRE(p != nullptr);
            fill(p, b, tag);
            held.push_back({p, b, tag++});
        }
        // Free every other block so later rounds take recycled ones.
        for (std::size_t i = held.size() - std::size(sizes); i < held.size(); i += 2) {
            CHECK(intact(held[i].p, held[i].bytes, held[i].tag));
            mem::release(held[i].p, held[i].bytes);
            held[i].bytes = 0;
        }
    }
    for (const Held& h : held)
        if (h.bytes) {
            CHECK(intact(h.p, h.bytes, h.tag));
            mem::release(h.p, h.bytes);
        }
}

TEST(large_blocks_are_aligned_staggered_and_reused) {
    mem::clear_cache();
    std::vector<void*> ps;
    std::set<std::size_t> offsets;
    for (int i = 0; i < 16; ++i) {
        void* p = mem::allocate(MiB);
        CHECK_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u);
        CHECK(mem::large_block_size(p) >= MiB);
        offsets.insert(reinterpret_cast<std::uintptr_t>(p) % 4096);
        ps.push_back(p);
    }
    // Sixteen outputs made together start at sixteen different page offsets.
    CHECK_EQ(offsets.size(), 16u);
    for (void* p : ps) mem::release(p, MiB);
    CHECK_EQ(mem::cache_stats().blocks, 16u);
    // The same size again comes from the cache: the block released last,
    // whose lines are the likeliest to be cached still.
    void* again = mem::allocate(MiB);
    CHECK_EQ(mem::cache_stats().blocks, 15u);
    const auto page = [](const void* q) { return reinterpret_cast<std::uintptr_t>(q) / 4096; };
    CHECK_EQ(page(again), page(ps.back()));
    fill(again, MiB, 7);
    CHECK(intact(again, MiB, 7));
    mem::release(again, MiB);
    mem::clear_cache();
    CHECK_EQ(mem::cache_stats().blocks, 0u);
    CHECK_EQ(mem::cache_stats().bytes, 0u);
}

TEST(cached_blocks_serve_only_requests_they_fit) {
    mem::clear_cache();
    void* big = mem::allocate(16 * MiB);
    mem::release(big, 16 * MiB);
    REQUIRE(mem::cache_stats().blocks == 1u);
    // Far smaller: not worth pinning a 16 MiB block, a new one is made.
    void* small = mem::allocate(MiB);
    CHECK_EQ(mem::cache_stats().blocks, 1u);
    CHECK(mem::large_block_size(small) < 2 * MiB + 8 * KiB);
    // Slightly larger than a cached block: the cached one is too short.
    mem::release(small, MiB);
    void* larger = mem::allocate(MiB + 64 * KiB);
    CHECK_EQ(mem::cache_stats().blocks, 2u);
    CHECK(mem::large_block_size(larger) >= MiB + 64 * KiB);
    fill(larger, MiB + 64 * KiB, 3);
    CHECK(intact(larger, MiB + 64 * KiB, 3));
    // Slightly smaller: takes the best fitting cached block.
    void* smaller = mem::allocate(MiB - 64 * KiB);
    CHECK_EQ(mem::cache_stats().blocks, 1u);
    CHECK(mem::large_block_size(smaller) < 2 * MiB);
    mem::release(larger, MiB + 64 * KiB);
    mem::release(smaller, MiB - 64 * KiB);
    mem::clear_cache();
}

TEST(cache_stays_within_its_bounds) {
    mem::clear_cache();
    std::vector<void*> ps;
    for (std::size_t i = 0; i < mem::cache_max_blocks + 8; ++i) ps.push_back(mem::allocate(64 * KiB));
    for (void* p : ps) mem::release(p, 64 * KiB);
    CHECK_EQ(mem::cache_stats().blocks, mem::cache_max_blocks);
    ps.clear();
    // The outputs of 16 lanes of a million points: the cache keeps what fits
    // and gives the rest back.
    const std::size_t eight_million = 8'000'000;
    for (int i = 0; i < 16; ++i) ps.push_back(mem::allocate(eight_million));
    for (void* p : ps) mem::release(p, eight_million);
    const auto s = mem::cache_stats();
    CHECK(s.bytes <= mem::cache_max_bytes);
    CHECK(s.blocks >= 3u);  // three outputs of a million points fit
    // A block larger than the whole cache is never kept (mapped, not touched).
    void* huge = mem::allocate(mem::cache_max_bytes + MiB);
    mem::release(huge, mem::cache_max_bytes + MiB);
    CHECK(mem::cache_stats().bytes <= mem::cache_max_bytes);
    mem::clear_cache();
}

TEST(blocks_no_request_took_for_a_while_are_given_back) {
    mem::clear_cache();
    void* once = mem::allocate(MiB);
    void* kept = mem::allocate(64 * KiB);
    mem::release(once, MiB);
    mem::release(kept, 64 * KiB);
    REQUIRE(mem::cache_stats().blocks == 2u);
    // Requests of another size, each taking the block the one before gave
    // back: the block of 1 MiB stays until it has been idle for as many
    // requests as allowed, then goes; the block in use stays.
    for (std::size_t i = 0; i < mem::cache_idle_requests; ++i) {
        void* p = mem::allocate(64 * KiB);
        mem::release(p, 64 * KiB);
    }
    CHECK_EQ(mem::cache_stats().blocks, 2u);
    void* p = mem::allocate(64 * KiB);
    CHECK_EQ(mem::cache_stats().blocks, 0u);
    mem::release(p, 64 * KiB);
    CHECK_EQ(mem::cache_stats().blocks, 1u);
    CHECK(mem::cache_stats().bytes < MiB);
    mem::clear_cache();
}

TEST(blocks_cross_threads_and_thread_exit_frees_its_list) {
    // Tiny blocks made here and freed by a thread that then ends, and the reverse.
    std::vector<void*> mine;
    for (int i = 0; i < 100; ++i) mine.push_back(mem::allocate(64));
    std::vector<void*> theirs;
    std::thread t([&] {
        for (void* p : mine) mem::release(p, 64);
        for (int i = 0; i < 100; ++i) {
            void* p = mem::allocate(16);
            fill(p, 16, 9);
            theirs.push_back(p);
        }
    });
    t.join();
    for (void* p : theirs) {
        CHECK(intact(p, 16, 9));
        mem::release(p, 16);
    }
    // Several threads at once through the shared cache and their own lists.
    std::vector<std::thread> workers;
    std::vector<int> bad(4, 0);
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([w, &bad] {
            const auto tag = static_cast<unsigned char>(20 + w);
            for (int i = 0; i < 200; ++i) {
                const std::size_t big = 256 * KiB + static_cast<std::size_t>(i % 5) * 64 * KiB;
                void* a = mem::allocate(big);
                void* b = mem::allocate(48);
                fill(a, big, tag);
                fill(b, 48, tag);
                if (!intact(a, big, tag) || !intact(b, 48, tag)) ++bad[static_cast<std::size_t>(w)];
                mem::release(b, 48);
                mem::release(a, big);
            }
        });
    for (auto& t2 : workers) t2.join();
    for (int b : bad) CHECK_EQ(b, 0);
    mem::clear_cache();
}

TEST(output_vectors_use_the_blocks) {
    // Vec and Outputs behave as vectors whatever block they sit in.
    common::Outputs outs;
    for (std::size_t n : {std::size_t{1}, std::size_t{16}, std::size_t{17}, std::size_t{40'000}}) {
        common::Vec v(n);
        for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<double>(i);
        outs.push_back(std::move(v));
    }
    outs[0].push_back(1.0);  // grows out of its tiny block
    CHECK_EQ(outs.size(), 4u);
    CHECK_EQ(outs[0].size(), 2u);
    CHECK_EQ(outs[3].size(), 40'000u);
    CHECK_EQ(outs[3][39'999], 39'999.0);
    common::Outputs copy = outs;
    outs.clear();
    CHECK_EQ(copy[2][16], 16.0);
}
