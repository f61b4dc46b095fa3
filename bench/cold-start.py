#!/usr/bin/env python3
"""Cold start of the application beside a bare Qt Quick window on the same Qt.

Each run starts the program and times from its start to the scene graph's first frame
(the first frame the render loop reports, which it draws once the window is mapped), then
ends it. The two programs run alternately, after one uncounted run of each so the file
cache is warm; the medians and their ratio are printed.

    python3 bench/cold-start.py [--runs=5] [--build=build-bench] [--app=PATH] [--bare=PATH]
                                [--before=PATH]

--before names an earlier build of the application, run in the same rotation, so a change
is measured before and after in one run.

Without a display it runs itself under Xvfb (xvfb-run). Rendering is Mesa's software
rasteriser. Each run of the application gets fresh, empty settings and data folders, so
it starts on the splash as on a new machine. Tooling for Linux only.
"""
import argparse
import os
import re
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# The render loop's report of each frame; the first, before the window is exposed, draws
# nothing (all its times are 0) and is not counted.
FRAME = re.compile(r"frame rendered in (\d+)ms, sync=(\d+), render=(\d+), swap=(\d+)")
HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def first_frame_ms(program, home, timeout=30.0):
    """Milliseconds from the program's start to its first rendered frame, and the frame's swap."""
    env = dict(os.environ)
    env.update({
        "QT_QPA_PLATFORM": "xcb",
        "LIBGL_ALWAYS_SOFTWARE": "1",
        "QT_LOGGING_RULES": "qt.scenegraph.time.renderloop.debug=true",
        "QT_FORCE_STDERR_LOGGING": "1",
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
    })
    # No secret service: the stored session is not found at once.
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    start = time.monotonic()
    child = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        buffered = b""
        while time.monotonic() - start < timeout:
            ready, _, _ = select.select([child.stderr], [], [], 0.5)
            if not ready:
                if child.poll() is not None:
                    break
                continue
            chunk = os.read(child.stderr.fileno(), 65536)
            if not chunk:
                break
            buffered += chunk
            lines = buffered.split(b"\n")
            buffered = lines.pop()
            for line in (l.decode(errors="replace") for l in lines):
                frame = FRAME.search(line)
                if frame and any(int(t) for t in frame.groups()):
                    return (time.monotonic() - start) * 1000.0, int(frame.group(4))
        raise RuntimeError(f"{program} drew no frame within {timeout:.0f} s:\n{buffered.decode(errors='replace')[-2000:]}")
    finally:
        child.kill()
        child.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--build", default=os.path.join(HERE, "build-bench"))
    parser.add_argument("--app", help="the application (default: <build>/src/program/Solvendara)")
    parser.add_argument("--bare", help="the bare window (default: <build>/bench/bare_window)")
    parser.add_argument("--before", help="an earlier build of the application, timed alongside")
    args = parser.parse_args()

    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            sys.exit("cold-start: no display and no xvfb-run")
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", sys.executable] + sys.argv)

    programs = {
        "application": args.app or os.path.join(args.build, "src", "program", "Solvendara"),
        "bare window": args.bare or os.path.join(args.build, "bench", "bare_window"),
    }
    if args.before:
        programs["before"] = args.before
    for name, path in programs.items():
        if not os.access(path, os.X_OK):
            sys.exit(f"cold-start: no {name} at {path}")

    times = {name: [] for name in programs}
    swaps = {name: [] for name in programs}
    with tempfile.TemporaryDirectory(prefix="cold-start-") as root:
        for run in range(args.runs + 1):
            for name, path in programs.items():
                home = tempfile.mkdtemp(dir=root)
                elapsed, swap = first_frame_ms(path, home)
                if run == 0:
                    continue  # warms the file cache
                times[name].append(elapsed)
                if swap is not None:
                    swaps[name].append(swap)

    for name in programs:
        runs = " ".join(f"{t:.0f}" for t in times[name])
        swap = f", first frame's swap median {statistics.median(swaps[name]):.0f} ms" if swaps[name] else ""
        print(f"{name:12s} first frame median {statistics.median(times[name]):6.0f} ms  (runs: {runs}){swap}")
    for name in [n for n in programs if n != "bare window"]:
        ratio = statistics.median(times[name]) / statistics.median(times["bare window"])
        print(f"{name:12s} {ratio:.2f}x the bare window")


if __name__ == "__main__":
    main()
