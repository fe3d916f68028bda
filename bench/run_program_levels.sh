#!/usr/bin/env bash
# Runs the program levels bench on every reference sound of the level fit, two
# runs at a time, then the fit itself:
#
#     bench/run_program_levels.sh BUILD_DIR OUT_DIR
#
# The sounds: the made ones of make_level_sounds.py (a chord, noise bursts
# with a DC offset, speech) and every installed freedesktop sound
# (sound-theme-freedesktop). OUT_DIR gets each run's output (heard-NAME.txt at
# VOLUME 0 dB, pre-NAME.txt at -12 dB) and the fit's report, fit.txt, whose
# table goes into processor/FactoryPresets.cpp and which is kept, with a word
# on how it was made, as bench/program_levels_fit.txt.
set -euo pipefail

build=$(realpath "$1")
out=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")
mkdir -p "$out/sounds"

python3 "$here/make_level_sounds.py" "$out/sounds"
sounds=("$out"/sounds/*.wav /usr/share/sounds/freedesktop/stereo/*.oga)

export BENCH="$build/bench/program_levels_bench" OUT="$out"
for sound in "${sounds[@]}"; do
  name=$(basename "${sound%.*}")
  echo "$sound heard-$name 0"
  echo "$sound pre-$name -12"
done | xargs -P 2 -L 1 bash -c '"$BENCH" --sound "$0" --volume "$2" > "$OUT/$1.txt"'

cd "$out"
heard=() pre=()
for sound in "${sounds[@]}"; do
  name=$(basename "${sound%.*}")
  heard+=("heard-$name.txt")
  pre+=("pre-$name.txt")
done
python3 "$here/fit_program_levels.py" "$here/../processor/FactoryPresets.cpp" "${heard[@]}" -- "${pre[@]}" > fit.txt
echo "the fit's report: $out/fit.txt"
