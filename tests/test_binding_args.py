"""Argument binding, conversion corners and re-entrant use of state objects."""
import gc

import numpy as np
import pytest

import kelvox

ind = kelvox.indicators
X = np.arange(1.0, 11.0)
HLC = [np.array([3.0, 4.0, 5.0]), np.array([1.0, 2.0, 3.0]), np.array([2.0, 3.0, 4.0])]


def sma_state():
    return ind.sma.indicator([X], [3.0])[1]


def wc_state():
    return ind.wcprice.indicator(HLC, [])[1]


def type_error(fn, *args, **kwargs):
    with pytest.raises(TypeError) as info:
        fn(*args, **kwargs)
    assert type(info.value) is TypeError
    return str(info.value)


# ---------------------------------------------------------------- binding

MODULE_FUNCTIONS = [
    # (callable, name, parameter names, required count, valid positional arguments)
    (ind.wcprice.indicator, "indicator", ("inputs", "options", "optional_outputs"), 2, (HLC, [])),
    (ind.wcprice.simd_by_assets, "simd_by_assets", ("inputs", "options", "optional_outputs"), 2, ([HLC, HLC], [])),
    (ind.wcprice.min_data, "min_data", ("options",), 1, ([],)),
    (ind.sma.indicator, "indicator", ("inputs", "options", "optional_outputs"), 2, ([X], [3.0])),
    (ind.sma.simd_by_options, "simd_by_options", ("inputs", "options", "optional_outputs"), 2,
     ([X], [[3.0], [4.0]])),
]
METHODS = [
    (lambda: wc_state().batch_indicator, "batch_indicator", ("inputs", "optional_outputs"), 1, (HLC,)),
    (lambda: wc_state().__setstate__, "__setstate__", ("state",), 1, ({"inner": "null"},)),
    (lambda: sma_state().batch_indicator, "batch_indicator", ("inputs", "optional_outputs"), 1, ([X],)),
]
CASES = [(f, n, p, r, a) for f, n, p, r, a in MODULE_FUNCTIONS] + \
        [(m(), n, p, r, a) for m, n, p, r, a in METHODS]
case_ids = [f"{c[1]}-{i}" for i, c in enumerate(CASES)]


@pytest.mark.parametrize("fn,name,params,required,args", CASES, ids=case_ids)
def test_missing_required_arguments(fn, name, params, required, args):
    for given in range(required):
        message = type_error(fn, *args[:given])
        assert message == f"{name}() missing required argument '{params[given]}' (pos {given + 1})"
    # Given by keyword only, the first missing one is still named.
    if required == 2:
        message = type_error(fn, **{params[1]: args[1]})
        assert message == f"{name}() missing required argument '{params[0]}' (pos 1)"


@pytest.mark.parametrize("fn,name,params,required,args", CASES, ids=case_ids)
def test_too_many_arguments(fn, name, params, required, args):
    n = len(params)
    plural = "argument" if n == 1 else "arguments"
    full = list(args) + [None] * (n - len(args))
    assert type_error(fn, *full, None) == f"{name}() takes at most {n} {plural} ({n + 1} given)"
    # Keywords count towards the total, and are counted before they are looked at.
    assert type_error(fn, *full, bogus=1) == f"{name}() takes at most {n} {plural} ({n + 1} given)"
    if n > 1:
        assert type_error(fn, *full[:-1], **{params[-1]: full[-1], "bogus": 1}) == \
            f"{name}() takes at most {n} {plural} ({n + 1} given)"
    # With no positional argument at all the count is of keyword arguments.
    kwargs = dict(zip(params, full), bogus=1)
    assert type_error(fn, **kwargs) == f"{name}() takes at most {n} keyword {plural} ({n + 1} given)"


@pytest.mark.parametrize("fn,name,params,required,args", CASES, ids=case_ids)
def test_invalid_keyword(fn, name, params, required, args):
    room = list(args[:len(params) - 1])
    assert type_error(fn, *room, bogus=1) == f"'bogus' is an invalid keyword argument for {name}()"
    assert type_error(fn, *room, Inputs=1) == f"'Inputs' is an invalid keyword argument for {name}()"


# With one parameter a second argument is already one too many.
@pytest.mark.parametrize("fn,name,params,required,args",
                         [c for c in CASES if len(c[2]) > 1], ids=[i for i, c in zip(case_ids, CASES) if len(c[2]) > 1])
def test_given_by_name_and_position(fn, name, params, required, args):
    positional = args[:len(params) - 1]
    for i in range(len(positional)):
        message = type_error(fn, *positional, **{params[i]: args[i]})
        assert message == f"argument for {name}() given by name ('{params[i]}') and position ({i + 1})"


@pytest.mark.parametrize("fn,name,params,required,args", CASES, ids=case_ids)
def test_keywords_bind_like_positions(fn, name, params, required, args):
    by_position = fn(*args)
    by_name = fn(**dict(zip(params, args)))
    if name in ("min_data", "__setstate__"):
        assert by_position == by_name
    else:
        assert type(by_position) is type(by_name)


def test_keyword_optional_outputs_none_equals_absent():
    a = ind.sma.indicator(inputs=[X], options=[3.0], optional_outputs=None)[0]
    b = ind.sma.indicator(optional_outputs=None, options=[3.0], inputs=[X])[0]
    c = ind.sma.indicator([X], [3.0])[0]
    np.testing.assert_array_equal(a[0], c[0])
    np.testing.assert_array_equal(b[0], c[0])


def test_methods_without_parameters_refuse_arguments():
    state = sma_state()
    for call in (lambda: state.__getstate__(1), lambda: state.__getstate__(x=1), lambda: ind.sma.info(1),
                 lambda: ind.sma.info(x=1), lambda: state.get_info(1)):
        type_error(call)


# ---------------------------------------------------------------- conversions

def test_sequences_of_every_kind_are_accepted():
    expected = ind.wcprice.indicator(HLC, [])[0][0]
    np.testing.assert_array_equal(ind.wcprice.indicator(tuple(HLC), ())[0][0], expected)
    # Iterators are not sequences.
    for inputs in (iter(HLC), (a for a in HLC)):
        assert type_error(ind.wcprice.indicator, inputs, []).startswith("argument 'inputs': ")
    # Options: ints, bools, NumPy scalars and arrays are numbers.
    for options in ([3], [3.0], (np.float32(3.0),), np.array([3.0]), [np.int64(3)], [True, 2]):
        if len(options) == 1:
            np.testing.assert_array_equal(ind.sma.indicator([X], options)[0][0], np.arange(3.0, 10.0))
    assert ind.sma.min_data([True]) == 2


def test_non_native_byte_order_is_refused():
    swapped = X.astype(">f8")
    message = type_error(ind.sma.indicator, [swapped], [3.0])
    assert message.startswith("argument 'inputs': ")


def test_numpy_subclasses_and_readonly_arrays_are_read():
    ro = X.copy()
    ro.flags.writeable = False
    out = ind.sma.indicator([ro], [3.0])[0][0]
    np.testing.assert_array_equal(out, np.arange(3.0, 10.0))
    m = np.ma.masked_array(X)
    np.testing.assert_array_equal(ind.sma.indicator([m], [3.0])[0][0], out)


def test_conversion_error_text_names_the_argument_and_reason():
    message = type_error(ind.sma.indicator, [X.astype(np.float32)], [3.0])
    assert message.startswith("argument 'inputs': ") and "float32" in message
    message = type_error(ind.sma.indicator, [X.reshape(2, 5)], [3.0])
    assert message.startswith("argument 'inputs': ") and "2" in message


class Boom(Exception):
    pass


class Exploding:
    """A sequence whose items raise the given exception."""

    def __init__(self, exc):
        self.exc = exc

    def __len__(self):
        return 1

    def __getitem__(self, i):
        raise self.exc


class ExplodingFloat:
    def __init__(self, exc):
        self.exc = exc

    def __float__(self):
        raise self.exc


def test_errors_of_the_callers_own_code_propagate_unchanged():
    with pytest.raises(Boom):
        ind.sma.indicator(Exploding(Boom()), [3.0])
    with pytest.raises(Boom):
        ind.sma.indicator([X], [ExplodingFloat(Boom())])
    with pytest.raises(KeyboardInterrupt):
        ind.sma.indicator([X], Exploding(KeyboardInterrupt()))
    # A TypeError there means the object is of the wrong kind.
    assert type_error(ind.sma.indicator, Exploding(TypeError("nope")), [3.0]).startswith("argument 'inputs': ")
    assert type_error(ind.sma.min_data, [ExplodingFloat(TypeError("x"))]).startswith("argument 'options': ")


# ---------------------------------------------------------------- borrows

class Reentrant:
    """A one-array sequence that runs `hook` while it is being converted,
    from __len__ and from __getitem__, and records what the hook raised."""

    def __init__(self, array, hook, swallow=True):
        self.array = array
        self.hook = hook
        self.swallow = swallow
        self.seen = []

    def _run(self):
        try:
            self.hook()
            self.seen.append(None)
        except RuntimeError as e:
            self.seen.append(str(e))
            if not self.swallow:
                raise

    def __len__(self):
        self._run()
        return 1

    def __getitem__(self, i):
        if i >= 1:
            raise IndexError(i)
        self._run()
        return self.array


def test_shared_use_inside_exclusive_use_is_refused():
    state = sma_state()
    twin = sma_state()
    seq = Reentrant(X, state.__getstate__)
    out = state.batch_indicator(seq)
    assert seq.seen and set(seq.seen) == {"Already mutably borrowed"}
    np.testing.assert_array_equal(out[0], twin.batch_indicator([X])[0])
    for hook in (state.get_info, lambda: repr(state)):
        seq = Reentrant(X, hook)
        state.batch_indicator(seq)
        assert set(seq.seen) == {"Already mutably borrowed"}
    assert repr(state) == "SmaState(internal)"


def test_exclusive_use_inside_exclusive_use_is_refused():
    state = sma_state()
    saved = state.__getstate__()
    for hook in (lambda: state.batch_indicator([X]), lambda: state.__setstate__(saved)):
        seq = Reentrant(X, hook)
        state.batch_indicator(seq)
        assert seq.seen and set(seq.seen) == {"Already borrowed"}


def test_reentry_through_optional_outputs():
    state = sma_state()

    class Selection(Reentrant):
        def __getitem__(self, i):
            if i >= 1:
                raise IndexError(i)
            self._run()
            return True

    sel = Selection(None, state.__getstate__)
    state.batch_indicator([X], sel)
    assert set(sel.seen) == {"Already mutably borrowed"}


def test_borrow_error_escaping_the_conversion_leaves_the_state_usable():
    state = sma_state()
    twin = sma_state()
    before = state.__getstate__()
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        state.batch_indicator(Reentrant(X, state.__getstate__, swallow=False))
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        state.batch_indicator(Reentrant(X, lambda: state.batch_indicator([X]), swallow=False))
    assert state.__getstate__() == before
    np.testing.assert_array_equal(state.batch_indicator([X])[0], twin.batch_indicator([X])[0])
    assert state.__getstate__() == twin.__getstate__()


def test_other_objects_and_module_functions_stay_usable_during_a_conversion():
    state = sma_state()
    other = sma_state()
    results = []
    seq = Reentrant(X, lambda: results.append((other.batch_indicator([X])[0], ind.sma.indicator([X], [3.0]))))
    state.batch_indicator(seq)
    assert seq.seen and all(s is None for s in seq.seen)
    assert len(results) == len(seq.seen)


def test_state_released_during_its_own_call():
    """The caller drops every reference it holds while a call runs."""
    holder = {"state": sma_state()}
    seq = Reentrant(X, lambda: holder.clear())
    out = holder["state"].batch_indicator(seq)
    gc.collect()
    assert len(out[0]) == len(X)


def test_inputs_mutated_during_conversion():
    """A hook that empties the caller's list: the call works on what it took."""
    arrays = [X.copy()]

    class Sneaky(list):
        def __iter__(self):
            items = list(super().__iter__())
            arrays.clear()
            return iter(items)

    out = ind.sma.indicator(Sneaky(arrays), [3.0])[0][0]
    np.testing.assert_array_equal(out, np.arange(3.0, 10.0))


def test_inputs_released_or_retyped_by_a_later_argument():
    """An option's __float__ drops the only reference to an input array, or
    reinterprets its buffer in place: the call answers as a call given the
    arrays as they are when it computes would."""
    inputs = [X * 1.0]

    class Released:
        def __float__(self):
            inputs.clear()
            gc.collect()
            return 3.0

    np.testing.assert_array_equal(ind.sma.indicator(inputs, [Released()])[0][0], np.arange(3.0, 10.0))

    inputs = [X * 1.0]

    class Retyped:
        def __float__(self):
            inputs[0].dtype = np.float32  # twice as many elements over the same bytes
            return 3.0

    message = type_error(ind.sma.indicator, inputs, [Retyped()])
    assert message == "argument 'inputs': type mismatch: expected float64, got float32"


# Each case runs in a child interpreter: a conversion that kept reading the
# caller's list after Python code changed it would end that interpreter.
MUTATED_SEQUENCE_CASES = {
    "an option's __float__ refills the options": """
opts = []
class Evil:
    def __float__(self):
        opts.clear(); opts.extend([object()] * 1000); return 3.0
opts[:] = [Evil(), 2.0, 3.0]
call = lambda o: ind.macd.indicator([x], o)
result(outcome(call, opts), outcome(call, [3.0, 2.0, 3.0]))
""",
    "min_data's options refilled": """
opts = []
class Evil:
    def __float__(self):
        opts.clear(); opts.extend([object()] * 1000); return 14.0
opts[:] = [Evil()]
result(ind.sma.min_data(opts), ind.sma.min_data([14.0]))
""",
    "an option set's item empties the list of sets": """
sets = []
class Evil:
    def __float__(self):
        sets.clear(); gc.collect(); sets.extend([object()] * 1000); return 3.0
sets[:] = [[Evil()], [4.0], [5.0], [6.0]]
result(ind.sma.simd_by_options([x], sets), ind.sma.simd_by_options([x], [[3.0], [4.0], [5.0], [6.0]]))
""",
    "an asset's __len__ empties the list of assets": """
assets = []
class Evil(collections.abc.Sequence):
    def __init__(self, a): self.a = a
    def __len__(self):
        assets.clear(); gc.collect(); assets.extend([object()] * 1000); return 1
    def __getitem__(self, i):
        if i: raise IndexError
        return self.a
assets[:] = [[x], Evil(x * 2.0)]
result(ind.sma.simd_by_assets(assets, [3.0]), ind.sma.simd_by_assets([[x], [x * 2.0]], [3.0]))
""",
    "candlestick's options refilled": """
opts = []
o, h, l, c = x, x + 1.0, x - 1.0, x + 0.5
class Evil:
    def __float__(self):
        opts.clear(); opts.extend([object()] * 1000); return 10.0
opts[:] = [Evil()] + [10.0] * (len(ind.candlestick.info()["options"]) - 1)
same = [10.0] * len(opts)
result(ind.candlestick.candlestick(o, h, l, c, opts), ind.candlestick.candlestick(o, h, l, c, same))
""",
    "an optional output's sequence empties itself": """
sel = []
class Evil(collections.abc.Sequence):
    def __len__(self):
        sel.clear(); gc.collect(); sel.extend([object()] * 1000); return 1
    def __getitem__(self, i):
        if i: raise IndexError
        return True
outer = [[x], [x * 2.0]]
result(ind.macd.simd_by_assets(outer, [3.0, 6.0, 2.0], Evil()), ind.macd.simd_by_assets(outer, [3.0, 6.0, 2.0], [True]))
""",
}

# An array's buffer replaced (ndarray.__setstate__ frees the old one) or
# resized while a later argument converts: each route must compute on the
# arrays as they are then, never on the buffer it saw first. Large arrays, so
# that reading a freed buffer ends the child in a release build too.
REPLACED_BUFFER_CASES = {
    "indicator, an option's __float__ swaps the buffer": """
a = big.copy()
class Swap:
    def __float__(self):
        swap(a, np.zeros(3)); return 3.0
result(outcome(lambda: ind.sma.indicator([a], [Swap()])), outcome(lambda: ind.sma.indicator([np.zeros(3)], [3.0])))
""",
    "indicator, an option's __index__ resizes to nothing": """
a = big.copy()
class Shrink:
    def __index__(self):
        a.resize(0, refcheck=False); return 3
result(outcome(lambda: ind.wma.indicator([a], [Shrink()])), outcome(lambda: ind.wma.indicator([np.zeros(0)], [3.0])))
""",
    "indicator, the swap leaves a longer series": """
a = big[:50].copy()
longer = big[::-1] * 0.5
class Swap:
    def __float__(self):
        swap(a, longer); return 7.0
result(outcome(lambda: ind.ema.indicator([a], [Swap()])), outcome(lambda: ind.ema.indicator([longer], [7.0])))
""",
    "indicator, an option retypes an input to int8": """
a = big.copy()
class Retype:
    def __float__(self):
        a.__setstate__((1, (a.size,), np.dtype(np.int8), False, bytes(a.size))); return 3.0
result(outcome(lambda: ind.sma.indicator([a], [Retype()])), outcome(lambda: ind.sma.indicator([a], [3.0])))
""",
    "indicator, an option makes an input two-dimensional": """
a = big.copy()
class Reshape:
    def __float__(self):
        swap(a, np.zeros((2, 3))); return 3.0
result(outcome(lambda: ind.sma.indicator([a], [Reshape()])), outcome(lambda: ind.sma.indicator([a], [3.0])))
""",
    "simd_by_assets, a hostile option": """
a, b = big.copy(), big * 2.0
class Swap:
    def __float__(self):
        swap(a, np.arange(20.0)); return 3.0
result(outcome(lambda: ind.sma.simd_by_assets([[a], [b]], [Swap()])),
       outcome(lambda: ind.sma.simd_by_assets([[np.arange(20.0)], [b]], [3.0])))
""",
    "simd_by_assets, an option resizes to nothing": """
a, b = big.copy(), big * 2.0
class Shrink:
    def __float__(self):
        a.resize(0, refcheck=False); return 3.0
result(outcome(lambda: ind.sma.simd_by_assets([[a], [b]], [Shrink()])),
       outcome(lambda: ind.sma.simd_by_assets([[np.zeros(0)], [b]], [3.0])))
""",
    "simd_by_assets, a later asset's __getitem__ swaps an earlier one": """
a, b = big.copy(), big * 2.0
class Later(collections.abc.Sequence):
    def __len__(self): return 1
    def __getitem__(self, i):
        if i: raise IndexError
        swap(a, np.arange(30.0)); return b
result(outcome(lambda: ind.sma.simd_by_assets([[a], Later()], [3.0])),
       outcome(lambda: ind.sma.simd_by_assets([[np.arange(30.0)], [b]], [3.0])))
""",
    "simd_by_options, a hostile option set": """
a = big.copy()
class Swap:
    def __float__(self):
        swap(a, np.arange(40.0)); return 5.0
result(outcome(lambda: ind.sma.simd_by_options([a], [[3.0], [Swap()]])),
       outcome(lambda: ind.sma.simd_by_options([np.arange(40.0)], [[3.0], [5.0]])))
""",
    "simd_by_options, the lane entry of a window module": """
a = big.copy()
class Swap:
    def __float__(self):
        swap(a, np.arange(40.0)); return 9.0
result(outcome(lambda: ind.willr.simd_by_options([a, a, a], [[3.0], [Swap()]])),
       outcome(lambda: ind.willr.simd_by_options([np.arange(40.0)] * 3, [[3.0], [9.0]])))
""",
    "batch_indicator, the optional outputs' sequence swaps an input": """
a = big.copy()
state = ind.macd.indicator([np.arange(1.0, 60.0)], [3.0, 6.0, 2.0])[1]
twin = copy.deepcopy(state)
class Sel(collections.abc.Sequence):
    def __len__(self): return 0
    def __getitem__(self, i): raise IndexError
    def __iter__(self):
        swap(a, np.arange(5.0)); return iter(())
result(outcome(lambda: state.batch_indicator([a], Sel())), outcome(lambda: twin.batch_indicator([np.arange(5.0)], [])))
""",
    "candlestick, an option's __float__ swaps a price": """
n = big.size
o, h, l, c = big.copy(), big + 1.0, big - 1.0, big + 0.5
new = np.linspace(1.0, 2.0, n)
class Swap:
    def __float__(self):
        swap(c, new); return 10.0
result(outcome(lambda: ind.candlestick.candlestick(o, h, l, c, [Swap(), 10.0, 10.0])),
       outcome(lambda: ind.candlestick.candlestick(o, h, l, new, [10.0, 10.0, 10.0])))
""",
    "candlestick, an option's __float__ retypes a price": """
n = big.size
o, h, l, c = big.copy(), big + 1.0, big - 1.0, big + 0.5
class Retype:
    def __float__(self):
        c.__setstate__((1, (n,), np.dtype(np.int8), False, bytes(n))); return 10.0
result(outcome(lambda: ind.candlestick.candlestick(o, h, l, c, [Retype(), 10.0, 10.0])),
       outcome(lambda: ind.candlestick.candlestick(o, h, l, c, [10.0, 10.0, 10.0])))
""",
}

CHILD_PRELUDE = """
import collections.abc, copy, gc, sys
import numpy as np
import kelvox
ind = kelvox.indicators
x = np.arange(1.0, 101.0)

def plain(v):
    if isinstance(v, np.ndarray):
        return ("array", v.tolist())
    if isinstance(v, (list, tuple)):
        return [plain(i) for i in v]
    if hasattr(v, "__getstate__") and not isinstance(v, (int, float)):
        return ("state", v.__getstate__())
    return v

def outcome(f, *o):
    try:
        return f(*o)
    except (ValueError, TypeError, RuntimeError) as e:  # an error is an answer too
        return (type(e).__name__, str(e))

big = np.linspace(100.0, 200.0, 200_000)

def swap(a, new):  # `a` gets the contents of `new` in a new buffer; the old one is freed
    new = np.ascontiguousarray(new)
    a.__setstate__((1, new.shape, new.dtype, False, new.tobytes()))

def result(got, expected):
    assert plain(got) == plain(expected), (plain(got), plain(expected))
    print("same")
"""


def run_child(script):
    """Runs `script` after CHILD_PRELUDE in a new interpreter; it must end
    cleanly and print "same"."""
    import os
    import subprocess
    import sys
    import textwrap

    env = dict(os.environ)
    if env.get("KELVOX_SANITIZE") == "ON":
        env["PYTHONMALLOC"] = "malloc"  # so that the sanitizer sees every freed item
    done = subprocess.run([sys.executable, "-c", CHILD_PRELUDE + textwrap.dedent(script)], capture_output=True,
                          text=True, timeout=120, env=env)
    assert done.returncode == 0, done.stderr[-3000:]
    assert done.stdout.strip().endswith("same"), done.stdout + done.stderr


@pytest.mark.parametrize("case", sorted(MUTATED_SEQUENCE_CASES))
def test_sequences_changed_while_they_are_converted(case):
    """Python code run by a conversion empties or refills the caller's list:
    the call converts the items it was given and answers as it would have."""
    run_child(MUTATED_SEQUENCE_CASES[case])


@pytest.mark.parametrize("case", sorted(REPLACED_BUFFER_CASES))
def test_arrays_replaced_while_later_arguments_convert(case):
    """Python code run by a later conversion replaces, resizes or retypes an
    input array the call already holds: the call computes on the array as it
    is then, as a call given those contents would."""
    run_child(REPLACED_BUFFER_CASES[case])
