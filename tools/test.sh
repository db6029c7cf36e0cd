#!/usr/bin/env bash
# Sets up, builds and runs every test of one preset (default: "default"). Extra arguments go to ctest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-default}
shift || true
"$top/tools/setup.sh" "$preset"
cd "$top"
ctest --preset "$preset" -j "$(nproc)" "$@"
