#!/usr/bin/env bash
# Before/after harvest benchmark: the harvest of bench/harvest_bench.sh (a generated
# portal of at least 1,000 detail pages, pauses shortened to 0 ms on loopback), run
# by two builds of kelmora-cli in turn against the same portal, several rounds at
# each round-trip time. The order alternates (A B, B A, ...) so that a machine
# that gets busier or quieter during the session weighs on both alike. Prints each
# build's median wall time, CPU time (user + system, which a busy machine sways
# far less) and peak memory, and the median of the rounds' B/A ratios.
#
#   bench/harvest_compare.sh BUILD_A BUILD_B [ROUNDS] [RTT_MS ...]
#   (defaults: 5 rounds, 0 and 20 ms)
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { sed -n '2,10p' "$0" >&2; exit 2; }
BUILDS=("$1" "$2")
ROUNDS=${3:-5}
shift $(( $# > 3 ? 3 : $# ))
RTTS=("$@")
[ ${#RTTS[@]} -gt 0 ] || RTTS=(0 20)
for build in "${BUILDS[@]}"; do
    [ -x "$build/bin/kelmora-cli" ] && [ -f "$build/bin/db/kel_data.db" ] || {
        echo "harvest_compare: $build has no kelmora-cli and postal database" >&2; exit 2; }
done

source bench/sample_portal.sh
make_portal_site 42

# Runs a command, prints "SECONDS CPU_SECONDS PEAK_KB" of it.
measure() {
    python3 - "$@" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
code = subprocess.call(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
elapsed = time.monotonic() - start
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
if code != 0:
    sys.exit(f"harvest_compare: {sys.argv[1]} ended with {code}")
print(f"{elapsed:.3f} {usage.ru_utime + usage.ru_stime:.3f} {usage.ru_maxrss}")
PY
}

export KELMORA_TEST_PAUSE_MS=0
RESULTS=()
for RTT in "${RTTS[@]}"; do
    start_server "$RTT"
    for ((round = 0; round < ROUNDS; round++)); do
        order=(0 1)
        ((round % 2 == 0)) || order=(1 0)
        for b in "${order[@]}"; do
            rm -f "$WORK/out.csv"
            read -r seconds cpu peak < <(measure "${BUILDS[b]}/bin/kelmora-cli" \
                -c all -a 北海道,東京都,大阪府,福岡県 -o "$WORK/out.csv" \
                --main-site "$BASE" --clinic-site "$BASE" --ca-file "$CA")
            records=$(($(wc -l <"$WORK/out.csv") - 1))
            RESULTS+=("$RTT $round $b $seconds $cpu $peak $records")
            echo "  ${RTT} ms, round $((round + 1)), build $((b == 0 ? 1 : 2)):" \
                "${seconds} s, CPU ${cpu} s, $((peak / 1024)) MB, $records records" >&2
        done
    done
    stop_server
done

python3 - "${BUILDS[@]}" "${RESULTS[@]}" <<'PY'
import statistics, sys
builds, rows = sys.argv[1:3], [line.split() for line in sys.argv[3:]]
print(f"A: {builds[0]}\nB: {builds[1]}")
print(f"{'round trip':10} {'':5} {'A median':>10} {'B median':>10} {'B/A':>7} {'B/A range':>14}")
for rtt in dict.fromkeys(r[0] for r in rows):
    runs = {(r[1], int(r[2])): r[3:] for r in rows if r[0] == rtt}
    rounds = sorted({key[0] for key in runs})
    for label, column in (("wall", 0), ("CPU", 1)):
        value = lambda n, b: float(runs[(n, b)][column])
        median = [statistics.median(value(n, b) for n in rounds) for b in (0, 1)]
        ratios = [value(n, 1) / value(n, 0) for n in rounds]
        print(f"{rtt + ' ms' if column == 0 else '':10} {label:5} {median[0]:8.2f} s {median[1]:8.2f} s "
              f"{statistics.median(ratios):7.3f} {min(ratios):6.3f}..{max(ratios):.3f}")
    peak = [max(int(runs[(n, b)][2]) for n in rounds) / 1024 for b in (0, 1)]
    records = sorted({runs[key][3] for key in runs}, key=int)
    print(f"{'':10} peak memory A {peak[0]:.1f} MB, B {peak[1]:.1f} MB; "
          f"records per run: {', '.join(records)}; {len(rounds)} rounds")
PY
