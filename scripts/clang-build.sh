#!/usr/bin/env bash
# Builds the instrument's library (the framework and every layer) with Clang,
# in build-clang/, so that Clang-based tools (clangd, clang-tidy) and other
# platforms' compilers see code that compiles. Installs clang when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
if ! command -v clang++ >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends clang
fi
source "$root/scripts/build-env.sh"
if [ ! -f "$root/build-clang/build.ninja" ]; then
  cmake -S "$root" -B "$root/build-clang" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DVELL_BUILD_TESTS=OFF -DVELL_BUILD_BENCH=OFF
fi
cmake --build "$root/build-clang" --target VellBrisanca "$@"
