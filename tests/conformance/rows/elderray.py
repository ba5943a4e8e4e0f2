from rowkit import SMOOTHING_OUTSIDE, Row, pairs_at

NAN = float("nan")

ROW = Row(
    module="elderray",
    inputs=("high", "low", "close"),
    options=((13.0,), (1.0,), (2.9,), (3.0,), (30.0,)),
    selections=(None, (True,), (False,)),
    wording="first",
    label="ElderRay",
    min_data_counts=True,
    invalid_options=((0.5,), (0.0,), (-3.0,), (NAN,)),
    range_message="Invalid options: period >= 1",
    # (a, 1 - a) with a in (0, 1].
    impossible_states=((("multipliers",), [5.0, -4.0]), (("multipliers", 0), 0.0), (("multipliers", 1), 0.5))
    + pairs_at(("multipliers",), SMOOTHING_OUTSIDE),
)
