#!/usr/bin/env bash
# How good the time-left estimate is: harvests of the bundled sample portal with
# the real pauses between pages (no KELMORA_TEST_PAUSE_MS), their status lines
# read as they come, each estimate set beside the time the run then really had
# left. Two runs: one without outage, and one with a maintenance in the middle
# (the portal answers 503 for 20 s from about half of the run's requests on;
# the waits before a page is tried again are shortened to 0.5 s, the cool-down
# is the real first one of a minute).
# For each it prints the truth and the estimate at 25, 50 and 75% of the run,
# and whether the goals hold: from a quarter of the pairs on, every estimate
# within 25% (or 3 s) of the truth, except during the outage; during a
# cool-down no estimate below the time until the run carries on (never
# 0:00:00); and within 25% again once it carries on.
# The selection has listings of very different sizes (愛知県's first pages hold
# 20 salons, the others 2 or 3), so that the estimate is tried on uneven pairs.
# It takes about five minutes.
#
#   bench/time_left.sh [BUILD_DIR] [-c LIST -a LIST ...]
#   (defaults: build, -c all -a 北海道,東京都,愛知県,大阪府)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${KELMORA_BUILD_DIR:-build}}
shift $(($# > 0 ? 1 : 0))
SELECTION=("$@")
[ ${#SELECTION[@]} -gt 0 ] || SELECTION=(-c all -a 北海道,東京都,愛知県,大阪府)
CLI="$BUILD_DIR/bin/kelmora-cli"
[ -x "$CLI" ] && [ -f "$BUILD_DIR/bin/db/kel_data.db" ] || {
    echo "time_left: build first (scripts/setup, or cmake --build $BUILD_DIR)" >&2; exit 2; }

source bench/sample_portal.sh
make_portal_site 0  # the committed site's listings
unset KELMORA_TEST_PAUSE_MS KELMORA_TEST_RETRY_WAIT_MS KELMORA_TEST_COOLDOWN_MS

judge() {  # NAME: runs the harvest and judges its estimates
    python3 - "$1" "$CLI" "${SELECTION[@]}" -o "$WORK/$1.csv" --main-site "$BASE" \
        --clinic-site "$BASE" --ca-file "$CA" <<'PY'
import re, subprocess, sys, time

WHOLE = re.compile(r"［全体 (\d+)/(\d+)組・\d+件・経過 [\d:]+・残り(?:約 ([\d:]+)| 算出中)")

def seconds(clock):
    h, m, s = (int(part) for part in clock.split(":"))
    return h * 3600 + m * 60 + s

name = sys.argv[1]
samples = []  # (time seen, pairs done, pairs, estimate in seconds, waiting, outage)
start = time.monotonic()
with subprocess.Popen(sys.argv[2:], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                      text=True, encoding="utf-8") as run:
    for line in run.stderr:
        seen = time.monotonic()
        if m := WHOLE.search(line):
            waiting = "再開待ち" in line or "に再開します" in line
            outage = waiting or "再試行待ち" in line
            samples.append((seen, int(m[1]), int(m[2]), seconds(m[3]) if m[3] else None,
                            waiting, outage))
end = time.monotonic()
if run.returncode not in (0, 7):
    sys.exit(f"time_left: kelmora-cli ended with {run.returncode}")
if not samples:
    sys.exit("time_left: no status line seen")

pairs = samples[0][2]
print(f"{name}: {pairs} pairs in {end - start:.1f} s")
for share in (0.25, 0.5, 0.75):
    at = start + share * (end - start)
    seen, done, _, left, _, _ = min(samples, key=lambda s: abs(s[0] - at))
    shown = "算出中" if left is None else f"{left} s"
    print(f"  at {share:.0%} of the run ({seen - start:.1f} s, {done}/{pairs} pairs): "
          f"truth {end - seen:.1f} s, estimate {shown}")

ok = True
cooling = 0
# The outage: from the first sample that waits to the first one after the last that does.
outage = [i for i, s in enumerate(samples) if s[5]]
carried_on = (outage[-1] + 1) if outage else None
worst = (0.0, None)
for i, (seen, done, _, left, waiting, in_outage) in enumerate(samples):
    if left is None or done * 4 < pairs:
        continue
    real = end - seen
    if waiting:
        cooling += 1
        # The run carries on at the first sample after this cool-down.
        after = next((s[0] for s in samples[i + 1:] if not s[4]), end)
        if left < after - seen or left == 0:
            ok = False
            print(f"  during a cool-down: estimate {left} s below the {after - seen:.1f} s "
                  f"until the run carries on")
        continue
    if outage and i < carried_on:
        continue  # before the outage is over nothing can know of its length: no goal
    ratio = abs(left - real) / max(0.25 * real, 3.0)
    if ratio > worst[0]:
        worst = (ratio, (seen - start, done, real, left))
if worst[1]:
    at, done, real, left = worst[1]
    print(f"  worst: estimate {left} s against {real:.1f} s really left "
          f"({abs(left - real) / real:.0%}) at {at:.1f} s, {done}/{pairs} pairs")
if outage:
    print(f"  outage: from {samples[outage[0]][0] - start:.1f} s to "
          f"{samples[min(carried_on, len(samples) - 1)][0] - start:.1f} s; "
          f"{cooling} estimates during a cool-down")
ok = ok and worst[0] <= 1.0
print("  every estimate within its goal: " + ("yes" if ok else "no"))
PY
}

start_server 0
judge "without outage"
requests=$(wc -l <"$LOG")
stop_server

# The same run with a maintenance of 20 s from about half of its requests on.
start_server 0
printf '{"*": "maintenance:%d:20"}\n' $((requests / 2)) >"$WORK/state/faults.json"
KELMORA_TEST_RETRY_WAIT_MS=500 judge "with a maintenance"
stop_server
