import sys
from pathlib import Path

# The conformance helpers (rowkit) serve the row files and the other suites.
sys.path.insert(0, str(Path(__file__).resolve().parent / "conformance"))
