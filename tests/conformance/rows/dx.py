from rowkit import WILDER_OUTSIDE, Row, pairs_at

NAN = float("nan")

# The lanes floor the moves with maxNum and take the true range as
# max(high, pc) - min(low, pc); on the generated bars (low <= high, no NaN)
# both are the single-series values, so the lanes match bit for bit.
ROW = Row(
    module="dx",
    inputs=("high", "low", "close"),
    options=((3.0,), (1.0,), (2.9,), (14.0,), (30.0,)),
    selections=(None, (True,), (False, True), (True, True)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (NAN,)),
    lanes="exact",
    # Wilder's pair (m, 1 - m) with m in [0, 1).
    impossible_states=(
        (("multipliers",), [3.3e61, 0.0]),
        (("multipliers", 0), -0.5),
        (("multipliers", 0), 1.5),
        (("multipliers", 1), 0.5),
    ) + pairs_at(("multipliers",), WILDER_OUTSIDE),
)
