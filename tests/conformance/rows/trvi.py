from rowkit import Row

NAN = float("nan")

# The multi-asset path takes the true range as max(high, pc) - min(low, pc),
# which equals the single-series rule on every bar with low <= high and
# neither NaN; the generated bars are all such bars, so the lanes must match
# bit for bit (the module's own tests show a bar where the two rules differ).
ROW = Row(
    module="trvi",
    inputs=("high", "low", "close"),
    options=((3.0,), (1.0,), (2.5,), (14.0,)),
    selections=(None, (True,), (False, True), (True, True)),
    wording="first",
    label="TRVI",
    indicator_value_error=True,
    options_first=True,
    min_data_counts=True,
    invalid_options=((0.5,), (0.0,), (-3.0,), (NAN,)),
    lanes="exact",
    # The ring's capacity is the period.
    impossible_states=((("multiplier",), [5.0, -4.0]), (("multiplier", 0), 0.4), (("multiplier", 1), 0.6)),
)
