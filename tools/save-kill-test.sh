#!/usr/bin/env bash
# Save under SIGKILL and two savers of one file, a bounded and seeded number
# of times, with build/<preset>/bin/saveKillDriver (tests/hardening):
#   - a plain file (replaced by rename): every kill leaves the old or the
#     new text whole;
#   - a file with a second name (written in place with a guard): the next
#     Save works after every kill, and at most one side file is left;
#   - two processes saving one file end with one text whole.
# Usage: tools/save-kill-test.sh [KILLS [SEED [PRESET]]] (200, 1, default).
set -euo pipefail
cd "$(dirname "$0")/.."

kills=${1:-200}
seed=${2:-1}
preset=${3:-default}
driver=build/$preset/bin/saveKillDriver
[ -x "$driver" ] || { echo "save-kill-test: $driver is missing (cmake --build --preset $preset)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
run() {
  local work
  work=$(mktemp -d "$scratch/case.XXXXXX")
  "$driver" "$1" "$work" "${@:2}" || failed=1
}
run kill rename "$kills" "$seed" small
run kill rename "$kills" "$((seed + 1))" large
run kill inplace "$kills" "$((seed + 2))" small
run kill inplace "$kills" "$((seed + 3))" large
run race rename 10 300
run race inplace 10 300
[ "$failed" -eq 0 ] || { echo "save-kill-test: a save broke its promise"; exit 1; }
echo "save-kill-test: every case kept its promise"
