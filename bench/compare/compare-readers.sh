#!/usr/bin/env bash
# Our file reader against two others on the same bytes in the same run: Allegro (Debian's
# libportsmf-dev, C++) and, where node is installed, the npm package midi-file (JavaScript).
# Not part of CI. See bench/README.md.
#
#   bench/compare/compare-readers.sh [BUILD_DIR] [ROUNDS]
#
# BUILD_DIR (default build-bench) is a Release build at -O2 as bench/README.md sets it up; its
# midi_file_bench is built if needed. Each round times, one after the other, our reader
# (BM_ReadCorpus of midi_file_bench: CPU time of one read), Allegro (CPU time of one parse, the
# median of a round) and midi-file (CPU time of the node process for one parse, the median of
# 41); the ratios are theirs over ours, per round and as the median of the rounds. The files:
# the largest of <corpus>/valid and a generated orchestral song of about 400 KB with explicit
# note-offs at 1024 ticks per quarter in 12 tracks (make-orchestral-file.py).
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build-bench}
rounds=${2:-3}
corpus_dir=${CADENZO_CORPUS_DIR:-../shared/corpus}
here=bench/compare
work=$build/compare
mkdir -p "$work"

[ -f "$build/build.ninja" ] || {
  echo "compare-readers.sh: no build in $build; configure it as bench/README.md says" >&2
  exit 2
}
ninja -C "$build" midi_file_bench >/dev/null

if ! pkg-config --exists portSMF; then
  echo "compare-readers.sh: libportsmf-dev is missing (apt-get install libportsmf-dev)" >&2
  exit 2
fi
g++ -O2 -std=c++20 -w -o "$work/portsmf_read" "$here/PortSmfRead.cpp" \
  $(pkg-config --cflags --libs portSMF)

# midi-file from the npm registry into the build folder; without node or the package the
# JavaScript column is left out.
node_dir=""
if command -v node >/dev/null && command -v npm >/dev/null; then
  if [ -d "$work/npm/node_modules/midi-file" ] ||
    npm install --prefix "$work/npm" --no-audit --no-fund --silent midi-file@1.2.4 >/dev/null 2>&1; then
    node_dir=$work/npm
  else
    echo "note: the npm package midi-file could not be installed; leaving it out" >&2
  fi
else
  echo "note: node is not installed; leaving midi-file out" >&2
fi

# Each file gets a corpus folder of its own, so that BM_ReadCorpus reads exactly it.
largest=$(ls -S "$corpus_dir"/valid/*.mid "$corpus_dir"/valid/*.kar 2>/dev/null | head -1 || true)
[ -n "$largest" ] || { echo "compare-readers.sh: no MIDI file in $corpus_dir/valid" >&2; exit 2; }
mkdir -p "$work/largest/valid" "$work/orchestral/valid"
rm -f "$work"/largest/valid/* "$work"/orchestral/valid/*
cp "$largest" "$work/largest/valid/"
python3 "$here/make-orchestral-file.py" "$work/orchestral/valid/orchestral-1024.mid"

ours() {  # corpus folder -> CPU milliseconds of one read
  CADENZO_CORPUS_DIR=$1 "$build/bench/midi_file_bench" --benchmark_filter='^BM_ReadCorpus$' \
    --benchmark_min_time=0.5 --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys
b=json.load(sys.stdin)["benchmarks"][0]
scale={"ns":1e-6,"us":1e-3,"ms":1.0,"s":1e3}[b["time_unit"]]
print("%.4f %d" % (b["cpu_time"]*scale, b["events"]))'
}

median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

for set in largest orchestral; do
  file=$(ls "$work/$set/valid"/*)
  echo "== $(basename "$file") ($(stat -c %s "$file") bytes)"
  printf '%-6s %12s %14s %14s %8s %14s %8s\n' round "ours ms" "ours events/s" "Allegro ms" ratio \
    "midi-file ms" ratio
  : >"$work/ratios"
  for round in $(seq 1 "$rounds"); do
    read -r our_ms our_events < <(ours "$work/$set")
    read -r alg_ms _ < <("$work/portsmf_read" "$file" 1)
    js_ms=-
    js_ratio=-
    if [ -n "$node_dir" ]; then
      read -r js_ms _ < <(node "$here/midi-file-read.js" "$(realpath "$node_dir")" "$file" 1)
      js_ratio=$(awk -v a="$js_ms" -v b="$our_ms" 'BEGIN {printf "%.2f", a / b}')
    fi
    alg_ratio=$(awk -v a="$alg_ms" -v b="$our_ms" 'BEGIN {printf "%.2f", a / b}')
    rate=$(awk -v n="$our_events" -v t="$our_ms" 'BEGIN {printf "%.1fM", n / t / 1000}')
    printf '%-6s %12s %14s %14s %8s %14s %8s\n' "$round" "$our_ms" "$rate" "$alg_ms" \
      "$alg_ratio" "$js_ms" "$js_ratio"
    echo "$alg_ratio $js_ratio" >>"$work/ratios"
  done
  printf 'median ratio: Allegro %sx' "$(cut -d' ' -f1 "$work/ratios" | median)"
  [ -n "$node_dir" ] && printf ', midi-file %sx' "$(cut -d' ' -f2 "$work/ratios" | median)"
  echo
done
