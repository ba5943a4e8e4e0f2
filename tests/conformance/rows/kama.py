from rowkit import Row

ROW = Row(
    module="kama",
    inputs=("real",),
    options=((10.0,), (1.0,), (2.0,), (4.9,), (30.0,)),
    selections=(None, (True,), (False, True)),
    # A NaN period is refused on every path (it would truncate to 0, for
    # which the window does not exist).
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    # The lanes update the running sum of changes as S + (entering -
    # leaving), the single-series path as (S + entering) - leaving, as the
    # efficiency ratio's lanes do: the two orders round apart now and then,
    # and the ratio divides by S once per step before it sets the smoothing
    # factor. The same bound as the efficiency ratio's row.
    lanes=(1e-9, 1e-12),
    # No flat stretches, for the efficiency ratio's reason: a window flat
    # but for one small step divides the two orders' drifts in S by that
    # step, so the ratio (and the smoothing factor) may differ by any amount
    # there between lanes and single runs.
    edges=("zero", "ties", "negative", "negative zero"),
    # The fixed smoothing constants 2 / 3 and 2 / 31.
    impossible_states=((("multipliers", 0), 0.5), (("multipliers", 1), 0.5)),
)
