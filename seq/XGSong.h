#pragma once
// The XG set-up a song carries for a port: the XG parameter changes among the port's initial
// system exclusive (at or before the port's first note). Loading reads them into the XG memory
// in the order a module receives them; writing replaces those the memory holds by the memory's
// messages, as one undo step, keeping them initial: the set-up is never pushed past the first
// note, so what was initial stays initial.

#include <cstdint>
#include <vector>

namespace cadenzo {

class TMidiSeq;
class TQS300Edit;
class TSysExEvent;
class TXGMemory;
struct TXGReadReport;

// The port's initial system exclusive in the order a module receives it: by tick, the resets
// first, then track by track in each track's order.
std::vector<const TSysExEvent*> InitialSysExMessages(TMidiSeq& seq, int port);
// The memory of the memory's port from the song (its parameter changes and bulk dumps); nothing
// is sent. Says which bulk dumps were skipped.
TXGReadReport LoadXGFromSong(TMidiSeq& seq, TXGMemory& memory);
// Replaces the port's initial XG parameter changes that the memory holds by the memory's
// messages (those of values that differ from their defaults), after the port's resets; part of
// the open edit, else the undo step "XG Changes". Messages the memory does not hold (other
// instances than the port declares, resets, display messages, bulk dumps) stay.
void WriteXGToSong(TMidiSeq& seq, TXGMemory& memory);
// When the memory changed: one undo step "XG Changes" that writes it back, makes sure the
// port's device reset is XG System On and spaces the port's initial messages. A memory changed
// and changed back writes nothing. Returns whether the song changed.
bool FlushXG(TMidiSeq& seq, TXGMemory& memory);

// "Send XG Set-up": XG System On, then the messages of every value of the memory that differs
// from its default in write-back order: the set-up as the song sends it at its start.
std::vector<std::vector<uint8_t>> XGSetupMessages(const TXGMemory& memory);

// The port's QS300 user voices from the song into the voice store (emptied first): each
// initial voice dump in its voice number's slot, the last one sent for a number counting.
void LoadQS300FromSong(TMidiSeq& seq, int port, TQS300Edit& voices);
// When the voices changed: one undo step "QS300 Changes" that gives the song the store's
// voices: a voice the song lacks is added after the port's resets, one whose slot is empty is
// taken out, one whose bytes differ takes the store's (checksum right); then the port's
// initial messages are spaced. Returns whether the song changed.
bool FlushQS300(TMidiSeq& seq, int port, TQS300Edit& voices);

}  // namespace cadenzo
