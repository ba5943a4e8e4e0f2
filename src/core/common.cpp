#include "core/common.hpp"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KELVOX_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KELVOX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KELVOX_POISON(p, n) ((void)(p), (void)(n))
#define KELVOX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace kelvox::common::memory {
namespace {

// ------------------------------------------------------------ tiny blocks

// Freed tiny blocks of this thread, linked through their first word. Plain
// data, so it stays readable after the thread's destructors ran.
enum class ListState : unsigned char { Unarmed, Open, Closed };
struct FreeList {
    void* head;
    std::size_t count;
    ListState state;  // Unarmed until the thread-exit drain is registered
};
thread_local FreeList free_list{};

// Empties the list when its thread ends; later blocks go straight back to
// operator delete.
struct Drain {
    void arm() {}
    ~Drain() {
        FreeList& l = free_list;
        while (void* p = l.head) {
            KELVOX_UNPOISON(p, small_block_bytes);
            l.head = *static_cast<void**>(p);
            ::operator delete(p, small_block_bytes);
        }
        l.count = 0;
        l.state = ListState::Closed;
    }
};
thread_local Drain drain;

void* take_small() {
    FreeList& l = free_list;
    if (void* p = l.head) {
        KELVOX_UNPOISON(p, small_block_bytes);
        l.head = *static_cast<void**>(p);
        --l.count;
        return p;
    }
    return ::operator new(small_block_bytes);
}

void push_small(FreeList& l, void* p) noexcept {
    *static_cast<void**>(p) = l.head;
    KELVOX_POISON(p, small_block_bytes);
    l.head = p;
    ++l.count;
}

[[gnu::noinline]] void give_small_slow(void* p) noexcept {
    if (free_list.state == ListState::Unarmed) {
        drain.arm();  // constructs the drain, which registers its destructor
        free_list.state = ListState::Open;
        push_small(free_list, p);
        return;
    }
    ::operator delete(p, small_block_bytes);
}

void give_small(void* p) noexcept {
    FreeList& l = free_list;
    if (l.state == ListState::Open && l.count < small_blocks_per_thread)
        push_small(l, p);
    else
        give_small_slow(p);
}

// ------------------------------------------------------------ large blocks

// A large block is a mapping whose first 64 bytes say its length; the data
// starts at one of `staggers` offsets 256 bytes apart after that, all within
// the first page, so the mapping's start is the data's page.
constexpr std::size_t header_bytes = 64;
constexpr std::size_t stagger_step = 256;
constexpr std::size_t staggers = 16;
constexpr std::size_t lead_bytes = header_bytes + (staggers - 1) * stagger_step;

struct Header {
    std::size_t length;
};

std::size_t page_size() {
    static const std::size_t p = [] {
        const long v = ::sysconf(_SC_PAGESIZE);
        return v > 0 ? static_cast<std::size_t>(v) : std::size_t{4096};
    }();
    return p;
}

// Blocks of at least 4 MiB are mapped on 2 MiB boundaries and marked for
// transparent huge pages, as NumPy does with its own large arrays: a kernel
// streaming through a 4 KiB-paged output loses about a tenth of its speed
// to TLB misses. KELVOX_MADVISE_HUGEPAGE=0 turns this off, like NumPy's
// own switch.
constexpr std::size_t huge_page = std::size_t{2} << 20;
constexpr std::size_t huge_block_bytes = std::size_t{4} << 20;

bool huge_pages_wanted() {
    static const bool wanted = [] {
        const char* v = std::getenv("KELVOX_MADVISE_HUGEPAGE");
        return v == nullptr || std::strcmp(v, "0") != 0;
    }();
    return wanted;
}

std::size_t mapped_length(std::size_t bytes) {
    const std::size_t page = page_size();
    if (bytes > std::numeric_limits<std::size_t>::max() - lead_bytes - huge_page) throw std::bad_alloc();
    const std::size_t unit = bytes >= huge_block_bytes ? huge_page : page;
    return (lead_bytes + bytes + unit - 1) / unit * unit;
}

// A fresh mapping of `length` bytes; huge-page lengths start on a huge-page
// boundary (the slack around it is handed back at once).
char* map_block(std::size_t length) {
    if (length % huge_page != 0) {
        void* m = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) throw std::bad_alloc();
        return static_cast<char*>(m);
    }
    const std::size_t span = length + huge_page;
    void* m = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    char* raw = static_cast<char*>(m);
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(raw);
    char* base = raw + ((huge_page - at % huge_page) % huge_page);
    if (base > raw) ::munmap(raw, static_cast<std::size_t>(base - raw));
    if (base + length < raw + span) ::munmap(base + length, static_cast<std::size_t>(raw + span - (base + length)));
#ifdef MADV_HUGEPAGE
    if (huge_pages_wanted()) (void)::madvise(base, length, MADV_HUGEPAGE);  // advice only; failure is harmless
#endif
    return base;
}

char* block_of(const void* data) {
    return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(data) & ~(page_size() - 1));
}

struct Block {
    char* base;
    std::size_t length;
    std::size_t stamp;  // the count of large requests when it was kept
};

using Evicted = std::array<Block, cache_max_blocks>;

// The cache, oldest first. Calls may come from any thread.
struct Cache {
    std::mutex lock;
    std::array<Block, cache_max_blocks> blocks;
    std::size_t count = 0;
    std::size_t bytes = 0;
    std::size_t requests = 0;  // large requests so far

    // Moves the first `drop` blocks, and after them those that
    // cache_idle_requests requests left untaken, into `evicted`; returns how
    // many. The blocks are in the order they were kept, so the idle ones lead.
    std::size_t evict(std::size_t drop, Evicted& evicted) {
        while (drop < count && requests - blocks[drop].stamp > cache_idle_requests) ++drop;
        if (drop == 0) return 0;
        for (std::size_t i = 0; i < drop; ++i) {
            bytes -= blocks[i].length;
            evicted[i] = blocks[i];
        }
        std::copy(blocks.begin() + static_cast<std::ptrdiff_t>(drop),
                  blocks.begin() + static_cast<std::ptrdiff_t>(count), blocks.begin());
        count -= drop;
        return drop;
    }

    // The smallest kept block of at least `length` bytes, if it is at most
    // twice that: a far larger block is left for a larger request. Of
    // blocks of one length the one kept last, whose lines are the likeliest
    // still to be cached. Idle blocks go to `evicted` (their count in
    // `n_evicted`).
    bool take(std::size_t length, Block& out, Evicted& evicted, std::size_t& n_evicted) {
        std::lock_guard<std::mutex> g(lock);
        ++requests;
        std::size_t best = count;
        for (std::size_t i = count; i-- > 0;)
            if (blocks[i].length >= length && blocks[i].length / 2 <= length &&
                (best == count || blocks[i].length < blocks[best].length))
                best = i;
        const bool found = best != count;
        if (found) {
            out = blocks[best];
            std::copy(blocks.begin() + static_cast<std::ptrdiff_t>(best) + 1,
                      blocks.begin() + static_cast<std::ptrdiff_t>(count),
                      blocks.begin() + static_cast<std::ptrdiff_t>(best));
            --count;
            bytes -= out.length;
        }
        n_evicted = evict(0, evicted);
        return found;
    }

    // Keeps `b`, first moving out the oldest blocks that no longer fit into
    // `evicted`.
    std::size_t keep(Block b, Evicted& evicted) {
        std::lock_guard<std::mutex> g(lock);
        std::size_t drop = 0;
        std::size_t freed = 0;
        while (drop < count && (count - drop + 1 > cache_max_blocks || bytes - freed + b.length > cache_max_bytes))
            freed += blocks[drop++].length;
        const std::size_t n = evict(drop, evicted);
        b.stamp = requests;
        blocks[count++] = b;
        bytes += b.length;
        return n;
    }
};

// Never destroyed: arrays may be freed during interpreter shutdown, after
// static destructors would have run. Held across fork(), so a child never
// inherits it locked by a thread that does not exist there.
Cache* the_cache = nullptr;
Cache& cache() {
    static Cache* c = [] {
        the_cache = new Cache();
        ::pthread_atfork([] { the_cache->lock.lock(); }, [] { the_cache->lock.unlock(); },
                         [] { the_cache->lock.unlock(); });
        return the_cache;
    }();
    return *c;
}

std::atomic<std::size_t> next_stagger{0};

void unmap(Block b) noexcept {
    KELVOX_UNPOISON(b.base, b.length);
    ::munmap(b.base, b.length);
}

void* take_large(std::size_t bytes) {
    const std::size_t length = mapped_length(bytes);
    Block b{};
    Evicted idle;
    std::size_t n_idle = 0;
    const bool cached = cache().take(length, b, idle, n_idle);
    for (std::size_t i = 0; i < n_idle; ++i) unmap(idle[i]);
    if (!cached) {
        b = Block{map_block(length), length, 0};
        reinterpret_cast<Header*>(b.base)->length = length;
    }
    const std::size_t k = next_stagger.fetch_add(1, std::memory_order_relaxed) % staggers;
    char* data = b.base + header_bytes + k * stagger_step;
    KELVOX_POISON(b.base + header_bytes, b.length - header_bytes);
    KELVOX_UNPOISON(data, bytes);
    return data;
}

void give_large(void* p) noexcept {
    char* base = block_of(p);
    KELVOX_UNPOISON(base, header_bytes);
    const Block b{base, reinterpret_cast<Header*>(base)->length, 0};
    if (b.length > cache_max_bytes) {
        unmap(b);
        return;
    }
    KELVOX_POISON(base + header_bytes, b.length - header_bytes);
    Evicted evicted;
    const std::size_t n = cache().keep(b, evicted);
    for (std::size_t i = 0; i < n; ++i) unmap(evicted[i]);
}

}  // namespace

void* allocate(std::size_t bytes) {
    if (bytes <= small_block_bytes) return take_small();
    if (bytes < large_block_bytes) return ::operator new(bytes);
    return take_large(bytes);
}

void release(void* p, std::size_t bytes) noexcept {
    if (bytes <= small_block_bytes)
        give_small(p);
    else if (bytes < large_block_bytes)
        ::operator delete(p, bytes);
    else
        give_large(p);
}

CacheStats cache_stats() {
    Cache& c = cache();
    std::lock_guard<std::mutex> g(c.lock);
    return CacheStats{c.count, c.bytes};
}

std::size_t large_block_size(const void* p) {
    const char* base = block_of(p);
    KELVOX_UNPOISON(base, header_bytes);
    return reinterpret_cast<const Header*>(base)->length;
}

void clear_cache() noexcept {
    Cache& c = cache();
    Evicted all;
    std::size_t n;
    {
        std::lock_guard<std::mutex> g(c.lock);
        n = c.count;
        std::copy(c.blocks.begin(), c.blocks.begin() + static_cast<std::ptrdiff_t>(n), all.begin());
        c.count = 0;
        c.bytes = 0;
    }
    for (std::size_t i = 0; i < n; ++i) unmap(all[i]);
}

}  // namespace kelvox::common::memory
