"""A bounded, derandomised fuzz of __setstate__ over every conformance row.

Whatever the text or the dict, only the exceptions of the state protocol escape, a
refused text leaves the state as it was, and an accepted one leaves a state
that still computes, saves and restores."""
import json

import numpy as np
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from rowkit import load_rows

ROWS = load_rows()
by_row = pytest.mark.parametrize("row", ROWS, ids=[r.module for r in ROWS])

FUZZ = settings(max_examples=120, derandomize=True, database=None, deadline=None,
                suppress_health_check=[HealthCheck.too_slow, HealthCheck.function_scoped_fixture])

JSON_CHARS = st.sampled_from(list('{}[]:,"\\ \n\t-+.eE0123456789nultrfasx') + ["\x00", "\u00e9", "\U0001f600"])


def make_state(row, seed=0):
    rng = np.random.default_rng(seed)
    opts = row.options[0]
    data = row.data(row.shortest(opts) + 8, rng)
    return row.mod.indicator(data, list(opts))[1]


def check_still_works(row, state):
    more = row.data(5, np.random.default_rng(99))
    try:
        out = state.batch_indicator(more)
    except RuntimeError as e:
        # An accepted state may still refuse data, but only with the
        # computation's own message.
        assert str(e).startswith(row.batch_error("", "")), str(e)
        return
    # At most one value per new bar (or the newest bar's levels).
    assert all(isinstance(o, np.ndarray) and o.dtype == np.float64 and (len(o) <= 5 or not row.series) for o in out)
    saved = state.__getstate__()
    twin = make_state(row, 1)
    twin.__setstate__(saved)
    assert twin.__getstate__() == saved


def try_text(row, state, text):
    before = state.__getstate__()
    try:
        result = state.__setstate__({"inner": text})
    except RuntimeError as e:
        assert str(e).startswith(row.deserialization_prefix), str(e)
        assert state.__getstate__() == before
    else:
        assert result is None
    check_still_works(row, state)


def mutate(text, ops):
    for kind, where, payload in ops:
        i = int(where * (len(text) + 1)) if text else 0
        i = min(i, len(text))
        if kind == "insert":
            text = text[:i] + payload + text[i:]
        elif kind == "delete":
            text = text[:i] + text[i + len(payload):]
        elif kind == "replace":
            text = text[:i] + payload + text[i + len(payload):]
        else:  # repeat a span
            text = text[:i] + text[i:i + len(payload)] * 2 + text[i + len(payload):]
    return text


OPS = st.lists(st.tuples(st.sampled_from(["insert", "delete", "replace", "repeat"]),
                         st.floats(0.0, 1.0), st.text(JSON_CHARS, min_size=1, max_size=4)),
               min_size=1, max_size=4)


@by_row
@FUZZ
@given(text=st.text(JSON_CHARS, max_size=40) | st.text(max_size=20))
def test_random_texts(row, text):
    try_text(row, make_state(row), text)


@by_row
@FUZZ
@given(ops=OPS)
def test_mutated_saved_texts(row, ops):
    state = make_state(row)
    try_text(row, state, mutate(state.__getstate__()["inner"], ops))


def field_names(row):
    value = json.loads(make_state(row).__getstate__()["inner"])
    return sorted(value) if isinstance(value, dict) else ["x"]


def json_values(keys):
    scalars = (st.none() | st.booleans() | st.integers(-2**70, 2**70)
               | st.floats(allow_nan=False, allow_infinity=False) | st.text(max_size=4))
    return st.recursive(scalars, lambda inner: st.lists(inner, max_size=5)
                        | st.dictionaries(st.sampled_from(keys) | st.text(max_size=3), inner, max_size=5),
                        max_leaves=12)


@by_row
@FUZZ
@given(data=st.data())
def test_well_formed_json_of_any_shape(row, data):
    keys = field_names(row)
    value = data.draw(json_values(keys))
    if data.draw(st.booleans()):
        # Start from the real record and replace one field.
        real = json.loads(make_state(row).__getstate__()["inner"])
        if isinstance(real, dict):
            real[data.draw(st.sampled_from(keys))] = value
            value = real
    try_text(row, make_state(row), json.dumps(value))


@by_row
def test_equivalent_forms_are_accepted(row):
    state = make_state(row)
    text = state.__getstate__()["inner"]
    value = json.loads(text)
    forms = [" " + text + "\n", json.dumps(value, indent=2)]
    if isinstance(value, dict):
        forms.append(json.dumps(dict(reversed(list(value.items())))))
        forms.append(json.dumps(list(value.values())))
        forms.append(json.dumps({"unknown": {"a": [1, [2, {}]]}, **value, "more": None}))
    for form in forms:
        target = make_state(row, 3)
        assert target.__setstate__({"inner": form}) is None, form
        assert target.__getstate__()["inner"] == text


@by_row
def test_deep_nesting_is_refused_without_crashing(row):
    state = make_state(row)
    before = state.__getstate__()
    for depth in (127, 128, 1000, 100000):
        for opener, closer in (("[", "]"), ('{"x":', "}")):
            text = opener * depth + "1" + closer * depth
            with pytest.raises(RuntimeError) as info:
                state.__setstate__({"inner": text})
            assert str(info.value).startswith(row.deserialization_prefix)
    assert state.__getstate__() == before


@by_row
@FUZZ
@given(d=st.dictionaries(st.sampled_from(["inner", "x", "Inner"]) | st.text(max_size=3) | st.integers() | st.none(),
                         st.text(max_size=8) | st.integers() | st.none() | st.just("null") | st.binary(max_size=3),
                         max_size=4))
def test_dicts_of_any_shape(row, d):
    state = make_state(row)
    before = state.__getstate__()
    try:
        state.__setstate__(d)
    except TypeError as e:
        assert str(e).startswith("argument 'state': ")
        assert not all(isinstance(k, str) and isinstance(v, str) for k, v in d.items())
    except ValueError as e:
        assert str(e) == "Missing 'inner' key in state"
        assert "inner" not in d
    except RuntimeError as e:
        assert str(e).startswith(row.deserialization_prefix)
    else:
        assert all(isinstance(k, str) and isinstance(v, str) for k, v in d.items()) and "inner" in d
        check_still_works(row, state)
        return
    assert state.__getstate__() == before


@by_row
def test_text_that_is_not_valid_unicode(row):
    state = make_state(row)
    before = state.__getstate__()
    with pytest.raises((TypeError, ValueError)):
        state.__setstate__({"inner": "\ud800"})
    assert state.__getstate__() == before
    check_still_works(row, state)
