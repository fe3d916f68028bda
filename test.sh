#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under one
# virtual display.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/configure.sh"
source "$root/scripts/build-env.sh"
cmake --build "$root/build" ${VELL_JOBS:+-j "$VELL_JOBS"}

display=":$(( 90 + RANDOM % 400 ))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
export DISPLAY="$display"
export VELL_BUILD_DIR="$root/build"

cd "$root/build"
ctest --output-on-failure -j "${VELL_JOBS:-$(nproc)}"
