#!/usr/bin/env bash
# Installs what is missing, builds the standalone app and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/configure.sh"
source "$root/scripts/build-env.sh"
cmake --build "$root/build" --target VellBrisanca_Standalone
exec "$root/build/VellBrisanca_artefacts/Release/Standalone/VELL BRISANCA"
