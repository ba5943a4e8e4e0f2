from rowkit import Row

# The lane paths sum the bin afresh per window (over several series) or slide
# it with another operation order (over several periods), and take the
# arctangent and the sines from the lane functions: they agree with the
# single-series outputs up to rounding, which the bin's magnitude scales in
# the phase. Held values (flat, zero and tied stretches) put the bin's real
# part on the phase rule's branch boundary (zero up to rounding), where the
# paths may take different branches: those stretches are left out.
ROW = Row(
    module="msw",
    inputs=("real",),
    options=((14.0,), (5.0,), (4.9,), (30.0,)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    edges=("negative",),
    lanes=(1e-7, 1e-7),
    long_lanes=(1e-6, 1e-6),
    assets_outputs_required=True,
    # The twiddles and the rotation are the period's.
    impossible_states=((("cos_twiddles", 0), 1.0), (("sin_twiddles", 13), 0.5), (("state", "wr"), 0.5),
                       (("state", "wi"), -0.4338837391175581)),
)
