# Sourced by the build scripts: ccache settings that let a fresh clone in another
# folder hit the cache (JUCE stamps __DATE__/__TIME__ into one module, so time
# macros must not count) and that let sources compiled with a precompiled
# header hit it too.
export CCACHE_BASEDIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_NOHASHDIR=1
export CCACHE_COMPILERCHECK=content
export CCACHE_SLOPPINESS=time_macros,pch_defines,include_file_mtime,include_file_ctime
