#!/bin/sh
# The whole `vekhost run` with each report form over one map: the least
# time and the least peak of RUNS runs each, from /usr/bin/time, as the
# rows of docs/benchmarks.md's table of the reports' cost. The reports go
# to a scratch folder that is removed at the end; the run's own report
# goes to /dev/null.
#
#   bench/report/report_cost.sh VEKHOST MAP [RUNS] [RUN OPTIONS...]
#   bench/report/report_cost.sh build/default/bin/vekhost /tmp/m1.map 3
set -eu
if [ $# -lt 2 ]; then
    echo "usage: $0 VEKHOST MAP [RUNS] [RUN OPTIONS...]" >&2
    exit 2
fi
# Absolute: the runs start in the scratch folder.
host=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
map=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
runs=3
if [ $# -gt 0 ]; then
    runs=$1
    shift
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One form: prints "FORM SECONDS MIB", the least of the runs.
measure() {
    form=$1
    shift
    best_time=
    best_peak=
    i=0
    while [ "$i" -lt "$runs" ]; do
        # The exit status is the run's verdict, not the benchmark's.
        /usr/bin/time -f "%e %M" -o "$scratch/time" "$host" run "$map" "$@" >/dev/null 2>&1 || true
        # The last line: a failed run's status line comes first.
        read -r seconds kib <<EOF_TIME
$(tail -n 1 "$scratch/time")
EOF_TIME
        if [ -z "$best_time" ] || awk "BEGIN { exit !($seconds < $best_time) }"; then
            best_time=$seconds
        fi
        if [ -z "$best_peak" ] || [ "$kib" -lt "$best_peak" ]; then best_peak=$kib; fi
        i=$((i + 1))
    done
    echo "$form $best_time $((best_peak / 1024))"
}

cd "$scratch"
measure plain "$@"
measure --json --json "$@"
measure --svg --svg "$scratch/plan.svg" "$@"
measure --html --html "$scratch/page.html" "$@"
measure all --json --svg "$scratch/plan.svg" --html "$scratch/page.html" "$@"
