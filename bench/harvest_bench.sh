#!/usr/bin/env bash
# Harvest benchmark: a generated sample portal with at least 1,000 detail pages,
# harvested by kelmora-cli with the pauses shortened to 0 ms (loopback only), so
# its wall time is its time beyond the pauses. The portal runs at 0 ms and at
# 20 ms round-trip time (--latency-ms), and at each the harvest is set beside
# curl fetching the same URLs in one process: over one kept connection (the
# floor: no pauses, no handshakes after the first) and with a new connection for
# every URL. Also prints the harvest's peak memory.
#
#   bench/harvest_bench.sh [BUILD_DIR] [SALONS_PER_LISTING] [RTT_MS ...]
#   (defaults: build, 42, 0 20)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${KELMORA_BUILD_DIR:-build}}
SALONS=${2:-42}
shift $(( $# > 2 ? 2 : $# ))
RTTS=("$@")
[ ${#RTTS[@]} -gt 0 ] || RTTS=(0 20)
CLI="$BUILD_DIR/bin/kelmora-cli"
[ -x "$CLI" ] && [ -f "$BUILD_DIR/bin/db/kel_data.db" ] || {
    echo "harvest_bench: build first (scripts/setup, or cmake --build $BUILD_DIR)" >&2; exit 2; }

source bench/sample_portal.sh
make_portal_site "$SALONS"

# Runs a command, prints "SECONDS PEAK_KB" of it (its children included).
measure() {
    python3 - "$@" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
code = subprocess.call(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
elapsed = time.monotonic() - start
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
if code not in (0,):
    sys.exit(f"harvest_bench: {sys.argv[1]} ended with {code}")
print(f"{elapsed:.3f} {peak}")
PY
}

# Connections the portal saw since the log was last emptied.
connections() { cut -f4 "$LOG" | sort -u | wc -l; }

export KELMORA_TEST_PAUSE_MS=0
RESULTS=()
for RTT in "${RTTS[@]}"; do
    start_server "$RTT"
    read -r HARVEST_S PEAK_KB < <(measure "$CLI" -c all -a 北海道,東京都,大阪府,福岡県 \
        -o "$WORK/out.csv" --main-site "$BASE" --clinic-site "$BASE" --ca-file "$CA")
    RECORDS=$(( $(wc -l <"$WORK/out.csv") - 1 ))
    REQUESTS=$(wc -l <"$LOG")
    HARVEST_CONNECTIONS=$(connections)

    # The same URLs, in the same order, all over https, by one curl process.
    cut -f2 "$LOG" | awk -v base="$BASE" '{ print "url = \"" base $0 "\"\noutput = \"/dev/null\"" }' \
        >"$WORK/curl.conf"
    : >"$LOG"
    read -r KEPT_S _ < <(measure curl --silent --show-error --cacert "$CA" --config "$WORK/curl.conf")
    KEPT_CONNECTIONS=$(connections)
    : >"$LOG"
    read -r NEW_S _ < <(measure curl --silent --show-error --cacert "$CA" -H "Connection: close" \
        --config "$WORK/curl.conf")
    NEW_CONNECTIONS=$(connections)
    stop_server
    RESULTS+=("$RTT $RECORDS $REQUESTS $HARVEST_S $HARVEST_CONNECTIONS $KEPT_S $KEPT_CONNECTIONS $NEW_S $NEW_CONNECTIONS $PEAK_KB")
done

python3 - "${RESULTS[@]}" <<'PY'
import sys
rows = [line.split() for line in sys.argv[1:]]
print(f"detail pages written:     {rows[0][1]}")
print(f"requests per run:         {rows[0][2]}")
print(f"{'round trip':10} {'harvest':>16} {'curl, kept':>16} {'curl, new each':>16} {'harvest/kept':>13}")
for rtt, _, _, harvest, hc, kept, kc, new, nc, _ in rows:
    print(f"{rtt + ' ms':10} {float(harvest):8.2f} s {hc:>4} c {float(kept):8.2f} s {kc:>4} c "
          f"{float(new):8.2f} s {nc:>4} c {float(harvest) / float(kept):12.3f}")
print("(s: wall time beyond the pauses; c: connections the portal saw)")
# The last round trip (20 ms by default) is the figure that counts.
rtt, _, _, harvest, _, kept, _, new, _, peak = rows[-1]
print(f"harvest wall time:        {float(harvest):.2f} s   (at {rtt} ms)")
print(f"curl wall time:           {float(kept):.2f} s   (one kept connection)")
print(f"ratio harvest/curl:       {float(harvest) / float(kept):.3f}   (goal: at most 1.05)")
print(f"harvest peak memory:      {int(peak) / 1024:.1f} MB   (goal: under 50 MB)")
PY
