"""NVI's worked example, saved texts and edges; the shared suite covers
splits, restores, lanes against single runs and the common errors."""
import kelvox
import volume_index_checks as checks

nvi = kelvox.indicators.nvi


def test_worked_example_and_saved_texts():
    checks.check_worked_example_and_saved_texts(nvi, "nvi", falls=True)


def test_edges():
    checks.check_edges(nvi, "nvi", falls=True)


def test_lengths_texts_and_assets():
    checks.check_lengths_texts_and_assets(nvi, "nvi", "Negative Volume Index")
