#!/usr/bin/env bash
# Installs what is missing, builds the programs and opens the demo song in the sequencer, playing
# on the built-in synthesizer. Without a display the command-line companion plays it instead
# (or, without sound output, renders it to build/demo-song.wav).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target cadenzo cadenzo-cli

song=data/demo/demo-song.mid
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/apps/cadenzo/cadenzo --play "$song"
fi

cli=build/apps/cli/cadenzo-cli
echo "== no display: the demo song with cadenzo-cli"
"$cli" tracks "$song"
echo
echo "== playing on the built-in synthesizer (Ctrl+C stops)"
if ! "$cli" play "$song" --no-system-ports --settings build/midioutputs.ini; then
    echo "== no sound output here: rendering the song to build/demo-song.wav instead"
    "$cli" render "$song" build/demo-song.wav
fi
