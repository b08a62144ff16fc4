# Sourced by the harvest benchmarks (from the repository's root): a generated
# sample portal in a temporary folder that goes when the script ends.
#   make_portal_site SALONS   generates the site, SALONS salons per listing
#   start_server RTT_MS       serves it with that round-trip time; sets BASE, CA, LOG
#   stop_server
WORK=$(mktemp -d)
SERVER=
stop_server() {
    [ -z "$SERVER" ] || { kill "$SERVER" 2>/dev/null || true; wait "$SERVER" 2>/dev/null || true; }
    SERVER=
}
trap 'stop_server; rm -rf "$WORK"' EXIT

make_portal_site() {
    python3 tools/sample_portal/make_site.py --fixtures tests/fixtures/pages --out "$WORK/site" \
        --salons "$1" >/dev/null
}

start_server() {
    rm -rf "$WORK/state"
    python3 tools/sample_portal/server.py --root "$WORK/site" --state "$WORK/state" \
        --latency-ms "$1" >"$WORK/server.log" 2>&1 &
    SERVER=$!
    for _ in $(seq 600); do [ -f "$WORK/state/ready.json" ] && break; sleep 0.1; done
    BASE=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["base"])' \
        "$WORK/state/ready.json")
    CA="$WORK/state/ca.pem"
    LOG="$WORK/state/requests.log"
}
