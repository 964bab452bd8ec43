/*
 * Ties a document window to a session-manager client. Join builds the adapter and gives the client
 * callbacks that queue each open, save and show request onto the adapter's thread. It also hooks
 * the window's modified signal and its close events. open picks the document file from the
 * session's path prefix and remembers it for later saves. Each open or save request ends with a
 * Reply or a Fail on the client.
 */
#include "apps/widgets/SessionAdapter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>

#include "apps/widgets/DocumentWindow.h"

namespace cadenzo {

TSessionAdapter::TSessionAdapter(TDocumentWindow& window) : window_(window) {}

TSessionAdapter::~TSessionAdapter() = default;

std::unique_ptr<TSessionAdapter> TSessionAdapter::Join(TDocumentWindow& window,
                                                       const QString& programName,
                                                       const QString& url) {
    // No url means no session, so no adapter.
    if (url.isEmpty()) return nullptr;
    std::unique_ptr<TSessionAdapter> adapter(new TSessionAdapter(window));
    // The callbacks queue their work with self as the context, so it runs on self's thread, not
    // the caller's.
    TSessionAdapter* self = adapter.get();
    TSessionRequests requests;
    requests.Open = [self](const TSessionOpen& request) {
        QMetaObject::invokeMethod(
            self, [self, request] { self->open(request); }, Qt::QueuedConnection);
    };
    requests.Save = [self] {
        QMetaObject::invokeMethod(
            self, [self] { self->save(); }, Qt::QueuedConnection);
    };
    requests.ShowWindow = [self](bool shown) {
        QMetaObject::invokeMethod(
            self, [self, shown] { self->showWindow(shown); }, Qt::QueuedConnection);
    };
    // Program name, capabilities and the executable's file name.
    const TSessionIdentity identity{
        programName.toStdString(), Capabilities,
        QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString()};
    adapter->client_ = ConnectToSessionManager(url.toStdString(), identity, std::move(requests));
    // When the connection fails, the adapter is dropped and null is returned.
    if (!adapter->client_) return nullptr;
    // The session's dirty flag follows the window's modified state.
    connect(&window, &TDocumentWindow::ModifiedChanged, self,
            [self](bool modified) { self->client_->SetDirty(modified); });
    // Routes the window's close events through eventFilter.
    window.installEventFilter(self);
    return adapter;
}

QString TSessionAdapter::existingDocument(const QString& prefix) const {
    // Extensions are tried in the document type's order, and the first regular file wins: prefix
    // /s/song with extensions mid and kar gives /s/song.mid if that file exists.
    for (const QString& extension : window_.DocumentType().Extensions) {
        const QString path = prefix + "." + extension;
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

void TSessionAdapter::open(const TSessionOpen& request) {
    const QString prefix = QString::fromStdString(request.Path);
    const QString existing = existingDocument(prefix);
    if (!existing.isEmpty()) {
        documentPath_ = existing;
        if (window_.OpenFile(documentPath_))
            client_->Reply(TSessionManagerClient::OpenRequest, "Opened");
        else
            client_->Fail(TSessionManagerClient::OpenRequest, seBadProject,
                          "The document could not be read");
    } else {
        // No file exists yet, so the folder is made and the current document is saved under the
        // prefix plus SaveExtension; that path is then used for later saves.
        documentPath_ = prefix + "." + window_.SaveExtension();
        QDir().mkpath(QFileInfo(documentPath_).absolutePath());
        if (window_.SaveToFile(documentPath_))
            client_->Reply(TSessionManagerClient::OpenRequest, "Created");
        else
            client_->Fail(TSessionManagerClient::OpenRequest, seCreateFailed,
                          "The document could not be created");
    }
    // Reported after success or failure alike.
    client_->SetDirty(window_.Modified());
    client_->SetWindowShown(window_.isVisible());
}

void TSessionAdapter::save() {
    // Before any open there is no path to save to.
    if (documentPath_.isEmpty())
        client_->Fail(TSessionManagerClient::SaveRequest, seNoSessionOpen,
                      "No document is open yet");
    else if (window_.SaveToFile(documentPath_))
        client_->Reply(TSessionManagerClient::SaveRequest, "Saved");
    else
        client_->Fail(TSessionManagerClient::SaveRequest, seGeneral,
                      "The document could not be saved");
}

void TSessionAdapter::showWindow(bool shown) {
    window_.setVisible(shown);
    client_->SetWindowShown(shown);
}

bool TSessionAdapter::eventFilter(QObject* watched, QEvent* event) {
    // Only Close on the window is taken; every other event passes on.
    if (watched != &window_ || event->type() != QEvent::Close) return false;
    showWindow(false);
    // Ignoring the close keeps the window alive; it is hidden and the session is told.
    event->ignore();
    return true;
}

}  // namespace cadenzo
