"""AO's own worked examples, saved texts and quirks; the shared suite covers the rest."""
import json

import numpy as np
import pytest

import kelvox
from arrays import arr

ao = kelvox.indicators.ao
X = np.arange(35.0)
TEXT = ('{"state":{"buffer":{"vals":[34.0,' + ",".join(f"{k}.0" for k in range(1, 34)) +
        '],"index":1,"capacity":34,"count":34,"prev_idx":0},"short_sum":160.0,"long_sum":595.0},'
        '"multipliers":[0.2,0.029411764705882353]}')


def test_worked_example_state_and_continuation():
    (a, short, long_, med), state = ao.indicator([X, X], [], [True, True, True])
    assert a.tolist() == [14.5] and long_.tolist() == [17.5]
    assert short.tolist() == [float(k) for k in range(3, 33)] and med.tolist() == X.tolist()
    assert state.__getstate__() == {"inner": TEXT}
    more = np.arange(35.0, 40.0)
    assert state.batch_indicator([more, more])[0].tolist() == [14.5] * 5
    # The lanes leave the ring in the single-series slots, assets of other lengths beside.
    outs, states = ao.simd_by_assets([[X, X], [np.arange(40.0)] * 2], [], [True, True, True])
    assert [o.tolist() for o in outs[0]] == [a.tolist(), short.tolist(), long_.tolist(), med.tolist()]
    assert states[0].__getstate__() == {"inner": TEXT}
    _, whole = ao.indicator([np.arange(40.0)] * 2, [])
    assert states[1].__getstate__() == whole.__getstate__()


@pytest.mark.parametrize("sel, count", [(None, 1), ([], 1), ([False] * 3, 1), ([True], 2), ([False, True], 2),
                                        ([False, False, True, True], 2), ([True, True, True], 4)])
def test_selections(sel, count):
    outs, _ = ao.indicator([X, X], [], sel)
    assert len(outs) == count


def test_messages_and_min_data():
    assert ao.min_data([]) == 35 and ao.min_data([1, 2, 3]) == 35
    with pytest.raises(ValueError, match=r"^Expected 0 options, got 1$"):
        ao.indicator([X, X], [5])
    with pytest.raises(ValueError, match=r"^Expected 2 inputs, got 1$"):
        ao.indicator([X], [])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        ao.indicator([X[:34], X[:34]], [])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidInputs$"):
        ao.indicator([X, np.arange(36.0)], [])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        ao.indicator([X[:30], np.arange(36.0)], [])
    assert not hasattr(ao, "simd_by_options")
    assert ao.simd_by_assets.__doc__.startswith("Calculate AO (Awesome Oscillator) for multiple assets")


def test_saved_state_readers():
    _, state = ao.indicator([np.arange(50.0)] * 2, [])
    before = state.__getstate__()
    s = json.loads(TEXT)
    buf = s["state"]["buffer"]
    bad = [
        (json.dumps(dict(s, state=dict(s["state"], buffer=dict(buf, capacity=5, vals=buf["vals"][:5])))), "capacity"),
        (json.dumps(dict(s, state=dict(s["state"], buffer=dict(buf, index=34)))), "index"),
        (json.dumps(dict(s, state=dict(s["state"], buffer=dict(buf, count=3)))), "count"),
        (json.dumps(dict(s, state=dict(s["state"], buffer=dict(buf, vals=buf["vals"][:33])))), "vals"),
        (json.dumps(dict(s, state=[list(buf.values()), 160, 595])), "invalid type"),
        (json.dumps([s["state"]]), "invalid length 1, expected struct IndicatorState with 2 elements"),
        (json.dumps(dict(s, state=[buf, 160])), "invalid length 2, expected struct State with 3 elements"),
    ]
    for text, words in bad:
        with pytest.raises(RuntimeError) as e:
            state.__setstate__({"inner": text})
        assert str(e.value).startswith("Deserialization failed: ") and words in str(e.value), str(e.value)
        assert state.__getstate__() == before
    state.__setstate__({"inner": json.dumps([[buf, 160, 595], [0.2, 1 / 34]])})
    assert state.__getstate__() == {"inner": TEXT}
