/*
 * Lets the user set the channel, volume, pan, delay and voice of a copy of a track, and makes the
 * copy on OK. The constructor fills the fields from the source track and starts a preview when the
 * transport's real-time player is live or busy. After that, valuesChanged sends every field change
 * to the transport, and done ends the preview before asking the sequence for the copy.
 * previewStarted_ ties each start to exactly one EndCopyPreview, in done or else in the
 * destructor.
 */
#include "apps/cadenzo/dialogs/CopyTrackForm.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "apps/seqwidgets/PatchDlg.h"
#include "core/Errors.h"
#include "core/FileText.h"
#include "play/MidiOutputs.h"
#include "seq/MidiSeq.h"
#include "seq/Transport.h"

namespace cadenzo {

namespace {

constexpr int VolumeSlot = 7;
constexpr int PanSlot = 10;
constexpr int DefaultVolume = 96;
constexpr int DefaultPan = 64;
constexpr int MaxDelayMs = 250;

QSpinBox* valueBox(int low, int high, int value) {
    auto* box = new QSpinBox;
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

}  // namespace

TCopyTrackForm::TCopyTrackForm(TMidiSeq& seq, TMidiOutputs& outputs, TTransport* transport,
                               int source, QWidget* parent)
    : QDialog(parent), seq_(seq), outputs_(outputs), transport_(transport), source_(source) {
    setWindowTitle("Copy Track");
    const TTrack& track = seq_.Track(source_);
    // A negative port on the track is taken as port 0, both for the free channel and for voice
    // names.
    port_ = std::max(track.Port, 0);
    patch_ = seq_.GetPatch(track);
    const int volume = seq_.GetSetupValue(track, VolumeSlot);
    const int pan = seq_.GetSetupValue(track, PanSlot);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(
        QString("Copy of %1").arg(QString::fromStdString(seq_.TrackDisplayName(source_))));
    layout->addWidget(title);
    auto* form = new QFormLayout;
    // Shown 1..16 as everywhere in the program; kept 0..15.
    channel_ = valueBox(1, 16, seq_.FreeChannel(port_) + 1);
    channel_->setObjectName("copyChannel");
    // A negative setup value falls back to 96 for volume and 64 for pan.
    volume_ = valueBox(0, 127, volume >= 0 ? volume : DefaultVolume);
    volume_->setObjectName("copyVolume");
    pan_ = valueBox(0, 127, pan >= 0 ? pan : DefaultPan);
    pan_->setObjectName("copyPan");
    form->addRow("Channel", channel_);
    form->addRow("Volume", volume_);
    form->addRow("Pan", pan_);
    delayLabel_ = new QLabel;
    delay_ = new QSlider(Qt::Horizontal);
    delay_->setObjectName("copyDelay");
    delay_->setRange(0, MaxDelayMs);
    delay_->setPageStep(10);
    delay_->setMinimumWidth(200);
    form->addRow(delayLabel_, delay_);
    layout->addLayout(form);

    auto* patchRow = new QHBoxLayout;
    patchButton_ = new QPushButton("Voice/Patch/Preset...");
    patchButton_->setObjectName("copyPatch");
    patchLabel_ = new QLabel;
    patchLabel_->setObjectName("copyPatchName");
    patchRow->addWidget(patchButton_);
    patchRow->addWidget(patchLabel_, 1);
    layout->addLayout(patchRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Cancel, or a chooser with no result, gives nothing, so ChoosePatch keeps the current patch.
    AskPatch = [this](int port, int channel, uint32_t current) -> std::optional<uint32_t> {
        TPatchDlg chooser(outputs_, this);
        chooser.ForPort(port, channel, TPatchDlg::TPatch::FromPacked(current));
        if (chooser.exec() != QDialog::Accepted || !chooser.Result()) return std::nullopt;
        return chooser.Result()->Packed();
    };
    connect(patchButton_, &QPushButton::clicked, this, [this] { ChoosePatch(); });
    for (QSpinBox* box : {channel_, volume_, pan_})
        connect(box, &QSpinBox::valueChanged, this, [this] { valuesChanged(); });
    connect(delay_, &QSlider::valueChanged, this, [this] {
        showDelay();
        valuesChanged();
    });
    showDelay();
    showPatch();

    // The preview only joins a real-time player that is already running.
    if (transport_ && (transport_->PlayState() == psLive || !transport_->RealPlayer().IsIdle())) {
        // The delay is 0 ticks at the start because the slider starts at 0.
        TTransport::TCopySettings settings{Channel(), Volume(), Pan(), patch_, 0};
        transport_->StartCopyPreview(source_, settings);
        // StartCopyPreview may not start one, so the flag follows what the transport reports
        // rather than the request.
        previewStarted_ = transport_->CopyPreviewing();
    }
}

TCopyTrackForm::~TCopyTrackForm() {
    if (previewStarted_) transport_->EndCopyPreview();
}

int TCopyTrackForm::Channel() const {
    return channel_->value() - 1;
}
int TCopyTrackForm::Volume() const {
    return volume_->value();
}
int TCopyTrackForm::Pan() const {
    return pan_->value();
}
int TCopyTrackForm::DelayMs() const {
    return delay_->value();
}

bool TCopyTrackForm::Previewing() const {
    // The transport's own state is checked too, so a preview the transport no longer runs counts
    // as none.
    return previewStarted_ && transport_->CopyPreviewing();
}

void TCopyTrackForm::SetPatch(uint32_t patch) {
    patch_ = patch;
    showPatch();
    // The new patch also goes to a running preview at once.
    valuesChanged();
}

void TCopyTrackForm::ChoosePatch() {
    if (const std::optional<uint32_t> chosen = AskPatch(port_, Channel(), patch_))
        SetPatch(*chosen);
}

void TCopyTrackForm::showDelay() {
    delayLabel_->setText(QString("Delay (%1 ms)").arg(delay_->value()));
}

void TCopyTrackForm::showPatch() {
    // Example: patch 0x03010500 gives program 5, bank MSB 1 and LSB 3, shown as "Program 6" when
    // the port has no name for it.
    const int program = static_cast<int>((patch_ >> 8) & 0xFF);
    if (program == 255) {
        patchLabel_->setText("(as the track's events set it)");
        return;
    }
    const int msb = static_cast<int>((patch_ >> 16) & 0xFF);
    const int lsb = static_cast<int>((patch_ >> 24) & 0xFF);
    // A port beyond the outputs, or an empty name, shows the 1-based program number instead.
    const std::string name = port_ < outputs_.PortCount()
                                 ? outputs_.Port(port_).PatchName(program, msb, lsb, Channel())
                                 : std::string();
    patchLabel_->setText(name.empty() ? QString("Program %1").arg(program + 1)
                                      : QString::fromStdString(OneLineText(FileTextToUtf8(name))));
}

void TCopyTrackForm::valuesChanged() {
    if (!Previewing()) return;
    // The preview is shifted by the delay at the tempo where it plays now.
    int32_t ticks = 0;
    if (DelayMs() > 0) {
        // Example: at 0.96 ticks per ms, a 100 ms delay becomes lround(96.0) = 96 ticks. Any delay
        // above zero gives at least 1 tick, so 1 ms at 0.3 ticks per ms still shifts the preview.
        const double perMs = seq_.TempoTrack().TicksPerMsAt(transport_->LivePosition());
        ticks = std::max<int32_t>(1, static_cast<int32_t>(std::lround(DelayMs() * perMs)));
    }
    transport_->ChangeCopyPreview({Channel(), Volume(), Pan(), patch_, ticks});
}

void TCopyTrackForm::done(int result) {
    // The preview ends first on every close, Cancel included, so the copy is made with no preview
    // running.
    if (previewStarted_) {
        transport_->EndCopyPreview();
        previewStarted_ = false;
    }
    // The check of copyIndex_ keeps a second accept from making a second copy; CopyIndex stays -1
    // when CopyTrack returns null.
    if (result == QDialog::Accepted && copyIndex_ < 0) {
        try {
            const TTrack* copy =
                seq_.CopyTrack(source_, Channel(), DelayMs(), true, patch_, Pan(), Volume());
            copyIndex_ = copy ? seq_.IndexOfTrack(copy) : -1;
        } catch (const ECadenzoError& e) {
            refusal_ = QString::fromStdString(e.what());
        }
    }
    QDialog::done(result);
}

}  // namespace cadenzo
