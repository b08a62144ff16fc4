#!/usr/bin/env bash
# Harvest benchmark: a generated sample portal with at least 1,000 detail pages,
# harvested by kelmora-cli with the pauses shortened to 0 ms (loopback only).
# Prints the harvest's wall time against curl fetching the same URLs one at a
# time, each over a new connection, and the peak memory of the harvest.
#
#   bench/harvest_bench.sh [BUILD_DIR] [SALONS_PER_LISTING]   (defaults: build, 42)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${KELMORA_BUILD_DIR:-build}}
SALONS=${2:-42}
CLI="$BUILD_DIR/bin/kelmora-cli"
[ -x "$CLI" ] && [ -f "$BUILD_DIR/bin/db/kel_data.db" ] || {
    echo "harvest_bench: build first (scripts/setup, or cmake --build $BUILD_DIR)" >&2; exit 2; }

WORK=$(mktemp -d)
python3 tools/sample_portal/make_site.py --fixtures tests/fixtures/pages --out "$WORK/site" \
    --salons "$SALONS"
python3 tools/sample_portal/server.py --root "$WORK/site" --state "$WORK/state" \
    >"$WORK/server.log" 2>&1 &
SERVER=$!
trap 'kill "$SERVER" 2>/dev/null || true; wait "$SERVER" 2>/dev/null || true; rm -rf "$WORK"' EXIT
for _ in $(seq 600); do [ -f "$WORK/state/ready.json" ] && break; sleep 0.1; done
BASE=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["base"])' \
    "$WORK/state/ready.json")
CA="$WORK/state/ca.pem"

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

export KELMORA_TEST_PAUSE_MS=0
read -r HARVEST_S PEAK_KB < <(measure "$CLI" -c all -a 北海道,東京都,大阪府,福岡県 \
    -o "$WORK/out.csv" --main-site "$BASE" --clinic-site "$BASE" --ca-file "$CA")
RECORDS=$(( $(wc -l <"$WORK/out.csv") - 1 ))

# The same URLs, in the same order, fetched by one curl after the other.
cut -f2 "$WORK/state/requests.log" >"$WORK/targets"
REQUESTS=$(wc -l <"$WORK/targets")
: >"$WORK/state/requests.log"
awk -v base="$BASE" '{ print "url = \"" base $0 "\"\noutput = \"/dev/null\"" }' \
    "$WORK/targets" >"$WORK/curl.conf"
read -r CURL_S _ < <(measure curl --silent --show-error --cacert "$CA" --config "$WORK/curl.conf")
CURL_CONNECTIONS=$(wc -l <"$WORK/state/requests.log")

python3 - "$RECORDS" "$REQUESTS" "$CURL_CONNECTIONS" "$HARVEST_S" "$CURL_S" "$PEAK_KB" <<'PY'
import sys
records, requests, curl_requests = map(int, sys.argv[1:4])
harvest, curl, peak_kb = float(sys.argv[4]), float(sys.argv[5]), int(sys.argv[6])
print(f"detail pages written:     {records}")
print(f"requests (harvest/curl):  {requests} / {curl_requests}, one connection each")
print(f"harvest wall time:        {harvest:.2f} s")
print(f"curl wall time:           {curl:.2f} s")
print(f"ratio harvest/curl:       {harvest / curl:.3f}   (goal: at most 1.15)")
print(f"harvest peak memory:      {peak_kb / 1024:.1f} MB   (goal: under 50 MB)")
PY
