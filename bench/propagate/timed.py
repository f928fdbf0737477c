# Runs a command and prints its wall-clock seconds and its CPU seconds (user + system):
#   python3 timed.py COMMAND [ARGS...]   prints "wall cpu"; fails when the command fails.
import os, subprocess, sys, time
start = time.perf_counter()
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL)
_, status, usage = os.wait4(child.pid, 0)
wall = time.perf_counter() - start
if status != 0:
    sys.exit(f"{sys.argv[1]} failed with status {status}")
print(f"{wall:.3f} {usage.ru_utime + usage.ru_stime:.3f}")
