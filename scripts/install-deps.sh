#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benches need (the
# program levels bench plays the freedesktop sounds and speech made by
# espeak-ng; a dialog test runs openbox on an X display of its own; the sound
# file tests make their files with sox, flac, lame, vorbis-tools, opus-tools
# and ffmpeg; MP3s of MPEG-2 and 2.5, M4A, CAF and Opus are decoded through
# FFmpeg's libraries; the look
# draws a letter its embedded faces lack from the DejaVu faces, the condensed
# ones beside the body face, and lays out right-to-left lines through FriBidi;
# names are written in capitals through ICU),
# only those missing.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config ccache juce-modules-source
          libogg-dev libflac-dev libvorbis-dev libgtest-dev libx11-dev libxtst-dev
          libicu-dev xvfb xauth openbox libgl1-mesa-dri fontconfig libfontconfig-dev libfribidi-dev
          fonts-dejavu-core fonts-dejavu-extra
          lilv-utils liblilv-dev python3-pyo sound-theme-freedesktop espeak-ng
          sox flac lame vorbis-tools opus-tools ffmpeg
          libavformat-dev libavcodec-dev libavutil-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
