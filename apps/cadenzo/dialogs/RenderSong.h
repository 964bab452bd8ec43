#pragma once
// File > Render: the song as it stands (saved or not) played through the built-in synthesizer
// into a sound file, in the format the chosen name's extension asks for (WAV, FLAC or Ogg
// Vorbis), with a progress dialog whose Cancel leaves the target as it was. Every failure is
// said in words through the prompts.

#include <QString>

class QWidget;

namespace cadenzo {

class TMidiSeq;
class TPrompts;

struct TRenderRequest {
    QString SoundFont;  // empty: the distribution's General MIDI SoundFont
    QString Suggested;  // the name offered, its extension replaced by the first format's
    int SampleRate = 44100;
};

// Asks where to write, then renders. True when a file was written.
bool RenderSong(QWidget* owner, TPrompts& prompts, TMidiSeq& seq, const TRenderRequest& request);

}  // namespace cadenzo
