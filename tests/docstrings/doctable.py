"""What one callable's or class's docstring must be, for tests/test_docstrings.py.

A module's table, ``tests/docstrings/<module>.py``, defines ``DOCS``: a dict
from a name to a ``Doc``. The names are the module's functions
(``"indicator"``, ``"info"``, ``"min_data"``, ``"simd_by_assets"``,
``"simd_by_options"``), its state class by its own name (``"SmaState"``) and
the class's methods (``"SmaState.batch_indicator"``,
``"SmaState.__getstate__"``, ...); every public name of the module and every
method of the class is there.
"""
from __future__ import annotations

from dataclasses import dataclass

UNCHECKED = object()


@dataclass(frozen=True)
class Doc:
    # The text signature CPython reads from the docstring's first line
    # ("(inputs, options, optional_outputs=None)", "($self)"), or None.
    sig: object = UNCHECKED
    # The whole __doc__ after the signature: a text, "" or None.
    exact: object = UNCHECKED
    # Lines the docstring holds, in this order, each whole (without its
    # leading spaces), where the module gives some lines and describes the rest.
    lines: tuple = ()
