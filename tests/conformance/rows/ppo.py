from rowkit import Row

NAN = float("nan")

ROW = Row(
    module="ppo",
    inputs=("real",),
    options=((3.0, 5.0), (1.0, 2.0), (2.2, 2.8), (2.9, 5.9), (12.0, 26.0)),
    selections=(None, (True,), (False, True), (True, True)),
    wording="first",
    label="PPO",
    indicator_value_error=True,
    options_first=True,
    min_data_counts=True,
    invalid_options=((0.5, 4.0), (5.0, 5.0), (26.0, 12.0), (NAN, 5.0), (3.0, NAN)),
    assets_outputs_required=True,
    impossible_states=((("multipliers", 0), [5.0, -4.0]), (("multipliers", 1, 0), -0.1), (("multipliers", 1, 1), 0.5)),
)
