from rowkit import Row

ROW = Row(
    module="ef",
    inputs=("real",),
    options=((10.0,), (1.0,), (2.0,), (4.9,), (30.0,)),
    wording="first",
    label="Ef",
    min_data_counts=True,
    # A NaN period is refused on every path (it would truncate to 0, for
    # which the window does not exist).
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    range_message="Invalid options: period >= 1",
    # The lanes update the running sum as S + (entering - leaving), the
    # single-series path as (S + entering) - leaving: the two orders round
    # differently now and then, so lane values and continued states may
    # differ in the last bits. The difference in S stays within a few ulps of
    # it on price-like data, and a value divides by S once; 1e-9 leaves room
    # for windows whose changes nearly cancel.
    lanes=(1e-9, 1e-12),
    # No flat stretches: S also carries the rounding of the largest changes
    # it has seen (jumps into and out of zero and negative runs, levels a
    # thousand times apart on the long series), and a window flat but for one
    # small step divides the two orders' drifts by that step, so lanes and
    # single runs may differ by any amount there (1.5e-2 seen). Zero runs
    # still bring windows whose changes sum to 0.
    edges=("zero", "ties", "negative", "negative zero"),
)
