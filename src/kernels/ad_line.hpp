// The accumulation/distribution line's bar step, shared by AD and ADOSC:
// each bar adds its volume weighted by where the close lies in the bar's
// range, x = (c + ((c - l) - h)) / (h - l), in that order.
//
// The single-series step skips a bar whose range is at most 2^-52 (so a
// NaN range is not skipped) and adds with one fused multiply-add. The lane
// step rounds the product before the add and takes only bars whose range is
// at least 2^-52 (a NaN range is skipped there): the lanes' values may differ
// from a single-series run in the last bits, and at those two edges.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "kernels/packs.hpp"

namespace kelvox::kernels::ad_line {

// Ranges at most this wide (single series) or below it (lanes) add nothing.
inline constexpr double min_range = std::numeric_limits<double>::epsilon();

// The close's place in the bar's range, in the order every path forms it.
template <class D>
inline D weight(D h, D l, D c) {
    return (c + ((c - l) - h)) / (h - l);
}

// One bar of the single-series line: fma(x, v, ad), or ad where the range
// is at most 2^-52. Written as a select so the bar loop has no branch to
// mispredict on flat stretches.
inline double step(double ad, double h, double l, double c, double v) {
    const double range = h - l;
    const double next = kernels::lane_packs::fma(weight(h, l, c), v, ad);
    return range <= min_range ? ad : next;
}

// Fetches the line 1 KiB past each of a bar's four series into the cache
// (the addresses formed as integers: they may lie past the arrays' ends).
// A single-series loop waits on its chain, and the hardware fetches four
// streams too late to hide all of it.
inline void fetch_ahead(const double* high, const double* low, const double* close, const double* volume) {
    for (const double* p : {high, low, close, volume})
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p) + 1024));
}

// A bar's addition in the lanes: v * x where the range is at least 2^-52,
// else +0.0. The lanes add it to their running value with a plain add, which
// is the lanes' "keep the value" for a skipped bar: a running value that
// starts at a sum of finite products never is -0.0, and NaN or an infinity
// plus +0.0 is itself. It needs no running value, so a kernel forms it along
// time, several bars per instruction, before the chain.
template <class D>
inline D lane_increment(D h, D l, D c, D v) {
    const D range = h - l;
    const D inc = v * weight(h, l, c);
    return range >= D{} + min_range ? inc : D{};
}

// Lanes over separate series take each series alone from this many bars on:
// with four inputs and one to four outputs per series, sixteen series no
// longer fit the outer cache, and the lanes' dozens of streams ran slower
// than one series at a time (PERFORMANCE.md, "AD and ADOSC over separate
// series").
inline constexpr std::size_t units_from = 16384;

// The lanes' rule over one series alone, with the inputs fetched ahead as in
// a single-series loop: `count` bars from `ad`, each bar's line handed to
// `put(i, ad)`; returns the last line. The same operations as the lanes, so
// the same bits. Call it from a `[[gnu::noinline]]` leaf.
template <class Put>
inline double lane_bars(double ad, const double* high, const double* low, const double* close, const double* volume,
                        std::size_t count, Put&& put) {
    auto bar = [&](std::size_t i) {
        ad = ad + lane_increment(high[i], low[i], close[i], volume[i]);
        put(i, ad);
    };
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        fetch_ahead(high + i, low + i, close + i, volume + i);
        for (std::size_t j = i; j < i + 8; ++j) bar(j);
    }
    for (; i < count; ++i) bar(i);
    return ad;
}

}  // namespace kelvox::kernels::ad_line
