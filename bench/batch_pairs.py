#!/usr/bin/env python3
"""10,000 EAN-13 files: zimbrel-cli --batch --jobs 1 against zint --batch, in pairs.

Each round runs both tools on the same values (the order swapped every round), each into its
own folder, emptied before the run for "fresh" and left full for "over"; CPU time (user +
system) and wall time come from the kernel's accounting of the finished process (wait4). The
ratio is taken pair by pair; min / median / max over the rounds.

Usage: bench/batch_pairs.py [--build DIR] [--lines N] [--rounds N] [--only bmp-fresh,...]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
parser = argparse.ArgumentParser()
parser.add_argument("--build", default=os.path.join(root, "build-bench"))
parser.add_argument("--lines", type=int, default=10000)
parser.add_argument("--rounds", type=int, default=7)
parser.add_argument("--only", default="bmp-fresh,bmp-over,png-fresh,png-over")
args = parser.parse_args()

cli = os.path.join(args.build, "bin", "zimbrel-cli")
if not os.access(cli, os.X_OK):
    sys.exit(f"batch_pairs.py: build zimbrel-cli first ({cli})")
if shutil.which("zint") is None:
    sys.exit("batch_pairs.py: zint is not installed (scripts/install-deps.sh bench)")

# In memory where the system offers it: the way to the disk is the same for both tools and
# most of the noise on a shared machine.
base = os.environ.get("BENCH_TMP") or ("/dev/shm" if os.access("/dev/shm", os.W_OK) else tempfile.gettempdir())
work = tempfile.mkdtemp(prefix="zimbrel-pairs.", dir=base)
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")


def run(command):
    """CPU and wall seconds of one finished process."""
    start = time.monotonic()
    with open(os.devnull, "wb") as null:
        child = subprocess.Popen(command, stdout=null, stderr=null, env=env)
        _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"batch_pairs.py: {command[0]} failed ({os.waitstatus_to_exitcode(status)})")
    return usage.ru_utime + usage.ru_stime, wall


def spread(values):
    values = sorted(values)
    return f"{values[0]:.3f} / {statistics.median(values):.3f} / {values[-1]:.3f}"


try:
    values = os.path.join(work, "values.txt")
    with open(values, "w") as f:
        # Twelve digits; both tools add the check digit.
        f.writelines(f"869{i:09d}\n" for i in range(args.lines))
    print(f"{args.lines} EAN-13 values, {args.rounds} paired rounds after a warm-up; "
          "min / median / max; zimbrel-cli --jobs 1 (one core), zint --batch")
    for mode in args.only.split(","):
        fmt, where = mode.split("-")
        ours_dir, zint_dir = os.path.join(work, "ours"), os.path.join(work, "zint")
        # Density 2 and zint's scale 1 both draw two pixels a module; the same bar height.
        ours = [cli, "--batch", values, "--out-dir", ours_dir, "--format", fmt, "-s", "ean13", "-d", "2",
                "-H", "20", "--jobs", "1"]
        theirs = ["zint", "--batch", "-b", "13", f"--filetype={fmt.upper()}", "--scale=1", "--height=38", "-i",
                  values, "-o", os.path.join(zint_dir, "~~~~~~." + fmt)]
        cpu, wall = {"ours": [], "zint": []}, {"ours": [], "zint": []}
        ratio_cpu, ratio_wall = [], []
        for r in range(args.rounds + 1):
            got = {}
            for side in (("ours", "zint") if r % 2 == 0 else ("zint", "ours")):
                folder, command = (ours_dir, ours) if side == "ours" else (zint_dir, theirs)
                if where == "fresh" or not os.path.isdir(folder):
                    shutil.rmtree(folder, ignore_errors=True)
                    os.mkdir(folder)
                    if where == "over":
                        run(command)  # fill the folder, untimed
                got[side] = run(command)
            if r == 0:
                continue  # warm-up
            for side in got:
                cpu[side].append(got[side][0])
                wall[side].append(got[side][1])
            ratio_cpu.append(got["ours"][0] / got["zint"][0])
            ratio_wall.append(got["ours"][1] / got["zint"][1])
        files = (len(os.listdir(ours_dir)), len(os.listdir(zint_dir)))
        print(f"\n{fmt.upper()} {'into a fresh folder' if where == 'fresh' else 'over existing files'} "
              f"(files: ours {files[0]}, zint {files[1]})")
        print(f"  CPU s   ours {spread(cpu['ours'])}   zint {spread(cpu['zint'])}   ratio {spread(ratio_cpu)}")
        print(f"  wall s  ours {spread(wall['ours'])}   zint {spread(wall['zint'])}   ratio {spread(ratio_wall)}")
        shutil.rmtree(ours_dir, ignore_errors=True)
        shutil.rmtree(zint_dir, ignore_errors=True)
finally:
    shutil.rmtree(work, ignore_errors=True)
