#!/usr/bin/env bash
# How good the time-left estimate is: a harvest of the bundled sample portal
# with the real pauses between pages (no KELMORA_TEST_PAUSE_MS), its status
# lines read as they come. Each estimate made from the moment half of the pairs
# are done is set beside the time the run then really had left; the worst
# deviation is printed, and whether every estimate was within 25% (or 5 s).
# The selection has listings of very different sizes (愛知県's first pages hold
# 20 salons, the others 2 or 3), so that the estimate is tried on uneven pairs.
# It takes about two minutes.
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
start_server 0
unset KELMORA_TEST_PAUSE_MS KELMORA_TEST_RETRY_WAIT_MS KELMORA_TEST_COOLDOWN_MS

python3 - "$CLI" "${SELECTION[@]}" -o "$WORK/out.csv" --main-site "$BASE" --clinic-site "$BASE" \
    --ca-file "$CA" <<'PY'
import re, subprocess, sys, time

WHOLE = re.compile(r"［全体 (\d+)/(\d+)組・\d+件・経過 [\d:]+・残り(?:約 ([\d:]+)| 算出中)］")

def seconds(clock):
    h, m, s = (int(part) for part in clock.split(":"))
    return h * 3600 + m * 60 + s

samples = []  # (time seen, pairs done, pairs, estimate in seconds)
with subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                      text=True, encoding="utf-8") as run:
    for line in run.stderr:
        seen = time.monotonic()
        if m := WHOLE.search(line):
            samples.append((seen, int(m[1]), int(m[2]), seconds(m[3]) if m[3] else None))
end = time.monotonic()
if run.returncode != 0:
    sys.exit(f"time_left: kelmora-cli ended with {run.returncode}")
if not samples:
    sys.exit("time_left: no status line seen")

pairs = samples[0][2]
judged = [(seen, done, left) for seen, done, _, left in samples
          if done * 2 >= pairs and left is not None]
worst = None
for seen, done, estimate in judged:
    real = end - seen
    deviation = abs(estimate - real)
    allowed = max(0.25 * real, 5.0)
    if worst is None or deviation / allowed > worst[0]:
        worst = (deviation / allowed, deviation, real, estimate, done)
print(f"run: {pairs} pairs in {end - samples[0][0]:.1f} s (from the first status line)")
print(f"estimates from half the pairs on: {len(judged)}")
if judged:
    largest = max(abs(left - (end - seen)) for seen, _, left in judged)
    print(f"largest deviation: {largest:.1f} s")
if worst:
    ratio, deviation, real, estimate, done = worst
    print(f"worst deviation against its allowance: {deviation:.1f} s ({100 * deviation / real if real else 0:.0f}% "
          f"of {real:.1f} s really left; estimated {estimate} s) at {done}/{pairs} pairs")
    print("every estimate within 25% or 5 s: " + ("yes" if ratio <= 1.0 else "no"))
PY
