#pragma once
// A program's window in a session of a session manager (the program started with NSM_URL set):
// the session names the file of the document and says when to save it, hears when the document
// has unsaved changes, and hides and shows the window. Closing the window hides it, as the
// session keeps the program until it ends it. Every program of the suite joins through this one
// class; outside a session there is none and nothing changes.
//
// The requests arrive on the session client's network thread and are handled on the window's
// thread, through queued calls.

#include <QObject>
#include <QString>
#include <memory>

#include "platform/session/SessionManagerClient.h"

namespace cadenzo {

class TDocumentWindow;

class TSessionAdapter final : public QObject {
    Q_OBJECT
public:
    // The capabilities every program of the suite announces.
    static constexpr const char* Capabilities = ":dirty:optional-gui:";

    // Joins the session at url (NSM_URL; empty outside a session) as programName ("Cadenzo").
    // Null outside a session or when the session manager cannot be reached.
    static std::unique_ptr<TSessionAdapter> Join(TDocumentWindow& window,
                                                 const QString& programName, const QString& url);
    ~TSessionAdapter() override;

    // The document's file in the session, empty until the session opens it.
    const QString& DocumentPath() const { return documentPath_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TSessionAdapter(TDocumentWindow& window);
    // The session's path is the start of the document's file name: the file of any of the
    // document's types that is there, else a new document saved under the type Save As gives.
    void open(const TSessionOpen& request);
    void save();
    void showWindow(bool shown);
    QString existingDocument(const QString& prefix) const;

    TDocumentWindow& window_;
    QString documentPath_;
    std::unique_ptr<TSessionManagerClient> client_;  // last: its thread stops first
};

}  // namespace cadenzo
