// Outputs streamed around the caches must equal a direct write: every
// position written once, in order (a value may carry a running value), at
// any 8-byte alignment of each output, the outputs aligned alike or not.
#include <array>
#include <cstddef>
#include <vector>

#include "check.hpp"
#include "kernels/streamed_output.hpp"

namespace so = kelvox::kernels::streamed_output;

TEST(streamed_outputs_match_a_direct_write) {
    const std::size_t counts[] = {0, 1, 5, 7, 8, 9, 15, 16, 17, 1000, so::stream_from + 13};
    for (std::size_t count : counts)
        for (std::size_t shift_a : {0, 1, 2, 3})
            for (std::size_t shift_b : {0, 1, 3}) {
                // Guard values around each output catch a write outside it.
                std::vector<double> a(count + 8, -1.0), b(count + 8, -1.0);
                double* out_a = a.data() + 1 + shift_a;
                double* out_b = b.data() + 1 + shift_b;
                std::size_t next = 0;  // the position the next call must ask for
                double running = 0.0;
                bool ordered = true;
                so::stream<2>({out_a, out_b}, count, [&](std::size_t i) {
                    ordered = ordered && i == next;
                    next = i + 1;
                    running += 1.0;
                    return std::array<double, 2>{static_cast<double>(i) * 0.5, running};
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
