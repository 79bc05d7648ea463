#!/usr/bin/env bash
# The benchmarks, built and run once each with a minimal time over the small
# maps only. Nothing about time is checked: a benchmark fails the step only
# when it cannot run or reports an error.
set -euo pipefail
cd "$(dirname "$0")/../.."
started=$SECONDS
cmake --preset default
cmake --build --preset default -j"$(nproc)" --target bench-smoke
echo "-- bench-smoke done in $((SECONDS - started)) s"
