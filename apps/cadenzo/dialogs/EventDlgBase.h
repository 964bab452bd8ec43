#pragma once
// What every event dialog shares: the private event it edits, the time field, the "&OK" and
// "&Cancel" buttons, and OK that stores the fields and the time into the event. A dialog can
// be driven without exec(): set its event, work its fields, call accept() and take the event.

#include <QDialog>
#include <memory>

class QPushButton;
class QVBoxLayout;

namespace cadenzo {

class TMidiSeq;
class TMidiTimeEdit;
class TTrackEvent;
struct TMidiEnvironment;

class TEventDlgBase : public QDialog {
    Q_OBJECT
public:
    ~TEventDlgBase() override;

    // Copies the event (one of the dialog's kind) and shows it.
    void SetEvent(const TTrackEvent& event);
    // The event as the dialog holds it; accept() stores the fields into it.
    const TTrackEvent& Event() const { return *edited_; }
    // A copy of the event without note links, for the caller to insert or replace with.
    std::unique_ptr<TTrackEvent> TakeEvent() const;

    TMidiTimeEdit* TimeEdit() const { return timeEdit_; }
    QPushButton* OkButton() const { return ok_; }
    bool OkEnabled() const;
    // Stores the fields and the time into the event and closes; nothing while OK is disabled.
    void accept() override;

protected:
    TEventDlgBase(const TMidiSeq& seq, QWidget* parent);

    const TMidiSeq& Seq() const { return seq_; }
    const TMidiEnvironment& Env() const;
    // Each dialog names the event it owns, once, in its constructor.
    void setEditedEvent(TTrackEvent* event) { edited_ = event; }
    TTrackEvent& edited() { return *edited_; }
    // The dialog's own fields go here, between the time and the buttons.
    QVBoxLayout* body() const { return body_; }
    void setOkEnabled(bool enabled);

    // Fills the fields from the event after SetEvent.
    virtual void showFields() = 0;
    // Copies the fields into the event; the time is stored by accept().
    virtual void storeFields() {}

private:
    const TMidiSeq& seq_;
    TTrackEvent* edited_ = nullptr;
    TMidiTimeEdit* timeEdit_;
    QPushButton* ok_;
    QVBoxLayout* body_;
};

// "Meta " (or "New Meta " when inserting), the meta type's name and " Properties".
QString MetaCaption(int metaType, bool inserting);
// The texts of files are held as their bytes: decoded to be shown, and encoded back (keeping
// the bytes of original when the text reads the same), by the rules of core/FileText.h.
QString ShownFileText(const std::string& bytes);
std::string StoredFileText(const QString& text, const std::string& original);

}  // namespace cadenzo
