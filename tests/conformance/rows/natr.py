from rowkit import WILDER_OUTSIDE, Row, pairs_at

NAN = float("nan")

# Exact lanes on the generated bars (low <= high, no NaN), where the lane
# true range equals the single-series rule; see atr.py.
ROW = Row(
    module="natr",
    inputs=("high", "low", "close"),
    options=((3.0,), (1.0,), (2.9,), (14.0,), (30.0,)),
    selections=(None, (True,), (False, True), (True, True)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (NAN,)),
    lanes="exact",
    assets_outputs_required=True,
    # Wilder's pair (m, 1 - m) with m in [0, 1).
    impossible_states=((("multipliers",), [1.5, -0.5]), (("multipliers", 0), -0.0), (("multipliers", 1), 0.5))
    + pairs_at(("multipliers",), WILDER_OUTSIDE),
)
