// The same-run yardstick in JavaScript: the npm package midi-file parsing the bytes of one
// Standard MIDI File, again and again. Run by compare-readers.sh, not by CI.
//
//   node midi-file-read.js MODULE_DIR FILE ROUNDS
//
// Prints one line per round: the CPU milliseconds of one parse (the median of the parses of
// that round) and the number of events parsed.

'use strict';
const fs = require('fs');
const path = require('path');

const [moduleDir, file, roundsText] = process.argv.slice(2);
const { parseMidi } = require(path.join(moduleDir, 'node_modules', 'midi-file'));
const bytes = fs.readFileSync(file);
const rounds = Math.max(1, parseInt(roundsText, 10) || 1);

function cpuMs() {
  const usage = process.cpuUsage();
  return (usage.user + usage.system) / 1000;
}

// The first parses run before the compiler has optimised the parser: leave them out. The
// events are counted once here; the timed parses keep nothing, so that no result lives on into
// the next parse's garbage collection.
let events = 0;
for (let i = 0; i < 50; ++i) events = parseMidi(bytes).tracks.reduce((n, t) => n + t.length, 0);

for (let round = 0; round < rounds; ++round) {
  const times = [];
  while (times.length < 41) {
    const start = cpuMs();
    parseMidi(bytes);
    times.push(cpuMs() - start);
  }
  times.sort((a, b) => a - b);
  console.log(`${times[Math.floor(times.length / 2)].toFixed(4)} ${events}`);
}
