#!/usr/bin/env bash
# Installs what is missing, builds the programs and plays the demo song on the built-in
# synthesizer. Without a sound card the song is rendered to build/demo-song.wav instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target cadenzo-cli

song=data/demo/demo-song.mid
cli=build/apps/cli/cadenzo-cli
echo "== $song: tracks (index, name, type, port, channel, events, first note)"
"$cli" tracks "$song"
echo
echo "== playing on the built-in synthesizer (Ctrl+C stops)"
if ! "$cli" play "$song" --no-system-ports --settings build/midioutputs.ini; then
    echo "== no sound output here: rendering the song to build/demo-song.wav instead"
    "$cli" render "$song" build/demo-song.wav
fi
