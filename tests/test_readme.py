"""What README.md states of the modules holds: the lanes that are not bit for
bit `indicator`'s are those the conformance rows compare with a tolerance,
with the tolerances the rows hold them to, and the seeding example."""
import re
import sys
from pathlib import Path

import numpy as np

import kelvox

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "conformance"))
from rowkit import load_rows  # noqa: E402


def lane_table():
    """{module: (lanes tolerance, long-series tolerance)} from README's table."""
    text = (ROOT / "README.md").read_text()
    section = text[text.index("- **Lanes.**"):text.index("- **Streaming.**")]
    table = {}
    for line in section.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 4 or not cells[0].startswith("`"):
            continue
        tolerances = tuple(tuple(float(v) for v in c.split(",")) for c in cells[2:])
        for name in re.findall(r"`(\w+)`", cells[0]):
            assert name not in table, f"{name} listed twice"
            table[name] = tolerances
    return table


def test_lane_table_lists_every_module_whose_lanes_differ():
    rows = {r.module: r for r in load_rows()}
    table = lane_table()
    tolerant = {name for name, r in rows.items() if r.lanes != "exact"}
    assert set(table) == tolerant
    for name in table:
        assert table[name] == (tuple(rows[name].lanes), tuple(rows[name].long_lanes)), name


def test_seeding_example():
    x = np.arange(1.0, 6.0)
    wma = kelvox.indicators.wma
    assert len(wma.indicator([x], [3.0])[0][0]) == 2 and wma.min_data([3.0]) == 4
    out = kelvox.indicators.ema.indicator([np.arange(1.0, 21.0)], [10.0])[0][0]
    assert len(out) == 10  # the first after ten bars
