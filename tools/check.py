"""Rebuilds pip's build tree and runs the tests of one or more modules.

    pip install ".[test]"                 # once: builds the tree under build/
    python tools/check.py tsi             # after each edit: only what changed compiles
    python tools/check.py tsi --cpp       # the C++ unit tests too (their own tree)

Runs the module's own test file and its cases in the suites shared by every
module (conformance rows, state and call fuzz, docstrings, the module
surface), against the freshly built extension. The whole suite stays
`pytest`.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import sysconfig
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
SHARED = ["tests/conformance", "tests/test_state_fuzz.py", "tests/test_call_fuzz.py",
          "tests/test_docstrings.py", "tests/test_module.py"]


def pip_tree():
    """pip's build tree for this interpreter (build/{wheel_tag} in pyproject.toml)."""
    tag = f"cp{sys.version_info.major}{sys.version_info.minor}"
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    trees = [p.parent for p in (ROOT / "build").glob(f"{tag}-{tag}*{platform}*/CMakeCache.txt")]
    if not trees:
        sys.exit(f"no build tree for {tag} under build/: run `pip install \".[test]\"` once first")
    return max(trees, key=lambda p: p.stat().st_mtime)


def tool(name):
    """`name` on PATH, else beside this interpreter (a virtual environment
    used without activating it)."""
    found = shutil.which(name) or shutil.which(name, path=str(Path(sys.executable).parent))
    if not found:
        sys.exit(f"{name} not found: run `pip install \".[test]\"` in this environment")
    return found


def cached(tree, name):
    """An entry of the tree's CMake cache, or None."""
    entry = re.search(rf"^{name}:[A-Z]+=(.*)$", (tree / "CMakeCache.txt").read_text(), re.MULTILINE)
    return entry.group(1) if entry else None


def reconfigure_if_orphaned(tree, cmake):
    """A first install into an environment without CMake builds with the
    CMake and ninja of pip's temporary build environment, which the tree
    records and pip then deletes. Such a tree is configured again in place
    with the ones at hand: same cache, same compile commands, so nothing
    recompiles (as .ci/run does before building the C++ tests there)."""
    recorded = cached(tree, "CMAKE_COMMAND")
    make = cached(tree, "CMAKE_MAKE_PROGRAM")
    if recorded and os.access(recorded, os.X_OK) and (make is None or shutil.which(make)):
        return
    print(f"{tree.name}: its CMake or ninja is gone; configuring it again with {cmake}", flush=True)
    ninja = [f"-DCMAKE_MAKE_PROGRAM={tool('ninja')}"] if cached(tree, "CMAKE_GENERATOR") == "Ninja" else []
    subprocess.run([cmake, "-S", str(ROOT), "-B", str(tree), *ninja], check=True, stdout=subprocess.DEVNULL)


def cases_of(names, env):
    """The shared suites' test ids that take one of `names` as a parameter."""
    listed = subprocess.run([sys.executable, "-m", "pytest", "--collect-only", "-q", "-o", "addopts=", *SHARED],
                            cwd=ROOT, env=env, capture_output=True, text=True)
    wanted = re.compile(r"\[(?:[^\]]*-)?(?:%s)(?:-[^\]]*)?\]$" % "|".join(map(re.escape, names)))
    return [line for line in listed.stdout.splitlines() if "::" in line and wanted.search(line)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("names", nargs="+", help="module names, as in kelvox.indicators")
    parser.add_argument("--cpp", action="store_true", help="also build and run the C++ unit tests")
    args = parser.parse_args()

    tree = pip_tree()
    cmake = tool("cmake")
    reconfigure_if_orphaned(tree, cmake)
    subprocess.run([cmake, "--build", str(tree)], check=True)
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(filter(None, [str(tree), os.environ.get("PYTHONPATH")])))
    tests = [f"tests/test_{n}.py" for n in args.names if (ROOT / "tests" / f"test_{n}.py").exists()]
    tests += cases_of(args.names, env)
    if args.cpp:
        tests.append("tests/test_cpp_units.py")
    if not tests:
        sys.exit(f"no tests found for {' '.join(args.names)}")
    sys.exit(subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:warnings", *tests],
                            cwd=ROOT, env=env).returncode)


if __name__ == "__main__":
    main()
