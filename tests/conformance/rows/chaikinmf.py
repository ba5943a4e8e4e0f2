from rowkit import EDGES, Row, edge_bars

NAN = float("nan")


def make_inputs(n, rng):
    """Bars with every edge stretch, volume never zero: the multi-period lanes
    divide by max(volume sum, 2^-52) where the other paths divide by the sum
    itself, so a window without volume (shown in the module's tests) is the
    one place the paths differ."""
    bars = edge_bars(n, rng, EDGES)
    volume = bars["volume"]
    volume[volume == 0.0] = 1000.0
    return [bars[k] for k in ("high", "low", "close", "volume")]


ROW = Row(
    module="chaikinmf",
    inputs=("high", "low", "close", "volume"),
    options=((14.0,), (1.0,), (2.9,), (30.0,)),
    selections=(None, (True,)),
    wording="first",
    label="ChaikinMF",
    indicator_value_error=True,
    options_first=True,
    min_data_counts=True,
    invalid_options=((0.5,), (0.0,), (-3.0,), (NAN,)),
    lanes="exact",
    make_inputs=make_inputs,
)
