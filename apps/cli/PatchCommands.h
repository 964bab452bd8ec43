#pragma once
// cadenzo-cli patches and columns: patch-list files (the voice names of an instrument) and the
// track grid's column-set files; and the patch-name column of cadenzo-cli tracks.

#include <string>
#include <vector>

#include "apps/cli/CliCommands.h"

namespace cadenzo {

class TMidiSeq;
class TPatchList;
class TTrack;

std::vector<TCliCommand> PatchCommands();

// Reads a patch file for a command; ECadenzoError naming the file when it cannot be read, and
// when the file does not exist (the sequencer would fall back to "vpp.dfl"; a command names
// the file it wants).
TPatchList LoadPatchListArgument(const std::string& path);

// The track's patch (bank select and program of its controller setup) by the list's name, on
// the drum channels of a port without settings (channel 10).
std::string TrackPatchName(const TMidiSeq& seq, const TTrack& track, const TPatchList& list);

}  // namespace cadenzo
