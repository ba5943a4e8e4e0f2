from rowkit import SMOOTHING_OUTSIDE, Row, pairs_at

# Period 1 is left to the module's own tests: its shortest series has no EMA
# value, so a split run's first piece returns one array fewer.


def lane_selection(sel):
    """The multi-lane paths read the selection's index 0 as EMA and index 1
    as DEMA, the single-series paths the other way round."""
    if sel is None:
        return None
    dema, ema = (list(sel) + [False, False])[:2]
    return [ema, dema]


ROW = Row(
    module="tema",
    inputs=("real",),
    options=((5.0,), (2.0,), (3.9,), (14.0,)),
    selections=(None, (True,), (False, True), (True, True)),
    lane_selection=lane_selection,
    wording="first",
    label="TEMA",
    min_data_counts=True,
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    range_message="Period must be >= 1",
    # (a, 1 - a) with a in (0, 1].
    impossible_states=((("multipliers",), [5.0, -4.0]), (("multipliers", 0), 0.0), (("multipliers", 1), 0.5))
    + pairs_at(("multipliers",), SMOOTHING_OUTSIDE),
)
