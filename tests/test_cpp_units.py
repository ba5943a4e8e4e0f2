"""Builds the C++ unit-test program with CMake and runs it.

Covers what Python cannot reach: the JSON reader's corners, buffer forms,
the lane scheduler and the internal error.
"""
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[1]


def _tool(name):
    found = shutil.which(name)
    if found:
        return found
    candidate = Path(sys.executable).with_name(name)
    return str(candidate) if candidate.exists() else None


@pytest.fixture(scope="session")
def cpp_test_binary():
    cmake = _tool("cmake")
    if cmake is None:
        pytest.fail("cmake is needed to build the C++ unit tests (pip install '.[test]')")
    build = Path(os.environ.get("KELVOX_CPP_BUILD_DIR", ROOT / "build" / "cpp-tests"))
    build.mkdir(parents=True, exist_ok=True)
    cfg = [cmake, "-S", str(ROOT), "-B", str(build), "-DKELVOX_BUILD_PYTHON=OFF",
           "-DKELVOX_BUILD_TESTS=ON", "-DCMAKE_BUILD_TYPE=Release"]
    ninja = _tool("ninja")
    if ninja and not (build / "CMakeCache.txt").exists():
        cfg += ["-G", "Ninja", f"-DCMAKE_MAKE_PROGRAM={ninja}"]
    if os.environ.get("KELVOX_SANITIZE", "").upper() in ("1", "ON", "TRUE"):
        cfg.append("-DKELVOX_SANITIZE=ON")
    subprocess.run(cfg, check=True, stdout=subprocess.DEVNULL)
    jobs = str(os.cpu_count() or 2)
    subprocess.run([cmake, "--build", str(build), "--target", "kelvox_cpp_tests", "-j", jobs],
                   check=True)
    return build / "kelvox_cpp_tests"


def test_cpp_unit_tests(cpp_test_binary):
    env = dict(os.environ)
    env.pop("LD_PRELOAD", None)  # the sanitizer runtime is linked in, not preloaded
    proc = subprocess.run([str(cpp_test_binary)], capture_output=True, text=True, env=env)
    assert proc.returncode == 0, proc.stdout + proc.stderr
