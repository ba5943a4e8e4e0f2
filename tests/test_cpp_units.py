"""Builds the C++ unit-test program with CMake and runs it; each of its cases
is reported as a test of its own.

Covers what Python cannot reach: the JSON reader's corners, buffer forms,
the lane scheduler and the internal error.

The cases are collected from the sources (every `TEST(name)` in tests/cpp),
so collecting needs no build; the program is built once, on first use, and
runs all of its cases in one process. Should it die inside a case, that case
fails with what the program printed, and the cases after it run in a new
process.
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[1]
CPP_DIR = ROOT / "tests" / "cpp"


def _source_cases():
    names = []
    for path in sorted(CPP_DIR.glob("*.cpp")):
        names += re.findall(r"^TEST\((\w+)\)", path.read_text(), re.MULTILINE)
    return names


SOURCE_CASES = _source_cases()


def _tool(name):
    found = shutil.which(name)
    if found:
        return found
    candidate = Path(sys.executable).with_name(name)
    return str(candidate) if candidate.exists() else None


def _env():
    """The environment without what a sanitizer run of the interpreter sets:
    the program links the runtimes in, and it may check for leaks."""
    env = dict(os.environ)
    env.pop("LD_PRELOAD", None)
    options = [o for o in env.get("ASAN_OPTIONS", "").split(":") if o and not o.startswith("detect_leaks=")]
    env["ASAN_OPTIONS"] = ":".join(options)
    return env


@pytest.fixture(scope="session")
def cpp_test_binary():
    cmake = _tool("cmake")
    if cmake is None:
        pytest.fail("cmake is needed to build the C++ unit tests (pip install '.[test]')")
    build = Path(os.environ.get("KELVOX_CPP_BUILD_DIR", ROOT / "build" / "cpp-tests"))
    build.mkdir(parents=True, exist_ok=True)
    cfg = [cmake, "-S", str(ROOT), "-B", str(build), "-DKELVOX_BUILD_TESTS=ON"]
    if not (build / "CMakeCache.txt").exists():
        # A new tree builds the tests alone; an existing one (say, the tree
        # that built the extension) keeps what else it builds.
        cfg += ["-DKELVOX_BUILD_PYTHON=OFF", "-DCMAKE_BUILD_TYPE=Release"]
        ninja = _tool("ninja")
        if ninja:
            cfg += ["-G", "Ninja", f"-DCMAKE_MAKE_PROGRAM={ninja}"]
    if os.environ.get("KELVOX_SANITIZE", "").upper() in ("1", "ON", "TRUE"):
        cfg.append("-DKELVOX_SANITIZE=ON")
    subprocess.run(cfg, check=True, stdout=subprocess.DEVNULL, env=_env())
    jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 2)
    subprocess.run([cmake, "--build", str(build), "--target", "kelvox_cpp_tests", "-j", jobs],
                   check=True, env=_env())
    return build / "kelvox_cpp_tests"


def _run(binary, *args):
    return subprocess.run([str(binary), *args], capture_output=True, text=True, env=_env())


class Results:
    """What the program reported: per case, whether it passed and its output."""

    def __init__(self, binary):
        listed = _run(binary, "--list")
        assert listed.returncode == 0, listed.stdout + listed.stderr
        self.registered = listed.stdout.split()
        self.cases = {}  # name -> (passed, output)
        self.problems = []  # what went wrong outside any case
        pending = []  # empty: every case
        while True:
            proc = _run(binary, "--report", *pending)
            finished, running = self._read(proc.stdout)
            code = proc.returncode
            tail = proc.stderr + (f"\n(killed by signal {-code})" if code < 0 else f"\n(exit status {code})")
            if running is None:
                # A clean end: exit status 0 exactly when every case passed.
                clean = bool(finished) and all(self.cases[n][0] for n in finished)
                if proc.returncode != (0 if clean else 1) or not finished:
                    self.problems.append(proc.stdout + tail)
                break
            self.cases[running[0]] = (False, running[1] + tail)
            pending = [n for n in self.registered if n not in self.cases]
            if not pending:
                break

    def _read(self, stdout):
        """Records the cases that finished; returns their names and the
        (name, output) of one left running, if any."""
        finished, name, lines = [], None, []
        for line in stdout.splitlines():
            if line.startswith("@@case "):
                name, lines = line[7:], []
            elif line.startswith(("@@pass ", "@@fail ")) and line[7:] == name:
                self.cases[name] = (line.startswith("@@pass "), "\n".join(lines))
                finished.append(name)
                name = None
            elif line.startswith("@@unknown "):
                self.problems.append(f"the program has no case named {line[10:]}")
            else:
                lines.append(line)
        return finished, None if name is None else (name, "\n".join(lines))


@pytest.fixture(scope="session")
def cpp_results(cpp_test_binary):
    return Results(cpp_test_binary)


@pytest.mark.parametrize("name", SOURCE_CASES)
def test_cpp_case(cpp_results, name):
    assert name in cpp_results.cases, f"{name} was not run (is it registered?)"
    passed, output = cpp_results.cases[name]
    assert passed, output


def test_cpp_cases_all_collected_and_run_cleanly(cpp_results):
    assert sorted(cpp_results.registered) == sorted(SOURCE_CASES)
    assert not cpp_results.problems, "\n".join(cpp_results.problems)
