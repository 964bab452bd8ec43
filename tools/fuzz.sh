#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ (clang, AddressSanitizer, UBSan) and runs them.
# Usage:
#   tools/fuzz.sh SECONDS [TARGET]  fuzz TARGET for SECONDS over build-fuzz/corpus-TARGET;
#                                   crashes go to build-fuzz/crashes/. Targets:
#                                   midi_file_fuzzer (the default): whole files read, described,
#                                     written and read back; inputs up to 64 KiB, started from
#                                     the shared corpus
#                                   midi_reader_fuzzer: the file reader alone (in full and
#                                     recovering) on inputs up to 4 KiB, for many more inputs
#                                     a second
#                                   kit_fuzzer: kit files, started from the default kits
#                                   keymap_fuzzer: key-map files, started from the shipped map
#                                   ins_import_fuzzer: instrument-definition (.ins) files, every
#                                     section imported; started from tests/fuzz/ins-inputs
#                                   sequence_operations_fuzzer: chains of edits on the corpus
#                                     songs, undone and redone, saved and loaded again; inputs
#                                     up to 128 bytes
#                                   xg_memory_fuzzer: the corpus songs' XG set-ups, with
#                                     parameter changes of the input's own, read into the XG
#                                     memory, edited and written back; inputs up to 128 bytes
#                                   patch_column_fuzzer: patch files and track-grid column
#                                     sets, started from the shipped patch lists and the
#                                     default column set
#                                   bank_fuzzer: sound banks: the RIFF reader, the SoundFont
#                                     model, the DLS scan and the import with its General MIDI
#                                     folders; started from the banks of the shared corpus
#                                   qs300_voice_fuzzer: QS300 voice files loaded into the voice
#                                     store, copied, saved to a library and read back; started
#                                     from tests/fuzz/qs300-inputs and the corpus's .syx files
#   tools/fuzz.sh --regression      run every target once over every file of the shared corpus,
#                                   the default kits, tests/fuzz/ins-inputs,
#                                   tests/fuzz/bank-inputs, tests/fuzz/qs300-inputs and
#                                   tests/fuzz/regressions (inputs that once failed); fails on any
#                                   crash, leak or sanitizer report
# The shared corpus is ../shared/corpus beside the project (CADENZO_CORPUS_DIR overrides it).
# How many inputs each target runs in an hour of one core, and how that is measured:
# bench/README.md, "The fuzz targets' runs an hour".
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(midi_file_fuzzer midi_reader_fuzzer kit_fuzzer keymap_fuzzer ins_import_fuzzer
         xg_memory_fuzzer patch_column_fuzzer bank_fuzzer sequence_operations_fuzzer
         qs300_voice_fuzzer)

usage() {
  echo "usage: $0 SECONDS [$(echo "${targets[@]}" | tr ' ' '|')] | --regression" >&2
  exit 2
}

[ $# -ge 1 ] && [ $# -le 2 ] || usage
mode=$1
target=${2:-midi_file_fuzzer}
if [ "$mode" != "--regression" ] && ! [[ "$mode" =~ ^[0-9]+$ && "$mode" -gt 0 ]]; then
  usage
fi
[[ " ${targets[*]} " == *" $target "* ]] || usage

build=build-fuzz
corpus_dir=${CADENZO_CORPUS_DIR:-../shared/corpus}
start_folders=(valid malformed xg_gs)
fuzzer=$build/tests/fuzz/$target

if [ "$mode" = "--regression" ] && [ ! -d "$corpus_dir" ]; then
  echo "fuzz.sh: no shared corpus at $corpus_dir; nothing to check"
  exit 0
fi

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCADENZO_FUZZ=ON -DCADENZO_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" cadenzo-cli -- -j1

# The default kits, written by the program itself, are starting inputs of the kit reader.
kit_inputs=$build/kit-inputs
mkdir -p "$kit_inputs"
for kind in notes drums controls; do
  "$build/apps/cli/cadenzo-cli" kit --default "$kind" "$kit_inputs/default-$kind.kit"
done
"$build/apps/cli/cadenzo-cli" keymap --default "$kit_inputs/default.kbm"
"$build/apps/cli/cadenzo-cli" columns --default "$kit_inputs/default-columns.tcs"
cp data/patches/*.pmp "$kit_inputs"/

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

starts=()
for folder in "${start_folders[@]}"; do
  if [ -d "$corpus_dir/$folder" ]; then starts+=("$corpus_dir/$folder"); fi
done

if [ "$mode" = "--regression" ]; then
  # Every file of the corpus, system-exclusive dumps and sound banks included: whatever the
  # bytes, the readers must fail in words or succeed.
  files=()
  mapfile -d '' files < <(find "$corpus_dir" "$kit_inputs" tests/fuzz/ins-inputs \
    tests/fuzz/bank-inputs tests/fuzz/qs300-inputs tests/fuzz/regressions -type f -print0 |
    sort -z)
  # Given files rather than folders, libFuzzer runs each once and stops at the first failure
  # with a non-zero exit status.
  for each in "${targets[@]}"; do
    echo "fuzz.sh: running $each over ${#files[@]} files"
    "$build/tests/fuzz/$each" -rss_limit_mb=2048 -timeout=60 "${files[@]}" 2>"$build/$each.log" ||
      { cat "$build/$each.log" >&2; exit 1; }
  done
  echo "fuzz.sh: all ${#files[@]} files passed"
  exit 0
fi

work=$build/corpus-$target
crashes=$build/crashes
mkdir -p "$work" "$crashes"
# The operations and XG-memory targets read their input as edits, not as a file: they start from
# the inputs that once failed alone (they load the corpus songs themselves).
[ "$target" = sequence_operations_fuzzer ] || [ "$target" = xg_memory_fuzzer ] && starts=()
[ "$target" = kit_fuzzer ] || [ "$target" = keymap_fuzzer ] && starts+=("$kit_inputs")
[ "$target" = ins_import_fuzzer ] && starts=(tests/fuzz/ins-inputs)
[ "$target" = patch_column_fuzzer ] && starts=("$kit_inputs")
[ "$target" = bank_fuzzer ] && starts=("$corpus_dir/banks" tests/fuzz/bank-inputs)
[ "$target" = qs300_voice_fuzzer ] && starts=(tests/fuzz/qs300-inputs) &&
  [ -d "$corpus_dir/syx" ] && starts+=("$corpus_dir/syx")
starts+=(tests/fuzz/regressions)
for start in "${starts[@]}"; do
  cp -n "$start"/* "$work"/ 2>/dev/null || true
done
chmod -R u+w "$work"
[ -d "$corpus_dir" ] || echo "fuzz.sh: no shared corpus at $corpus_dir; fuzzing from $work alone"

echo "fuzz.sh: fuzzing $target for $mode seconds; corpus $work, crashes in $crashes/"
# Inputs are cut to 64 KiB: the large starting files keep their header and first tracks, and the
# fuzzer runs many times faster than on whole symphonies. The reader alone gets 4 KiB (the
# header, a few chunks and every kind of event fit), a chain of edits 128 bytes (eight edits and
# their arguments).
case "$target" in
  midi_reader_fuzzer) max_len=4096 ;;
  sequence_operations_fuzzer | xg_memory_fuzzer) max_len=128 ;;
  # The corpus's DLS collection whole; the larger SoundFont's presets lie past its samples and
  # are met through the small banks of tests/fuzz/bank-inputs.
  bank_fuzzer) max_len=98304 ;;
  qs300_voice_fuzzer) max_len=1024 ;;
  *) max_len=65536 ;;
esac
# The targets that run the whole sequence per input keep libFuzzer's entropic scheduling off: its
# bookkeeping of every feature an input reaches took as long as the input itself.
entropic=1
case "$target" in
  sequence_operations_fuzzer | xg_memory_fuzzer) entropic=0 ;;
esac
exec "$fuzzer" "$work" \
  -max_total_time="$mode" \
  -rss_limit_mb=2048 \
  -max_len="$max_len" \
  -entropic="$entropic" \
  -timeout=25 \
  -print_final_stats=1 \
  -artifact_prefix="$crashes/"
