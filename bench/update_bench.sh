#!/usr/bin/env bash
# Update benchmark: an every-page run of a generated sample portal (every
# category of 北海道, 東京都, 大阪府, 福岡県 and the paged 愛知県), then updates of
# its list with --previous, side by side with full runs in the same invocation:
# on the unchanged portal, and on the portal changed since (make_site.py
# --changed: a salon gone, a new one, one with other hours). Prints each run's
# requests by kind and wall time (pauses shortened to 0 ms, loopback only), and
# projects them onto a real portal's pauses (listing and search pages 0.3 s,
# detail pages 0.5 s, telephone pages 0.3 s): for this portal, and for an
# every-page run of one region, whose listings hold 20 salons a page.
#
#   bench/update_bench.sh [BUILD_DIR] [SALONS_PER_LISTING]   (defaults: build, 42)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${KELMORA_BUILD_DIR:-build}}
SALONS=${2:-42}
CLI="$BUILD_DIR/bin/kelmora-cli"
[ -x "$CLI" ] && [ -f "$BUILD_DIR/bin/db/kel_data.db" ] || {
    echo "update_bench: build first (scripts/setup, or cmake --build $BUILD_DIR)" >&2; exit 2; }

source bench/sample_portal.sh
make_portal_site "$SALONS"
python3 tools/sample_portal/make_site.py --fixtures tests/fixtures/pages --out "$WORK/changed" \
    --salons "$SALONS" --changed >/dev/null

export KELMORA_TEST_PAUSE_MS=0
start_server 0
SELECTION=(-c all -a 北海道,東京都,大阪府,福岡県,愛知県 --all-pages
           --main-site "$BASE" --clinic-site "$BASE" --ca-file "$CA")

# Runs kelmora-cli with the selection and `$@`; prints "NAME SECONDS LISTING DETAIL
# TELEPHONE" for the run, its requests counted by kind from the portal's log.
run() {
    local name=$1
    shift
    : >"$LOG"
    local start=$EPOCHREALTIME
    if ! "$CLI" "${SELECTION[@]}" "$@" >/dev/null 2>"$WORK/$name.err"; then
        echo "update_bench: the $name run failed" >&2
        cat "$WORK/$name.err" >&2
        exit 1
    fi
    local end=$EPOCHREALTIME
    cut -f2 "$LOG" | python3 -c '
import sys
listing = detail = telephone = 0
for target in sys.stdin:
    target = target.strip()
    if target.endswith("/tel/"): telephone += 1
    elif "/slnH" in target or "/clinic/c" in target: detail += 1
    else: listing += 1
print(sys.argv[1], f"{float(sys.argv[3]) - float(sys.argv[2]):.3f}", listing, detail, telephone)
' "$name" "$start" "$end"
}

ROWS=()
ROWS+=("$(run full -o "$WORK/full.csv")")
ROWS+=("$(run update -o "$WORK/update.csv" --previous "$WORK/full.csv")")
cmp -s "$WORK/full.csv" "$WORK/update.csv" || {
    echo "update_bench: the unchanged update differs from the full run" >&2; exit 1; }
echo "$WORK/changed" >"$WORK/state/site.txt"
ROWS+=("$(run changed-full -o "$WORK/full2.csv")")
ROWS+=("$(run changed-update -o "$WORK/update2.csv" --previous "$WORK/full.csv")")
CHANGES=$(($(wc -l <"$WORK/update2.csv.changes.csv") - 1))
RECORDS=$(($(wc -l <"$WORK/full.csv") - 1))
stop_server

python3 - "$RECORDS" "$CHANGES" "${ROWS[@]}" <<'PY'
import sys
records, changes = int(sys.argv[1]), int(sys.argv[2])
rows = [line.split() for line in sys.argv[3:]]
LISTING, DETAIL, TELEPHONE = 0.3, 0.5, 0.3  # the portal's pauses, seconds
def paused(listing, detail, telephone):
    return listing * LISTING + detail * DETAIL + telephone * TELEPHONE
print(f"salons in the list: {records}; rows in the changed update's changes file: {changes}")
print(f"{'run':16} {'requests':>8} {'listing':>8} {'detail':>7} {'tel':>6} {'wall':>8} {'with pauses':>12}")
figures = {}
for name, wall, listing, detail, telephone in rows:
    listing, detail, telephone, wall = int(listing), int(detail), int(telephone), float(wall)
    total = listing + detail + telephone
    projected = paused(listing, detail, telephone) + wall
    figures[name] = (total, wall, projected)
    print(f"{name:16} {total:8} {listing:8} {detail:7} {telephone:6} {wall:7.2f}s {projected:11.1f}s")
for update, full in (("update", "full"), ("changed-update", "changed-full")):
    requests = figures[full][0] / figures[update][0]
    wall = figures[full][1] / figures[update][1]
    projected = figures[full][2] / figures[update][2]
    print(f"{full} / {update}: {requests:.1f}x the requests, {wall:.1f}x the wall time, "
          f"{projected:.1f}x the time with pauses")
# One region read every page, 20 salons a page: per salon a twentieth of a listing
# page, and for a full run its detail page and, as often as here, its telephone page.
_, _, listing, detail, telephone = rows[0]
share = int(telephone) / int(detail)
salons = 10000
pages = salons / 20
full = paused(pages, salons, salons * share)
update = paused(pages, 0, 0)
print(f"an every-page run of one region, {salons} salons at 20 a page "
      f"({share:.0%} with a telephone page):")
print(f"  full run {pages + salons + salons * share:.0f} requests, {full / 3600:.1f} h; "
      f"unchanged update {pages:.0f} requests, {update / 60:.1f} min: "
      f"{(pages + salons + salons * share) / pages:.0f}x fewer requests, {full / update:.0f}x less time")
PY
