/*
 * Runs File > Render. RenderSong asks for the target name, offering the sound formats' extensions
 * and a name built from the song's path. render then opens a FluidSynth device and feeds it the
 * song's saved bytes through TSongRenderer. Each block goes to the sound file while a modal
 * progress dialog updates and offers Cancel. The file is committed only after a render that was
 * not cancelled, and any std::exception from these steps is shown through prompts.ShowError and
 * returns false.
 */
#include "apps/cadenzo/dialogs/RenderSong.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStringList>
#include <exception>

#include "apps/widgets/Prompts.h"
#include "core/Errors.h"
#include "platform/midi/FluidSynthDevice.h"
#include "seq/MidiSeq.h"
#include "seq/SongRenderer.h"
#include "seq/SoundFile.h"

namespace cadenzo {
namespace {

QStringList soundExtensions() {
    QStringList extensions;
    for (const TSoundFormatInfo& info : SoundFormats())
        extensions << QString::fromLatin1(info.Extension);
    return extensions;
}

// "/songs/tune.mid" with "wav" gives "/songs/tune.wav"; completeBaseName keeps inner dots, so
// "tune.v2.mid" gives "tune.v2.wav". An empty song path offers no name.
QString suggestedName(const QString& songPath, const QString& extension) {
    if (songPath.isEmpty()) return {};
    const QFileInfo song(songPath);
    return song.dir().filePath(song.completeBaseName() + "." + extension);
}

// Throws ECadenzoError (or EMidiReadError) with the reason when the render fails; false when
// the user cancelled.
bool render(QWidget* owner, TMidiSeq& seq, const TRenderRequest& request, const QString& path) {
    const std::string soundFont = request.SoundFont.isEmpty()
                                      ? std::string(TFluidSynthDevice::DefaultSoundFont)
                                      : request.SoundFont.toStdString();
    TFluidSynthDevice synth(soundFont, false, request.SampleRate);
    std::string error;
    if (!synth.Open(error)) throw ECadenzoError(error);
    TSongRenderer renderer(seq.SaveBytes(), synth);
    TRenderOptions options;
    // The renderer's largest frame count is passed to the sound file when it is opened.
    const auto file = OpenSoundFile(path.toStdString(), request.SampleRate,
                                    static_cast<uint64_t>(renderer.MaxFrames(options)));
    // The range 0 to 1000 turns the 0 to 1 progress fraction into tenths of a percent; 0.25 shows
    // as 250.
    QProgressDialog progress("Rendering " + QFileInfo(path).fileName() + "...", "Cancel", 0, 1000,
                             owner);
    progress.setWindowTitle("Render");
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only when the render takes longer than 300 ms.
    progress.setMinimumDuration(300);
    options.Progress = [&](double done) {
        progress.setValue(static_cast<int>(done * 1000));
        // processEvents keeps the dialog painting and Cancel clickable during the blocking render.
        QApplication::processEvents();
    };
    options.Cancelled = [&] { return progress.wasCanceled(); };
    renderer.Render([&](std::span<const float> block) { file->Write(block); }, options);
    // A cancelled render returns before Commit.
    if (progress.wasCanceled()) return false;
    file->Commit();
    return true;
}

}  // namespace

bool RenderSong(QWidget* owner, TPrompts& prompts, TMidiSeq& seq, const TRenderRequest& request) {
    const QStringList extensions = soundExtensions();
    const QString path = prompts.AskSaveFileName(
        "Render", "Sound Files", extensions, suggestedName(request.Suggested, extensions.first()));
    // An empty path means the file prompt was dismissed.
    if (path.isEmpty()) return false;
    try {
        return render(owner, seq, request, path);
    } catch (const std::exception& e) {
        prompts.ShowError("Render", QString::fromStdString(e.what()));
        return false;
    }
}

}  // namespace cadenzo
