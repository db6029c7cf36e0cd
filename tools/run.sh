#!/usr/bin/env bash
# Sets up, builds and starts the client. Arguments go to mrvt.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh" default
exec "$top/build/default/bin/mrvt" "$@"
