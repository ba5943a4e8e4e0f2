// The trailing window of one series that a streaming state keeps (the last
// `period` inputs, or period +- 1), advanced at the cost of its new values
// whatever its length.
//
// The values sit in one vector behind a start index: a continuation appends
// its new values, reads the window and the new values as one contiguous run
// (window first), then moves the start past as many values as it appended.
// The dead prefix is dropped, by one move of the live values to the front,
// only once it is at least as long as the window, so a step costs O(new
// values) amortised: at most one move of the window per window's worth of
// steps, and the storage stays below twice the window plus one call's values.
//
// Its JSON form is the plain array of the window, oldest first (what a
// `std::vector<double>` member wrote), and a vector of the window's values,
// oldest first, converts to it, so states built or restored from a vector read
// as before.
#pragma once
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/json.hpp"

namespace kelvox::ring_buffer {

class SlidingWindow {
public:
    SlidingWindow() = default;
    // The window holding `values`, oldest first.
    SlidingWindow(std::vector<double> values) : buf_(std::move(values)) {}  // NOLINT: a vector is a window
    SlidingWindow(std::initializer_list<double> values) : buf_(values) {}
    // A copy holds the window alone, without the dead prefix.
    SlidingWindow(const SlidingWindow& o) : buf_(o.begin(), o.end()) {}
    // A moved-from window is empty.
    SlidingWindow(SlidingWindow&& o) noexcept : buf_(std::move(o.buf_)), start_(std::exchange(o.start_, 0)) {
        o.buf_.clear();
    }
    SlidingWindow& operator=(const SlidingWindow& o) {
        if (this != &o) assign(o.begin(), o.end());
        return *this;
    }
    SlidingWindow& operator=(SlidingWindow&& o) noexcept {
        if (this != &o) {
            buf_ = std::move(o.buf_);
            start_ = std::exchange(o.start_, 0);
            o.buf_.clear();
        }
        return *this;
    }
    SlidingWindow& operator=(std::vector<double> values) {
        buf_ = std::move(values);
        start_ = 0;
        return *this;
    }

    template <class It>
    void assign(It first, It last) {
        // Copied out first: the source may be this window's own storage.
        std::vector<double> values(first, last);
        *this = std::move(values);
    }

    // The window, oldest first.
    std::size_t size() const { return buf_.size() - start_; }
    bool empty() const { return size() == 0; }
    const double* data() const { return buf_.data() + start_; }
    const double* begin() const { return data(); }
    const double* end() const { return buf_.data() + buf_.size(); }
    double operator[](std::size_t i) const { return data()[i]; }
    double front() const { return data()[0]; }
    double back() const { return buf_.back(); }
    std::span<const double> values() const { return {data(), size()}; }
    std::vector<double> to_vector() const { return {begin(), end()}; }
    // Values held, the dead prefix included: after a step the window alone
    // (it was compacted) or fewer than twice the window.
    std::size_t stored() const { return buf_.size(); }

    // Drops the newest value (a window must not be empty).
    void pop_back() { buf_.pop_back(); }

    // Continues the window over `fresh`: calls `compute(joined)` with a
    // pointer to size() + fresh.size() contiguous values, the window oldest
    // first and then `fresh`, and afterwards keeps the last size() of them.
    // Returns what `compute` returns. Should `compute` throw, the window is
    // left as it was.
    template <class F>
    auto slide(std::span<const double> fresh, F&& compute) {
        const std::size_t kept = size();
        const std::size_t end = buf_.size();
        buf_.insert(buf_.end(), fresh.begin(), fresh.end());
        struct Undo {
            std::vector<double>& buf;
            std::size_t end;
            bool armed = true;
            ~Undo() {
                if (armed) buf.resize(end);
            }
        } undo{buf_, end};
        const double* joined = buf_.data() + start_;
        if constexpr (std::is_void_v<std::invoke_result_t<F, const double*>>) {
            std::forward<F>(compute)(joined);
            undo.armed = false;
            drop(fresh.size(), kept);
        } else {
            auto result = std::forward<F>(compute)(joined);
            undo.armed = false;
            drop(fresh.size(), kept);
            return result;
        }
    }

    friend bool operator==(const SlidingWindow& a, const SlidingWindow& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const SlidingWindow& a, const std::vector<double>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // Moves the start past `count` values, `kept` remaining.
    void drop(std::size_t count, std::size_t kept) {
        start_ += count;
        if (start_ >= kept) compact(kept);
    }

    // Moves the `kept` live values to the front. The storage is released
    // when a long continuation left it far larger than the window needs (kept
    // as it is should the smaller block not be had: the step has been taken).
    void compact(std::size_t kept) noexcept {
        if (buf_.capacity() > 4 * kept + 64) {
            try {
                std::vector<double> fresh;
                fresh.reserve(2 * kept + 16);
                fresh.assign(begin(), end());
                buf_ = std::move(fresh);
                start_ = 0;
                return;
            } catch (const std::bad_alloc&) {
            }
        }
        // Disjoint ranges: the dead prefix is at least as long as the window.
        std::copy(begin(), end(), buf_.begin());
        buf_.resize(kept);
        start_ = 0;
    }

    std::vector<double> buf_;  // dead prefix, then the window
    std::size_t start_ = 0;    // first value of the window in buf_
};

}  // namespace kelvox::ring_buffer

namespace kelvox::json {

// The window's values, oldest first: the array a vector member wrote and read.
template <>
struct Codec<ring_buffer::SlidingWindow> {
    static void write(std::string& out, const ring_buffer::SlidingWindow& w) {
        out += '[';
        for (std::size_t i = 0; i < w.size(); ++i) {
            if (i) out += ',';
            json::write(out, w[i]);
        }
        out += ']';
    }
    static void read(Reader& r, ring_buffer::SlidingWindow& w) {
        std::vector<double> values;
        json::read(r, values);
        w = std::move(values);
    }
};

}  // namespace kelvox::json
