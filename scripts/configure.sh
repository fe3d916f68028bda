#!/usr/bin/env bash
# Configures the build folder (once) with ccache set up to hit across clones.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_COMPILERCHECK=content
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
