// Long outputs computed in chunks and streamed out must equal one direct run:
// every position written once, in order (a fill may carry a running value
// across chunks), at any 8-byte alignment of each output.
#include <array>
#include <cstddef>
#include <vector>

#include "check.hpp"
#include "kernels/streamed_output.hpp"

namespace so = kelvox::kernels::streamed_output;

TEST(streamed_fill_matches_a_direct_run) {
    const std::size_t counts[] = {0,
                                  1,
                                  5,
                                  so::stream_from - 1,
                                  so::stream_from,
                                  so::stream_from + 1,
                                  so::stream_from + so::chunk_values / 2 - 1,
                                  so::stream_from + 3 * so::chunk_values + 7};
    for (std::size_t count : counts)
        for (std::size_t shift_a : {0, 1, 2, 3})
            for (std::size_t shift_b : {0, 1}) {
                // Guard values around each output catch a write outside it.
                std::vector<double> a(count + 8, -1.0), b(count + 8, -1.0);
                double* out_a = a.data() + 1 + shift_a;
                double* out_b = b.data() + 1 + shift_b;
                std::size_t next = 0;  // the position the next call must start at
                double running = 0.0;
                bool ordered = true;
                so::fill<2>({out_a, out_b}, count, [&](std::size_t first, std::size_t m, const auto& dst) {
                    ordered = ordered && first == next;
                    for (std::size_t i = 0; i < m; ++i) {
                        running += 1.0;
                        dst[0][i] = static_cast<double>(first + i) * 0.5;
                        dst[1][i] = running;
                    }
                    next = first + m;
                });
                CHECK(ordered);
                CHECK_EQ(next, count);
                bool ok = true;
                for (std::size_t i = 0; i < count; ++i)
                    ok = ok && out_a[i] == static_cast<double>(i) * 0.5 && out_b[i] == static_cast<double>(i + 1);
                CHECK(ok);
                CHECK_EQ(out_a[-1], -1.0);
                CHECK_EQ(out_a[count], -1.0);
                CHECK_EQ(out_b[-1], -1.0);
                CHECK_EQ(out_b[count], -1.0);
            }
}
