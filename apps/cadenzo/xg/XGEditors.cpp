#include "apps/cadenzo/xg/XGEditors.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "apps/cadenzo/CadenzoContext.h"
#include "apps/cadenzo/xg/QS300Form.h"
#include "apps/cadenzo/xg/XGADPartForm.h"
#include "apps/cadenzo/xg/XGControls.h"
#include "apps/cadenzo/xg/XGDrumSetupForm.h"
#include "apps/cadenzo/xg/XGEffectForms.h"
#include "apps/cadenzo/xg/XGMixerForm.h"
#include "apps/cadenzo/xg/XGMultiEqForm.h"
#include "apps/cadenzo/xg/XGMultipartForm.h"
#include "apps/cadenzo/xg/XGSystemForm.h"
#include "platform/ProgramFolder.h"

namespace cadenzo {

TXGEditors::TXGEditors(TCadenzoContext& context, QWidget* mainWindow)
    : context_(context), main_(mainWindow) {
    TMidiOutputs& outputs = context.Outputs;
    state_ = std::make_unique<TXGEditorState>(
        *context.Seq, *context.XG,
        [&outputs](int port) {
            return outputs.PortExists(port) ? XGCapabilitiesOf(outputs.Port(port).Settings)
                                            : TXGCapabilities{};
        },
        context.QS300.get());
    state_->VoiceNameOf = [&outputs](int port, int program, int msb, int lsb) {
        return outputs.PortExists(port)
                   ? outputs.Port(port).PatchList().PatchName(program, msb, lsb, false)
                   : std::string();
    };
    // What the editors send is to be heard: the ports are taken as an editor comes up.
    state_->OnEditing = [&context] { context.Live.Sharing.AcquirePorts(true); };
    environment_ = std::make_unique<TXGEditorEnvironment>(TXGEditorEnvironment{
        *state_, &context.Env.Display,
        [&context] {
            QStringList names;
            for (int port = 0; port < context.Seq->PortCount(); ++port)
                names << (context.Outputs.PortExists(port)
                              ? QString::fromStdString(context.Outputs.PortDisplayName(port))
                              : QString("Port %1").arg(port));
            return names;
        },
        ProgramFolder() / "QS300"});
    if (main_) main_->installEventFilter(this);
}

TXGEditors::~TXGEditors() {
    if (main_) main_->removeEventFilter(this);
}

TXGEditorWindow* TXGEditors::Editor(TXGEditorKind kind) const {
    return kind >= 1 && kind <= XGEditorKindCount ? windows_[static_cast<size_t>(kind - 1)].get()
                                                  : nullptr;
}

TXGEditorWindow* TXGEditors::Shown() const {
    return shown_ && shown_->isVisible() ? shown_.data() : nullptr;
}

TXGEditorWindow* TXGEditors::make(TXGEditorKind kind) {
    auto& slot = windows_[static_cast<size_t>(kind - 1)];
    if (slot) return slot.get();
    TXGEditorEnvironment& environment = *environment_;
    switch (kind) {
        case xeSystem:
            slot = std::make_unique<TXGSystemForm>(environment);
            break;
        case xeMultiEq:
            slot = std::make_unique<TXGMultiEqForm>(environment);
            break;
        case xeEffect1:
            slot = std::make_unique<TXGEffect1Form>(environment);
            break;
        case xeEffect2:
            slot = std::make_unique<TXGEffect2Form>(environment);
            break;
        case xeMultipart:
            slot = std::make_unique<TXGMultipartForm>(environment);
            break;
        case xeADPart:
            slot = std::make_unique<TXGADPartForm>(environment);
            break;
        case xeDrumSetup:
            slot = std::make_unique<TXGDrumSetupForm>(environment);
            break;
        case xeMixer:
            slot = std::make_unique<TXGMixerForm>(environment);
            break;
        default: {
            auto voices = std::make_unique<TQS300Form>(environment);
            voices->KeyboardPlaysVoice = [this](int voice) { keyboardPlaysVoice(voice); };
            slot = std::move(voices);
            break;
        }
    }
    TXGEditorWindow* window = slot.get();
    connect(window, &TXGEditorWindow::EditorRequested, this,
            [this](int other) { ShowEditor(static_cast<TXGEditorKind>(other)); });
    connect(window, &TXGEditorWindow::Activated, this,
            [this](int other) { activated(static_cast<TXGEditorKind>(other)); });
    connect(window, &TXGEditorWindow::Closed, this,
            [this](int other) { closed(static_cast<TXGEditorKind>(other)); });
    return window;
}

// The first editor goes beside the main window (on its right as far as the screen allows); a
// later one takes the place of the one shown. Either way the whole window stays on the screen.
void TXGEditors::place(TXGEditorWindow* window) {
    TXGEditorWindow* current = Shown();
    if (window->isVisible() || !main_ || current == window) return;
    const QScreen* screen = main_->screen() ? main_->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    // The window's layout decides its least size only once it is polished.
    window->ensurePolished();
    const QSize size = window->size().expandedTo(window->minimumSizeHint()).boundedTo(area.size());
    window->resize(size);
    const QPoint wanted =
        current ? current->pos() : QPoint(main_->frameGeometry().right() + 1, main_->y());
    const int x =
        std::clamp(wanted.x(), area.left(), std::max(area.left(), area.right() - size.width()));
    const int y =
        std::clamp(wanted.y(), area.top(), std::max(area.top(), area.bottom() - size.height()));
    window->move(x, y);
}

TXGEditorWindow* TXGEditors::ShowEditor(TXGEditorKind kind) {
    if (kind < 1 || kind > XGEditorKindCount) return nullptr;
    TXGEditorWindow* window = make(kind);
    place(window);
    TXGEditorWindow* before = Shown();
    // In front before the old one goes, so that the main window does not come up between.
    state_->ActivateForm(kind);
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    shown_ = window;
    if (before && before != window) {
        leaving_ = before;
        QTimer::singleShot(300, this, [this] {
            if (leaving_ && leaving_ != shown_) leaving_->hide();
            leaving_ = nullptr;
            if (QApplication::activeWindow() == main_) MainActivated();
        });
    }
    return window;
}

// The keyboard track takes the user-voice bank and the voice as its program, its own coming
// back afterwards; the keyboard's set-up is sent each time so that the module follows.
void TXGEditors::keyboardPlaysVoice(int voice) {
    TKeyboardTrack& keyboard = context_.Seq->KeyboardTrack();
    if (voice >= 0) {
        if (!keyboardBefore_)
            keyboardBefore_ =
                std::array<int, 3>{keyboard.BankMsb, keyboard.BankLsb, keyboard.Program};
        keyboard.BankMsb = QS300BankMSB;
        keyboard.BankLsb = QS300BankLSB;
        keyboard.Program = voice;
    } else if (keyboardBefore_) {
        keyboard.BankMsb = (*keyboardBefore_)[0];
        keyboard.BankLsb = (*keyboardBefore_)[1];
        keyboard.Program = (*keyboardBefore_)[2];
        keyboardBefore_.reset();
    } else {
        return;
    }
    context_.Transport->SendKeyboardSetup();
}

void TXGEditors::activated(TXGEditorKind kind) {
    state_->ActivateForm(kind);
    if (leaving_ && leaving_ != shown_) leaving_->hide();
    leaving_ = nullptr;
}

void TXGEditors::closed(TXGEditorKind kind) {
    state_->EditorClosed(kind);
}

void TXGEditors::MainActivated() {
    state_->ActivateForm(xeMain);
}

void TXGEditors::HideAll() {
    for (auto& window : windows_)
        if (window) window->hide();
}

bool TXGEditors::KeyboardPlays(const QObject* receiver, const QEvent* event) const {
    QWidget* active = QApplication::activeWindow();
    if (!state_->KeyboardPlay() || !active || active == main_ ||
        !qobject_cast<TXGEditorWindow*>(active))
        return false;
    // "d" on a control that puts back its default does that rather than play.
    const auto* key =
        event->type() == QEvent::KeyPress ? static_cast<const QKeyEvent*>(event) : nullptr;
    return !(key && key->key() == Qt::Key_D && !(key->modifiers() & ~Qt::KeypadModifier) &&
             receiver && receiver->property(TakesDefaultKey).toBool());
}

bool TXGEditors::eventFilter(QObject* watched, QEvent* event) {
    if (watched == main_ && event->type() == QEvent::WindowActivate)
        // After what is pending: a main window that is in front only while one editor gives
        // way to another writes nothing.
        QTimer::singleShot(0, this, [this] {
            // Between two editors the main window may be in front for a moment only.
            if (QApplication::activeWindow() == main_ && !leaving_) MainActivated();
        });
    return QObject::eventFilter(watched, event);
}

void TXGEditors::FollowPortChooser(QComboBox* chooser, std::function<void(int port)> show) {
    connect(chooser, &QComboBox::activated, this, [this](int port) { state_->SetPort(port); });
    stateChanges_ =
        state_->Subscribe([this, chooser, show = std::move(show)](const TXGStateChange& change) {
            if (change.Port && chooser->currentIndex() != state_->Port()) show(state_->Port());
        });
}

}  // namespace cadenzo
