// The rolling extremum of a trailing window, in one place: the searches of a
// whole window (each with its own NaN and signed-zero rule) and the one step
// that carries an extreme and its trail from value to value.
//
// The running state is {extreme, trail}: trail counts the values that came
// after the newest value holding the extreme. A step keeps the extreme while
// it is in the window (a new value at or beyond it takes over); once the
// extreme has left, the window is searched again.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/internal_error.hpp"
#include "json/state_check.hpp"
#include "ring_buffer/buffer.hpp"

namespace kelvox::ring_buffer::extremum {

enum class Side : std::uint8_t { Max, Min };

// Window extreme and its age (values pushed after it; 0 = the newest value).
struct Found {
    double value;
    std::uint64_t age;
};

// Extremes and ages of N lanes: what a lane-parallel state tracks.
template <class V, std::size_t N>
struct Tracker {
    V extremes;
    std::array<std::uint64_t, N> ages;
};

// Ordered IEEE comparisons: false whenever either side is NaN.
template <Side S>
inline bool at_or_beyond(double a, double b) {
    if constexpr (S == Side::Max) return a >= b;
    else return a <= b;
}
template <Side S>
inline bool beyond(double a, double b) {
    if constexpr (S == Side::Max) return a > b;
    else return a < b;
}

// Neither NaN nor a zero of either sign. Of such values, equal ones have
// equal bits, so every search form finds the same extreme at the same age.
inline bool is_plain(double v) { return v < 0.0 || v > 0.0; }

// Scalar search: start from the new value (the newest position) and walk
// toward the oldest, moving only on a strictly better value, so the newest
// occurrence of the extreme wins and NaN elsewhere is passed over.
template <Side S>
Found rescan_scalar(std::span<const double> window, double new_value) {
    ensure(!window.empty(), "extremum rescan of an empty window");
    const std::uint64_t count = window.size();
    double best = new_value;
    std::uint64_t pos = count - 1;
    for (std::uint64_t p = count - 1; p-- > 0;) {
        if (beyond<S>(window[p], best)) {
            best = window[p];
            pos = p;
        }
    }
    return {best, count - 1 - pos};
}

namespace detail {

// Extreme of a block of K values, NaN ignored; of two zeros the maximum is +0
// and the minimum -0, as a lane-wise max/min reduction gives. Called only on a
// block that holds at least one non-NaN value.
template <Side S, int K = 8>
inline double block_extreme(const double* b) {
    double m = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < K; ++i) {
        const double v = b[i];
        if (v != v) continue;
        if (m != m) {
            m = v;
        } else if constexpr (S == Side::Max) {
            if (v > m || (v == m && v == 0.0 && !std::signbit(v))) m = v;
        } else {
            if (v < m || (v == m && v == 0.0 && std::signbit(v))) m = v;
        }
    }
    return m;
}

}  // namespace detail

// How the values after the last whole block are merged (the tail of a
// chunked search). Ordered: ordered comparisons only, so a NaN never takes
// over (the tail's first value for the maximum, its newest for the minimum,
// hides the rest when NaN). NanTakes (maximum only): each later value and
// the tail's result take over unless strictly below, so a NaN in the tail
// takes over; this is the multi-series MAX kernel's rule.
enum class Tail : std::uint8_t { Ordered, NanTakes };

// Chunked search of a whole window: the oldest value seeds the best, whole
// blocks of K after it are tested against the best at once and searched only
// when one of their values is at or beyond it (the block's NaN-ignoring
// extreme, at its newest equal position), then the remaining tail is merged.
// Without NaN it gives the window's extreme at its newest position.
template <Side S, int K = 8, Tail T = Tail::Ordered>
Found rescan_wide(std::span<const double> window) {
    static_assert(K == 4 || K == 8, "blocks of 4 or 8");
    static_assert(T == Tail::Ordered || S == Side::Max, "the NaN-taking tail exists for the maximum only");
    ensure(!window.empty(), "extremum rescan of an empty window");
    const std::uint64_t count = window.size();
    const double* w = window.data();
    double best = w[0];
    std::uint64_t pos = 0;
    const std::uint64_t blocks = (count - 1) / K;
    for (std::uint64_t b = 0; b < blocks; ++b) {
        const double* blk = w + 1 + K * b;
        bool any = false;
        for (int i = 0; i < K; ++i) any |= at_or_beyond<S>(blk[i], best);
        if (!any) continue;
        best = detail::block_extreme<S, K>(blk);
        for (int i = K - 1; i >= 0; --i) {
            if (blk[i] == best) {
                pos = 1 + K * b + static_cast<std::uint64_t>(i);
                break;
            }
        }
    }
    const std::uint64_t tail_begin = 1 + K * blocks;
    if (tail_begin < count) {
        double tbest;
        std::uint64_t tpos;
        if constexpr (S == Side::Max) {
            // Oldest tail value first; each newer one takes over when at or above.
            tbest = w[tail_begin];
            tpos = tail_begin;
            for (std::uint64_t p = tail_begin + 1; p < count; ++p) {
                const bool takes = T == Tail::Ordered ? w[p] >= tbest : !(w[p] < tbest);
                if (takes) {
                    tbest = w[p];
                    tpos = p;
                }
            }
        } else {
            // Newest tail value first; each older one takes over when strictly below.
            tbest = w[count - 1];
            tpos = count - 1;
            for (std::uint64_t p = count - 1; p-- > tail_begin;)
                if (w[p] < tbest) {
                    tbest = w[p];
                    tpos = p;
                }
        }
        const bool takes = T == Tail::Ordered ? at_or_beyond<S>(tbest, best) : !(tbest < best);
        if (takes) {
            best = tbest;
            pos = tpos;
        }
    }
    return {best, count - 1 - pos};
}

// One-at-a-time search from the oldest value forward, each value at or beyond
// the best taking over: the newest occurrence wins, a NaN never takes over and
// a NaN oldest value stays the result.
template <Side S>
Found rescan_forward(std::span<const double> window) {
    ensure(!window.empty(), "extremum rescan of an empty window");
    const std::uint64_t count = window.size();
    double best = window[0];
    std::uint64_t pos = 0;
    for (std::uint64_t p = 1; p < count; ++p) {
        if (at_or_beyond<S>(window[p], best)) {
            best = window[p];
            pos = p;
        }
    }
    return {best, count - 1 - pos};
}

// Search of the values older than a new value x, then the merge with x: the
// older values' extreme (chunked search in blocks of eight) wins only when
// strictly beyond x, so x wins ties and any comparison with a NaN. The age
// counts x as the newest position (a result equal to x has age 0).
template <Side S, Tail T = Tail::Ordered>
Found rescan_older(std::span<const double> older, double x) {
    const Found f = rescan_wide<S, 8, T>(older);
    if (beyond<S>(f.value, x)) return {f.value, f.age + 1};
    return {x, 0};
}

// Search of a whole window by width: 1 is the one-at-a-time search of the
// side (the maximum walks forward from the oldest value taking values at or
// above, the minimum walks back from the newest taking strictly smaller
// ones), 4 and 8 the chunked searches.
template <Side S, int K>
inline Found rescan(std::span<const double> w) {
    if constexpr (K == 1) {
        if constexpr (S == Side::Max)
            return rescan_forward<S>(w);
        else
            return rescan_scalar<S>(w, w.back());
    } else {
        return rescan_wide<S, K>(w);
    }
}

// Width used by the single-series loops and the first-window searches: one
// at a time up to 4 values, blocks of 4 up to 29, blocks of 8 beyond.
constexpr int width_for(std::uint64_t period) { return period <= 4 ? 1 : (period <= 29 ? 4 : 8); }

// The searches a step can take, each a function of the whole window (oldest
// first, the new value last).
template <Side S, int K>
struct Rescan {
    Found operator()(std::span<const double> w) const { return rescan<S, K>(w); }
};

// The multi-lane paths' search (MAX, MIN, VHF): one value at a time from the
// new value back while fewer than `chunked_from` values are older, else the
// older values in blocks of eight merged with the new value, which wins ties.
inline constexpr std::uint64_t chunked_from = 14;
template <Side S, Tail T>
struct LaneRescan {
    Found operator()(std::span<const double> w) const {
        const std::uint64_t older = w.size() - 1;
        if (older == 0) return {w.back(), 0};
        if (older < chunked_from) return rescan_scalar<S>(w, w.back());
        return rescan_older<S, T>(w.first(older), w.back());
    }
};

// How a step without a search makes its choice: Branch, a predicted branch
// (for loops where the new value seldom takes over: it keeps the
// compare-and-blend off the chain of every step), or Select, compares and
// selects (where a new value takes over too often, and too unpredictably,
// for a branch to pay).
enum class Take : std::uint8_t { Branch, Select };

// The step while the extreme is still in the window: x at or beyond it takes
// over with trail 0, otherwise the trail becomes `aged`.
template <Side S, Take T>
[[gnu::always_inline]] inline void take_or_age(double x, std::uint64_t aged, double& extreme, std::uint64_t& trail) {
    if constexpr (T == Take::Branch) {
        if (at_or_beyond<S>(x, extreme)) {
            extreme = x;
            trail = 0;
            asm volatile("");  // keeps the compiler from turning the branch into a blend
        } else {
            trail = aged;
        }
    } else {
        const bool takes = at_or_beyond<S>(x, extreme);
        extreme = takes ? x : extreme;
        trail = takes ? 0 : aged;
    }
}

// One step of a rolling extreme over the window w, oldest first, the new
// value last: while the extreme's trail stays below `limit` (the window's
// length, or fewer values while a ring fills), the new value takes over or
// the trail grows; otherwise the extreme has left and `search` finds the
// window's extreme and its age. Every rolling extreme of the library steps
// through here.
template <Side S, Take T = Take::Select, class Search>
[[gnu::always_inline]] inline void step(std::span<const double> w, std::uint64_t limit, double& extreme,
                                        std::uint64_t& trail, const Search& search) {
    const std::uint64_t t = trail + 1;
    if (t < limit) [[likely]] {
        take_or_age<S, T>(w.back(), t, extreme, trail);
    } else {
        const Found f = search(w);
        extreme = f.value;
        trail = f.age;
    }
}

// Which values a Candidates holds, and which of equal values it keeps.
//   Plain: plain values only, the newest of equal ones (the step's and the
//     searches' rule); a window holding any other value gets no answer, and
//     its own search decides there, with its NaN and signed-zero rule.
//   Ordered: every value but NaN, which never counts, the oldest of equal
//     ones (a scan that takes only strictly better values); always answers.
enum class Hold : std::uint8_t { Plain, Ordered };

// The candidates for a trailing window's extreme: the values of the window
// that no newer value is at or beyond (strictly beyond, Ordered), oldest
// first, with their positions; the oldest is the window's extreme. A pushed
// value drops the candidates it beats and the one that left the window: one
// bar costs amortised O(1) whatever the window's length, where a search after
// the extreme leaves costs the whole window. Working memory beside a state's
// window, never saved: `rebuild` takes it from the window, once after a run
// or a restore; its ring is taken once per rebuild, none per value.
template <Side S, Hold H = Hold::Plain>
class Candidates {
public:
    // Whether the candidates follow their window.
    bool built() const { return built_; }

    // The candidates of `window` (oldest first) for windows of `length`
    // values (at least 1).
    void rebuild(std::span<const double> window, std::uint64_t length) {
        ensure(length >= 1, "extremum candidates: windows of no value");
        ring_.assign(static_cast<std::size_t>(length), Entry{});
        length_ = length;
        head_ = size_ = next_ = clean_from_ = 0;
        for (const double v : window) push(v);
        built_ = true;
    }

    // Calls f() while the candidates follow their window (pushed bar by bar
    // inside f): should f throw, they are rebuilt before the next use.
    template <class F>
    void following(F&& f) {
        built_ = false;
        std::forward<F>(f)();
        built_ = true;
    }

    // The window's next value.
    void push(double x) {
        if (size_ != 0 && ring_[head_].pos + length_ <= next_) {  // the oldest value leaves
            head_ = head_ + 1 == length_ ? 0 : head_ + 1;
            --size_;
        }
        if (holds(x)) {
            while (size_ != 0 && beats(x, ring_[slot(size_ - 1)].value)) --size_;
            ring_[slot(size_)] = Entry{x, next_};
            ++size_;
        } else if constexpr (H == Hold::Plain) {
            clean_from_ = next_ + 1;
        }
        ++next_;
    }

    // The window's extreme and its age, when the candidates answer for it
    // (Plain: the window holds only plain values; Ordered: it holds a value
    // other than NaN).
    std::optional<Found> extreme() const {
        if constexpr (H == Hold::Plain)
            if (clean_from_ != 0 && clean_from_ + length_ > next_) return std::nullopt;
        if (size_ == 0) return std::nullopt;
        const Entry& e = ring_[head_];
        return Found{e.value, next_ - 1 - e.pos};
    }

private:
    struct Entry {
        double value;
        std::uint64_t pos;
    };

    static bool holds(double x) {
        if constexpr (H == Hold::Plain)
            return is_plain(x);
        else
            return x == x;
    }
    static bool beats(double x, double c) {
        if constexpr (H == Hold::Plain)
            return at_or_beyond<S>(x, c);
        else
            return beyond<S>(x, c);
    }
    std::size_t slot(std::uint64_t k) const {
        const std::uint64_t s = head_ + k;
        return static_cast<std::size_t>(s >= length_ ? s - length_ : s);
    }

    std::vector<Entry> ring_;
    std::uint64_t length_ = 0, head_ = 0, size_ = 0;
    std::uint64_t next_ = 0;        // position of the next value
    std::uint64_t clean_from_ = 0;  // one past the newest value that is not plain (0: none)
    bool built_ = false;
};

// A search that asks the candidates first and takes `Search` where they do
// not answer.
template <class Search, class C>
struct Asking {
    const C& candidates;
    Found operator()(std::span<const double> w) const {
        if (const auto f = candidates.extreme()) return *f;
        return Search{}(w);
    }
};

// Refuses a restored tracker whose extreme is as old as its period or older:
// it would never be searched again and would stay in the window for good.
inline buffer::Refusal validate_age(std::uint64_t age, std::uint64_t period, std::string_view field = "trail") {
    return json::state_check::check_below(age, field, period);
}

}  // namespace kelvox::ring_buffer::extremum
