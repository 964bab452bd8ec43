#!/usr/bin/env bash
# Installs what is missing, builds the programs and shows the demo song.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target cadenzo-cli

song=data/demo/demo-song.mid
echo "== $song: tracks (index, name, type, port, channel, events, first note)"
build/apps/cli/cadenzo-cli tracks "$song"
echo
echo "== events (track, tick, seconds, position, channel, description, data)"
build/apps/cli/cadenzo-cli events "$song"
