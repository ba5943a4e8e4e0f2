from rowkit import Row

# The lanes round each bar's product before adding it to the line, where a
# single-series run adds it in one fused multiply-add: the lines drift apart
# by a rounding per bar on the scale of the running total (volumes up to 1e5
# per bar here), so the tolerance is absolute. (At a range of exactly 2^-52,
# or a NaN high or low, each path keeps its own rule; the module's tests
# show that. The generated bars have neither.)
ROW = Row(
    module="ad",
    inputs=("high", "low", "close", "volume"),
    options=((),),
    simd_by_options=False,
    lanes=(1e-12, 1e-8),
    long_lanes=(1e-12, 1e-5),
)
