#include "seq/SndFileWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <vector>

#include "core/Errors.h"
#include "core/FileIO.h"

namespace cadenzo {
namespace {

constexpr int kChannels = 2;

// The encoder's view of the atomic writer: a file it may seek in and write over (FLAC writes
// its stream description again at the end). Nothing is read back. An error of the writer is
// kept to be thrown after the encoder call returns, never through the C library.
class TVirtualFile {
public:
    explicit TVirtualFile(const std::string& path) : file_(path) {}

    static SF_VIRTUAL_IO Io() {
        SF_VIRTUAL_IO io{};
        io.get_filelen = [](void* self) { return of(self).length_; };
        io.seek = [](sf_count_t offset, int whence, void* self) {
            return of(self).seek(offset, whence);
        };
        io.read = [](void*, sf_count_t, void*) { return sf_count_t{0}; };
        io.write = [](const void* bytes, sf_count_t count, void* self) {
            return of(self).write(static_cast<const uint8_t*>(bytes), count);
        };
        io.tell = [](void* self) { return of(self).position_; };
        return io;
    }

    TAtomicFile& File() { return file_; }
    const TAtomicFile& File() const { return file_; }
    bool Failed() const { return !failure_.empty(); }
    // Throws the writer's error, if there was one.
    void ThrowFailure() const {
        if (!failure_.empty()) throw ECadenzoError(failure_);
    }

private:
    static TVirtualFile& of(void* self) { return *static_cast<TVirtualFile*>(self); }

    sf_count_t seek(sf_count_t offset, int whence) {
        const sf_count_t base = whence == SEEK_CUR ? position_ : whence == SEEK_END ? length_ : 0;
        if (base + offset < 0) return -1;
        position_ = base + offset;
        return position_;
    }

    sf_count_t write(const uint8_t* bytes, sf_count_t count) {
        try {
            // Over what is written, then on at the end; a gap before the end is filled.
            const sf_count_t over = std::clamp<sf_count_t>(length_ - position_, 0, count);
            if (over > 0)
                file_.WriteAt(static_cast<uint64_t>(position_), {bytes, static_cast<size_t>(over)});
            if (position_ > length_)
                file_.Write(std::vector<uint8_t>(static_cast<size_t>(position_ - length_), 0));
            file_.Write({bytes + over, static_cast<size_t>(count - over)});
            position_ += count;
            length_ = std::max(length_, position_);
            return count;
        } catch (const ECadenzoError& e) {
            failure_ = e.what();
            return 0;
        }
    }

    TAtomicFile file_;
    sf_count_t position_ = 0;
    sf_count_t length_ = 0;
    std::string failure_;
};

}  // namespace

struct TSndFileWriter::TState {
    TState(const std::string& path, TSoundFormat format)
        : Path(path), Format(format), File(path), Io(TVirtualFile::Io()) {}

    std::string Path;
    TSoundFormat Format;
    TVirtualFile File;
    SF_VIRTUAL_IO Io;
    SNDFILE* Sound = nullptr;
    std::vector<int16_t> Pcm;    // one block as FLAC takes it
    std::vector<float> Clipped;  // one block as Vorbis takes it

    // Throws the writer's error, else libsndfile's.
    [[noreturn]] void fail(const std::string& doing) {
        File.ThrowFailure();
        throw ECadenzoError("The sound cannot be " + doing + " \"" + Path +
                            "\": " + sf_strerror(Sound));
    }
};

TSndFileWriter::TSndFileWriter(std::string path, TSoundFormat format, int sampleRate)
    : state_(std::make_unique<TState>(path, format)) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = kChannels;
    info.format = format == TSoundFormat::Flac ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16
                                               : SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    state_->Sound = sf_open_virtual(&state_->Io, SFM_WRITE, &info, &state_->File);
    if (state_->Sound == nullptr) state_->fail("written to");
}

TSndFileWriter::~TSndFileWriter() {
    // Without Commit the encoder's last words go to a file that is then thrown away.
    if (state_->Sound != nullptr) sf_close(state_->Sound);
}

void TSndFileWriter::Write(std::span<const float> interleaved) {
    TState& s = *state_;
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / kChannels);
    sf_count_t written = 0;
    if (s.Format == TSoundFormat::Flac) {
        s.Pcm.resize(interleaved.size());
        ToPcm16(interleaved, s.Pcm);
        written = sf_writef_short(s.Sound, s.Pcm.data(), frames);
    } else {
        s.Clipped.resize(interleaved.size());
        std::transform(interleaved.begin(), interleaved.end(), s.Clipped.begin(),
                       [](float v) { return std::clamp(v, -1.0f, 1.0f); });
        written = sf_writef_float(s.Sound, s.Clipped.data(), frames);
    }
    // Vorbis writes its pages without looking at what the writer said.
    if (written != frames || s.File.Failed()) s.fail("written to");
}

void TSndFileWriter::Commit() {
    TState& s = *state_;
    const int closed = sf_close(s.Sound);
    s.Sound = nullptr;
    s.File.ThrowFailure();
    if (closed != 0)
        throw ECadenzoError("The sound cannot be finished in \"" + s.Path +
                            "\": " + sf_error_number(closed));
    s.File.File().Commit();
}

std::string TSndFileWriter::FormName() const {
    return state_->Format == TSoundFormat::Flac ? "FLAC" : "Ogg Vorbis";
}

uint64_t TSndFileWriter::FreeSpace() const {
    return state_->File.File().FreeSpace();
}

}  // namespace cadenzo
