"""PVI's worked example, saved texts and edges; the shared suite covers
splits, restores, lanes against single runs and the common errors."""
import kelvox
import volume_index_checks as checks

pvi = kelvox.indicators.pvi


def test_worked_example_and_saved_texts():
    checks.check_worked_example_and_saved_texts(pvi, "pvi", falls=False)


def test_edges():
    checks.check_edges(pvi, "pvi", falls=False)


def test_lengths_texts_and_assets():
    checks.check_lengths_texts_and_assets(pvi, "pvi", "Positive Volume Index")
