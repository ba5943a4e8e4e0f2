from rowkit import WILDER_OUTSIDE, Row, pairs_at

NAN = float("nan")

# The lanes take the true range as max(high, pc) - min(low, pc), which equals
# the single-series rule on every bar with low <= high and neither NaN; the
# generated bars are all such bars, so the lanes must match bit for bit. (On
# a bar with high below low, or a NaN high or low, each path keeps its own
# rule; the module's own tests show that.)
ROW = Row(
    module="atr",
    inputs=("high", "low", "close"),
    options=((3.0,), (1.0,), (2.9,), (14.0,), (30.0,)),
    selections=(None, (True,)),
    wording="first",
    label="ATR",
    min_data_counts=True,
    invalid_options=((0.5,), (0.0,), (-3.0,), (NAN,)),
    range_message="Period must be >= 1",
    lanes="exact",
    # Wilder's pair (m, 1 - m) with m in [0, 1).
    impossible_states=(
        (("multipliers",), [3.3e61, 0.0]),
        (("multipliers", 0), -0.5),
        (("multipliers", 0), 1.5),
        (("multipliers", 1), 0.5),
    ) + pairs_at(("multipliers",), WILDER_OUTSIDE),
)
