"""What the tests of avgprice, medprice, typprice and wcprice share: arrays,
the reference operation order, and the checks each of the four runs on
itself. The properties they share with every indicator are in the
conformance suite."""
import numpy as np
import pytest

import kelvox

ind = kelvox.indicators
MODULES = ("avgprice", "medprice", "typprice", "wcprice")
N_INPUTS = {"avgprice": 4, "medprice": 2, "typprice": 3, "wcprice": 3}


def a(*values):
    return np.array(values, dtype=np.float64)


def raises(exc, message, fn, *args):
    with pytest.raises(BaseException) as info:
        fn(*args)
    assert type(info.value) is exc, repr(info.value)
    assert str(info.value) == message


def bits(x):
    return np.asarray(x, dtype=np.float64).view(np.uint64)


def worked_example(name, inputs, expected):
    out, state = getattr(ind, name).indicator(inputs, [])
    assert len(out) == 1
    assert out[0].tolist() == [expected]
    assert bits(out[0][0]) == bits(expected)
    assert type(state).__name__ == name.capitalize() + "State"


def reference(name, x):
    if name == "avgprice":
        o, h, l, c = x
        return (((o + h) + l) + c) * 0.25
    if name == "medprice":
        h, l = x
        return (h + l) * 0.5
    h, l, c = x
    if name == "typprice":
        return ((h + l) + c) * 0.3333333333333333
    # 2c is exact, so the fused form rounds once, like c * 2 + (h + l) here.
    return (c * 2.0 + (h + l)) * 0.25


def state_of(name):
    return getattr(ind, name).indicator([a(1.0, 2.0)] * N_INPUTS[name], [])[1]


class PriceTransformChecks:
    """A subclass names the module (`name`), its full name, its inputs and the
    first line of its multi-asset docstring."""

    name = full_name = inputs = first_line = None

    # ------------------------------------------------------------ values

    def test_values_follow_the_operation_order_bit_for_bit(self):
        name = self.name
        rng = np.random.default_rng(42)
        for scale in (1.0, 1e-3, 1e6, 1e-300):
            x = [rng.uniform(-1.0, 1.0, 257) * scale for _ in range(N_INPUTS[name])]
            out = getattr(ind, name).indicator(x, [])[0][0]
            np.testing.assert_array_equal(bits(out), bits(reference(name, x)))

    def test_long_series_keep_the_bits(self):
        # From 2**19 values the output is written around the caches: the
        # values before its alignment and the last few directly, the rest
        # eight at a time.
        name = self.name
        rng = np.random.default_rng(7)
        n = 2**19 + 13
        x = [rng.uniform(-1.0, 1.0, n) * 100.0 for _ in range(N_INPUTS[name])]
        for k, i in enumerate((0, 1, 5, n // 2, n - 1)):
            x[k % len(x)][i] = (np.nan, np.inf, -np.inf, -0.0, 1e308)[k]
        out = getattr(ind, name).indicator(x, [])[0][0]
        np.testing.assert_array_equal(bits(out), bits(reference(name, x)))

    def test_non_finite_values_flow_through(self):
        name = self.name
        n = N_INPUTS[name]
        x = [a(1.0, np.nan, np.inf, 1.0) for _ in range(n)]
        x[-1] = a(1.0, 1.0, 1.0, -np.inf)
        out = getattr(ind, name).indicator(x, [])[0][0]
        assert out[0] == 1.0
        assert np.isnan(out[1])
        assert out[2] == np.inf
        assert out[3] == -np.inf

    def test_one_position_gives_one_value_and_no_warm_up(self):
        name = self.name
        m = getattr(ind, name)
        assert len(m.indicator([a(5.0)] * N_INPUTS[name], [])[0][0]) == 1
        assert len(m.indicator([np.ones(37)] * N_INPUTS[name], [])[0][0]) == 37

    def test_batch_indicator_gives_what_indicator_gives(self):
        name = self.name
        m = getattr(ind, name)
        rng = np.random.default_rng(1)
        first = [rng.uniform(1, 2, 9) for _ in range(N_INPUTS[name])]
        later = [rng.uniform(1, 2, 5) for _ in range(N_INPUTS[name])]
        _, state = m.indicator(first, [])
        np.testing.assert_array_equal(bits(state.batch_indicator(later)[0]), bits(m.indicator(later, [])[0][0]))

    def test_optional_outputs_are_accepted_and_ignored(self):
        name = self.name
        m = getattr(ind, name)
        x = [np.arange(1.0, 6.0)] * N_INPUTS[name]
        plain = m.indicator(x, [])[0]
        for sel in ([True, True], [False], [], None):
            out = m.indicator(x, [], sel)[0]
            assert len(out) == 1
            np.testing.assert_array_equal(out[0], plain[0])
            lanes = m.simd_by_assets([x, x], [], sel)[0]
            assert [len(lane) for lane in lanes] == [1, 1]

    # ------------------------------------------------------------ checks and their order

    def test_length_errors(self):
        name = self.name
        m = getattr(ind, name)
        n = N_INPUTS[name]
        empty_first = [np.empty(0)] + [a(1.0, 2.0)] * (n - 1)
        raises(RuntimeError, "Indicator calculation failed: NotEnoughData", m.indicator, empty_first, [])
        empty_second = [a(1.0, 2.0), np.empty(0)] + [a(1.0, 2.0)] * (n - 2)
        raises(RuntimeError, "Indicator calculation failed: InvalidInputs", m.indicator, empty_second, [])
        short_last = [a(1.0, 2.0, 3.0)] * (n - 1) + [a(1.0, 2.0)]
        raises(RuntimeError, "Indicator calculation failed: InvalidInputs", m.indicator, short_last, [])
        longer_last = [a(1.0, 2.0)] * (n - 1) + [a(1.0, 2.0, 3.0)]
        raises(RuntimeError, "Indicator calculation failed: InvalidInputs", m.indicator, longer_last, [])
        _, state = m.indicator([a(1.0)] * n, [])
        raises(RuntimeError, "Indicator calculation failed: NotEnoughData", state.batch_indicator, empty_first)
        raises(RuntimeError, "Indicator calculation failed: InvalidInputs", state.batch_indicator, short_last)
        raises(ValueError, f"Expected {n} inputs, got {n + 1}", state.batch_indicator, [a(1.0)] * (n + 1))

    def test_min_data_is_one_for_any_list(self):
        name = self.name
        m = getattr(ind, name)
        for options in ([], [5.0, 7.0], [14.0], [float("nan")] * 9, [-1.0], [1e300], (), np.array([2.0])):
            result = m.min_data(options)
            assert result == 1 and type(result) is int
        with pytest.raises(TypeError, match="^argument 'options': "):
            m.min_data("5")
        with pytest.raises(TypeError, match="^argument 'options': "):
            m.min_data([object()])

    def test_simd_by_assets_errors_of_the_computation(self):
        name = self.name
        m = getattr(ind, name)
        n = N_INPUTS[name]
        good = [a(1.0, 2.0)] * n
        empty = [np.empty(0)] * n
        ragged = [a(1.0, 2.0, 3.0)] * (n - 1) + [a(1.0)]
        raises(RuntimeError, "SIMD by assets calculation failed: NotEnoughData", m.simd_by_assets,
               [good, good, empty, good], [])
        raises(RuntimeError, "SIMD by assets calculation failed: InvalidInputs", m.simd_by_assets,
               [good, good, ragged, good], [])
        # The first failing asset decides.
        raises(RuntimeError, "SIMD by assets calculation failed: InvalidInputs", m.simd_by_assets,
               [good, ragged, empty, good], [])

    def test_simd_by_assets_ragged_lengths(self):
        name = self.name
        m = getattr(ind, name)
        rng = np.random.default_rng(5)
        assets = [[rng.uniform(1, 2, k + 1) for _ in range(N_INPUTS[name])] for k in range(4)]
        outs, states = m.simd_by_assets(assets, [])
        assert [len(o[0]) for o in outs] == [1, 2, 3, 4]
        assert len(states) == 4 and len({id(s) for s in states}) == 4
        for asset, out in zip(assets, outs):
            np.testing.assert_array_equal(bits(out[0]), bits(m.indicator(asset, [])[0][0]))

    # ------------------------------------------------------------ metadata

    def test_info(self):
        name, full_name, inputs = self.name, self.full_name, self.inputs
        assert getattr(ind, name).info() == {
            "name": name, "full_name": full_name, "indicator_type": "Price", "inputs": inputs, "options": [],
            "outputs": [name], "optional_outputs": [],
            "display_groups": [{"id": name, "label": name.upper(), "display_type": "Overlay", "outputs": [name],
                                "offset": None}],
        }

    def test_docstrings_and_state_classes(self):
        name, first_line = self.name, self.first_line
        m = getattr(ind, name)
        doc = m.simd_by_assets.__doc__
        assert doc.splitlines()[0] == first_line
        assert "Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets)." in doc
        assert "For other numbers of assets, use the regular indicator function for each asset individually." in doc
        assert m.simd_by_assets.__text_signature__ == "(inputs, options, optional_outputs=None)"
        cls = getattr(m, name.capitalize() + "State")
        assert cls.__doc__ == ("" if name == "wcprice" else None)
        assert not hasattr(cls, "get_info")
        assert "__repr__" not in vars(cls)
        assert [k for k in vars(cls) if k in ("batch_indicator", "__getstate__", "__setstate__", "get_info")] == \
            ["batch_indicator", "__getstate__", "__setstate__"]
        if name == "wcprice":
            for fn in (m.indicator, m.info, m.min_data):
                assert fn.__doc__ is None or fn.__doc__ == ""

    # ------------------------------------------------------------ saved state

    def test_getstate_is_null(self):
        name = self.name
        state = state_of(name)
        saved = state.__getstate__()
        assert saved == {"inner": "null"}
        state.batch_indicator([a(3.0)] * N_INPUTS[name])
        assert state.__getstate__() == {"inner": "null"}

    @pytest.mark.parametrize("text", ["null", " null\n", "\t\r\n null \t\r\n", "\nnull"])
    def test_setstate_accepts_null_with_whitespace(self, text):
        name = self.name
        state = state_of(name)
        assert state.__setstate__({"inner": text}) is None
        assert state.__setstate__({"inner": text, "other": "x"}) is None
        assert state.__getstate__() == {"inner": "null"}

    @pytest.mark.parametrize("text,message", [
        ("", "EOF while parsing a value at line 1 column 0"),
        ("   ", "EOF while parsing a value at line 1 column 3"),
        ("nul", "EOF while parsing a value at line 1 column 3"),
        ("nulL", "expected ident at line 1 column 4"),
        ("nxll", "expected ident at line 1 column 2"),
        ("null x", "trailing characters at line 1 column 6"),
        ("null null", "trailing characters at line 1 column 6"),
        ("null,", "trailing characters at line 1 column 5"),
        ("\n\nnull x", "trailing characters at line 3 column 6"),
        ("null\n  x", "trailing characters at line 2 column 3"),
        ("0", "invalid type: integer `0`, expected unit struct IndicatorState at line 1 column 1"),
        ("-3", "invalid type: integer `-3`, expected unit struct IndicatorState at line 1 column 2"),
        ("3.5", "invalid type: floating point `3.5`, expected unit struct IndicatorState at line 1 column 3"),
        ("true", "invalid type: boolean `true`, expected unit struct IndicatorState at line 1 column 4"),
        ('"x"', 'invalid type: string "x", expected unit struct IndicatorState at line 1 column 3'),
        ("{}", "invalid type: map, expected unit struct IndicatorState at line 1 column 0"),
        (" []", "invalid type: sequence, expected unit struct IndicatorState at line 1 column 1"),
        ("x", "expected value at line 1 column 1"),
        ("1e400", "number out of range at line 1 column 5"),
    ])
    def test_setstate_messages(self, text, message):
        name = self.name
        state = state_of(name)
        raises(RuntimeError, "Deserialization failed: " + message, state.__setstate__, {"inner": text})
        assert state.__getstate__() == {"inner": "null"}
        assert len(state.batch_indicator([a(1.0, 2.0)] * N_INPUTS[name])[0]) == 2

    def test_saved_states_of_the_four_modules_restore_here(self):
        saved = [state_of(n).__getstate__() for n in MODULES]
        target = state_of(self.name)
        for s in saved:
            assert target.__setstate__(s) is None
