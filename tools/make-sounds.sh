#!/usr/bin/env bash
# Makes the game's sound effects with sox, from nothing but synthesis, into assets/Sounds/:
#   Click.ogg            soft click of a button
#   Correct.ogg          bright rising chime for a right answer
#   IncorrectAnswer.ogg  low buzz for a wrong answer
#   FinalScore.ogg       short fanfare on the final score
# The results are committed; run this again only to change a sound. Needs sox and libsox-fmt-all.
set -euo pipefail
cd "$(dirname "$0")/.."

out=assets/Sounds
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

rate=44100
synth() { sox -q -n -r "$rate" -c 1 -b 16 "$@"; }

# note FILE FREQ LENGTH DELAY WAVE: one tone that starts after DELAY seconds and dies away.
note() {
  local file=$1 freq=$2 length=$3 delay=$4 wave=$5
  local tail
  tail=$(awk -v l="$length" 'BEGIN { printf "%.3f", l * 0.9 }')
  synth "$file" synth "$length" "$wave" "$freq" fade q 0.005 "$length" "$tail" pad "$delay" 0
}

# finish OUT INPUTS...: mix, smooth, level to -3 dBFS and encode as Ogg Vorbis.
finish() {
  local target=$1; shift
  if [ $# -gt 1 ]; then
    sox -q -m "$@" "$work/mix.wav"
  else
    cp "$1" "$work/mix.wav"
  fi
  sox -q "$work/mix.wav" -C 3 "$target" gain -n -3
}

# Click: a short, rounded tick; a low-passed blip rather than a sharp transient.
synth "$work/click.wav" synth 0.035 sine 1100 fade q 0.002 0.035 0.03 lowpass 3000
synth "$work/click2.wav" synth 0.02 sine 2200 fade q 0.001 0.02 0.018 gain -10
finish "$out/Click.ogg" "$work/click.wav" "$work/click2.wav"

# Correct: C6, E6, G6 and C7 struck one after another, each ringing on like a bell.
note "$work/c1.wav" 1046.50 0.50 0.00 sine
note "$work/c2.wav" 1318.51 0.50 0.07 sine
note "$work/c3.wav" 1567.98 0.55 0.14 sine
note "$work/c4.wav" 2093.00 0.60 0.21 sine
synth "$work/shine.wav" synth 0.6 sine 4186 fade q 0.005 0.6 0.55 gain -18 pad 0.21 0
finish "$out/Correct.ogg" "$work/c1.wav" "$work/c2.wav" "$work/c3.wav" "$work/c4.wav" "$work/shine.wav"

# IncorrectAnswer: two detuned low square waves, filtered so the buzz is dull, not harsh.
synth "$work/b1.wav" synth 0.45 square 110 fade q 0.01 0.45 0.12 lowpass 900
synth "$work/b2.wav" synth 0.45 square 104 fade q 0.01 0.45 0.12 lowpass 900
finish "$out/IncorrectAnswer.ogg" "$work/b1.wav" "$work/b2.wav"

# FinalScore: G4 C5 E5 then a held G5 chord, brass-like from low-passed sawtooth waves.
brass() {
  local file=$1 freq=$2 length=$3 delay=$4
  local tail
  tail=$(awk -v l="$length" 'BEGIN { printf "%.3f", l * 0.6 }')
  synth "$file" synth "$length" sawtooth "$freq" lowpass 2500 fade t 0.02 "$length" "$tail" pad "$delay" 0
}
brass "$work/f1.wav" 392.00 0.16 0.00
brass "$work/f2.wav" 523.25 0.16 0.17
brass "$work/f3.wav" 659.25 0.16 0.34
brass "$work/f4.wav" 783.99 0.80 0.51
brass "$work/f5.wav" 523.25 0.80 0.51
brass "$work/f6.wav" 659.25 0.80 0.51
finish "$out/FinalScore.ogg" "$work/f1.wav" "$work/f2.wav" "$work/f3.wav" "$work/f4.wav" "$work/f5.wav" "$work/f6.wav"

ls -l "$out"
