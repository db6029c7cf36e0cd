#!/usr/bin/env bash
# Installs the Debian packages of tools/debian-packages.txt that are missing, then configures and
# builds one preset (default: "default"). Quick when nothing changed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-default}

missing=()
while read -r pkg; do
  pkg=${pkg%%#*}
  pkg=$(echo "$pkg" | tr -d '[:space:]')
  [ -n "$pkg" ] || continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < "$top/tools/debian-packages.txt"

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cd "$top"
# MRVT_WERROR=ON in the environment (as CI sets it) makes warnings errors in this build.
werror=()
[ -z "${MRVT_WERROR:-}" ] || werror=("-DMRVT_WERROR=$MRVT_WERROR")
if [ ! -f "build/$preset/build.ninja" ] || [ ${#werror[@]} -gt 0 ]; then
  cmake --preset "$preset" "${werror[@]}" >/dev/null
fi
cmake --build --preset "$preset" -j "$(nproc)"
