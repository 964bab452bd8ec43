#pragma once
// What the threads that send playback's messages at their deadlines (the stream clock's timer
// thread, the real-time player's thread) ask of the system as they start: to be woken as close
// to their deadlines as the machine allows.

namespace cadenzo {

// For the calling thread: real-time scheduling at the lowest real-time priority where the
// system grants it (no thread of normal priority delays it then), and the finest timer slack in
// any case. Where real-time scheduling is refused, the thread runs at normal priority and
// stderr says so, once per process.
void AskForPreciseWakeUps();

}  // namespace cadenzo
