#!/usr/bin/env bash
# Reads every recording the recording-road test left (DIR/manifest.txt: name, frames, rate)
# with an outside WAV reader: it must open each file and see the same rate and frame count.
set -euo pipefail
dir="$1"
manifest="$dir/manifest.txt"
[ -s "$manifest" ] || { echo "no recordings listed in $manifest (did e2e_recording_tests run?)" >&2; exit 1; }
command -v soxi >/dev/null || { echo "soxi is missing (scripts/setup installs sox)" >&2; exit 1; }
failed=0
while IFS=$'\t' read -r name frames rate; do
  file="$dir/$name"
  got_frames="$(soxi -s "$file")" || { echo "$name: soxi cannot read it" >&2; failed=1; continue; }
  got_rate="$(soxi -r "$file")"
  got_channels="$(soxi -c "$file")"
  if [ "$got_frames" != "$frames" ] || [ "$got_rate" != "$rate" ] || [ "$got_channels" != 1 ]; then
    echo "$name: soxi reads $got_frames frames at $got_rate Hz, $got_channels channel(s);" \
         "expected $frames frames at $rate Hz, 1 channel" >&2
    failed=1
  fi
  # Decoding the whole file must work too.
  sox "$file" -n stat 2>/dev/null || sox "$file" -n 2>/dev/null || { echo "$name: sox cannot decode it" >&2; failed=1; }
  echo "$name: $got_frames frames at $got_rate Hz"
done <"$manifest"
exit "$failed"
