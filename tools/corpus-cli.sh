#!/usr/bin/env bash
# Runs cadenzo-cli over every MIDI file of the shared corpus: the event list, a save, an edit
# chain of inserting, copying and pasting measures with undo between, the system-exclusive rows
# and an XG edit written back. A file the reader
# refuses must be refused in words (exit status 1); anything else (a crash, a sanitizer
# report) fails the run. Usage: tools/corpus-cli.sh [BUILD]   (default build-asan)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan}
cli=$build/apps/cli/cadenzo-cli
corpus=${CADENZO_CORPUS_DIR:-../shared/corpus}
[ -x "$cli" ] || { echo "corpus-cli.sh: no $cli; build it first" >&2; exit 2; }
[ -d "$corpus" ] || { echo "corpus-cli.sh: no corpus at $corpus; nothing to check"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}

failed=0 files=0 refused=0
run() {  # a status above 1, or a report on stderr, is a failure
  "$@" >/dev/null 2>"$work/err"
  local status=$?
  if [ $status -gt 1 ] || grep -q -E 'Sanitizer|runtime error' "$work/err"; then
    echo "FAILED ($status): ${*:2}" >&2
    head -20 "$work/err" >&2
    failed=$((failed + 1))
    return 2
  fi
  return $status
}
while IFS= read -r -d '' file; do
  files=$((files + 1))
  run "$cli" events "$file" || { [ $? -eq 1 ] && refused=$((refused + 1)); continue; }
  run "$cli" save "$file" "$work/saved.mid" || continue
  # Track 1 where there is one (a format-0 song has the conductor alone).
  tracks=$("$cli" info "$file" 2>/dev/null | sed -n 's/^Tracks: //p')
  last=$(( ${tracks:-1} > 1 ? 1 : 0 ))
  run "$cli" edit "$file" "$work/edited.mid" --insert-measures 1 2 3/4 --copy-measures 0 1 0 $last \
    --paste-measures insert 2 $last --undo --paste-measures merge 0 $last --remove-measures 1 1 \
    --undo --undo --copy-measures 0 1 0 0 --paste-measures replace 0 0 --undo || true
  # The XG memory: listed, edited and written back; the SysEx page's rows.
  run "$cli" sysex "$file" --all || true
  run "$cli" xg "$file" "$work/xg.mid" --no-synthesizer --no-system-ports \
    --set "Multi Part" 1 Volume 90 --set "Effect 1" 1 "Reverb Return" 50 || true
  run "$cli" xg "$work/xg.mid" --no-synthesizer --no-system-ports || true
done < <(find "$corpus" -type f \( -iname '*.mid' -o -iname '*.kar' -o -iname '*.rmi' \) -print0 | sort -z)
echo "corpus-cli.sh: $files files, $refused refused in words, $failed failures"
[ $failed -eq 0 ]
