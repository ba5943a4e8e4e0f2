// Window sums of per-bar terms over bar inputs (MFI's money flows,
// CHAIKINMF's money flow volume and volume, ULTOSC's buying pressures and
// true ranges): the chain of their multi-series kernels and the chunk loop
// of their multi-option runs.
#pragma once
#include <algorithm>
#include <cstddef>

#include "kernels/chains.hpp"
#include "kernels/step_rows.hpp"

namespace kelvox::kernels::bar_terms {

namespace lp = lane_packs;

// The chain of the window kernels over W series of one period with four
// bar inputs and two running sums (MFI's flows, CHAIKINMF's money flow
// volume and volume): `read` of the derived kernel gives each sum's
// entering less leaving value, the step adds them, `write` forms the output.
template <std::size_t W>
struct BarSums : lp::RunningSums<W, 2> {  // value: the lane's two sums
    static constexpr std::size_t ins = 2, outs = 2;
    const double* high[W];
    const double* low[W];
    const double* close[W];
    const double* volume[W];
    double* out[W];
    std::size_t period = 0;

    // Points lane j at its batch windows, its first output and its sums.
    template <class B>
    void bind(std::size_t j, const B& b, double& first, double& second) {
        high[j] = b.input(j, 0).data();
        low[j] = b.input(j, 1).data();
        close[j] = b.input(j, 2).data();
        volume[j] = b.input(j, 3).data();
        out[j] = b.output(j, 0).data();
        this->value[0][j] = &first;
        this->value[1][j] = &second;
    }
};

// The multi-option loop of the window sums whose lanes all stand at one bar
// (MFI, CHAIKINMF, ULTOSC over several option sets): each chunk of bars
// takes the terms every lane needs once, `terms(c, n, rows)` filling the
// first R rows for bars c .. c + n - 1, then `lane(k, c, n, rows)` slides
// lane k's own window over them.
template <std::size_t W, std::size_t R, class Terms, class Lane>
void shared_terms(std::size_t steps, Terms&& terms, Lane&& lane) {
    constexpr std::size_t chunk = 512;
    lp::Rows rows(R, chunk);
    for (std::size_t c = 0; c < steps; c += chunk) {
        const std::size_t n = std::min(chunk, steps - c);
        terms(c, n, rows);
        for (std::size_t k = 0; k < W; ++k) lane(k, c, n, rows);
    }
}

}  // namespace kelvox::kernels::bar_terms
