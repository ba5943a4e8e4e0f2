"""Every module's docstrings and text signatures against the module's texts,
from one table per module (tests/docstrings/<module>.py)."""
import importlib.util
import sys
from pathlib import Path

import pytest

import kelvox

TABLES = Path(__file__).resolve().parent / "docstrings"
sys.path.insert(0, str(TABLES))
from doctable import UNCHECKED  # noqa: E402

MODULES = sorted(kelvox.indicators.__all__)


def table(module):
    path = TABLES / f"{module}.py"
    spec = importlib.util.spec_from_file_location(f"docstring_table_{module}", path)
    mod = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(mod)
    return mod.DOCS


def documented(module):
    """Every name whose docstring a table must give."""
    m = getattr(kelvox.indicators, module)
    names = {}
    for name in m.__all__:
        obj = getattr(m, name)
        names[name] = obj
        if isinstance(obj, type):
            for attr, member in vars(obj).items():
                if callable(member) and (not attr.startswith("_") or attr in ("__getstate__", "__setstate__")) \
                        or attr in ("to_json", "from_json"):
                    names[f"{name}.{attr}"] = getattr(obj, attr)
    return names


def body_lines(doc):
    return [line.strip() for line in (doc or "").splitlines()]


@pytest.mark.parametrize("module", MODULES)
def test_docstrings(module):
    assert (TABLES / f"{module}.py").exists(), f"{module} has no docstring table"
    docs = table(module)
    names = documented(module)
    assert set(docs) == set(names), f"{module}: table and module differ: {set(docs) ^ set(names)}"
    for name, want in docs.items():
        obj = names[name]
        what = f"{module}.{name}"
        if want.sig is not UNCHECKED:
            assert getattr(obj, "__text_signature__", None) == want.sig, what
        if want.exact is not UNCHECKED:
            assert obj.__doc__ == want.exact, what
        if want.lines:
            got = body_lines(obj.__doc__)
            at = 0
            for line in want.lines:
                assert line in got[at:], f"{what}: {line!r} missing or out of order"
                at = got.index(line, at) + 1


def examples(module):
    for name, obj in documented(module).items():
        doc = getattr(obj, "__doc__", None)
        if doc and ">>>" in doc:
            yield name, doc


@pytest.mark.parametrize("module", MODULES)
def test_docstring_examples_run(module):
    """Every example a docstring shows runs and prints what it shows; an
    example that leaves its data to the reader (names it never defines) is
    run up to there."""
    import doctest

    import numpy as np

    for name, doc in examples(module):
        test = doctest.DocTestParser().get_doctest(doc, {"np": np, "ke": kelvox}, f"{module}.{name}", None, 0)
        failures = []

        class Runner(doctest.DocTestRunner):
            def report_failure(self, out, test, example, got):
                if example.want:  # an output the docstring shows must be the one given
                    failures.append(f"{example.source.strip()}: wanted {example.want.strip()!r}, got {got.strip()!r}")

            def report_unexpected_exception(self, out, test, example, exc_info):
                if not issubclass(exc_info[0], NameError):
                    failures.append(f"{example.source.strip()}: {exc_info[0].__name__}: {exc_info[1]}")

        Runner(optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE).run(test, out=lambda s: None)
        assert not failures, f"{module}.{name}: {failures}"
