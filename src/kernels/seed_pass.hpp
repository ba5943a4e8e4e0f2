// The warm-up of several series at once as a pass of the chain driver
// (chains.hpp) without outputs: a module seeds N series with its own
// warm-up step, written once over doubles and packs, so the seeds of a
// multi-series run are lane for lane those of the single-series warm-up.
//
// A seed S says what one series does:
//
//   struct S {
//       static constexpr std::size_t values = 2, ins = 1;  // running values; values per step into the chain
//       // Steps [i, i + V) of one series from x, the series' start: work
//       // that needs no running value (a difference, a product by the
//       // position's weight) is formed here, along time.
//       template <std::size_t V> void read(const double* x, std::size_t i, Pack<V> (&in)[ins]) const;
//       // One step of V series (D a double or a pack).
//       template <class D> void step(D (&v)[values], const D (&in)[ins]) const;
//   };
#pragma once
#include <array>
#include <cstddef>

#include "kernels/chains.hpp"

namespace kelvox::kernels::lane_packs {

template <std::size_t W, class S>
struct SeedPass : RunningValues<W, S::values> {
    static constexpr std::size_t ins = S::ins, outs = 0;
    const double* in[W];
    S seed;

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, Pack<V> (&x)[ins]) const {
        seed.template read<V>(in[lane], i, x);
    }
    template <std::size_t V>
    void step(RunningCarries<V, S::values>& c, const Pack<V> (&x)[ins]) const {
        seed.step(c.value, x);
    }
};

// The running values of N series (N a power of two) advanced in place by
// `steps` steps of S over x[k][0 ..), series k from v[k].
template <std::size_t N, class S>
void seed_series(const S& s, const std::array<const double*, N>& x, std::size_t steps,
                 std::array<std::array<double, S::values>, N>& v) {
    SeedPass<N, S> k;
    k.seed = s;
    for (std::size_t j = 0; j < N; ++j) {
        k.in[j] = x[j];
        for (std::size_t n = 0; n < S::values; ++n) k.value[n][j] = &v[j][n];
    }
    run_chains<N>(k, steps);
}

}  // namespace kelvox::kernels::lane_packs
