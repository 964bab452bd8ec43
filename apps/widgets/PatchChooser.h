#pragma once
// The voice chooser's face ("Select Voice/Patch/Preset..."): a patch list as a tree with OK and
// Cancel, and a search field above it that shows only the voices whose names hold what is
// typed (the first of them becomes current, for Enter to take it). A click on a voice, or letting
// go of Up or Down on one, auditions it (Audition, which the chooser bound to a port and track
// overrides to play and apply it); Space opens a folder. The kit editor and the voice editor show
// it on a list alone, with nothing to play.

#include <QDialog>
#include <cstdint>
#include <optional>

class QLineEdit;

namespace cadenzo {

class TPatchList;
class TPatchView;

class TPatchChooser : public QDialog {
    Q_OBJECT
public:
    // The patch as the sequence packs it: program in bits 8-15, bank MSB 16-23, bank LSB 24-31,
    // 255 in a byte: not set.
    struct TPatch {
        int Program = 255, BankMsb = 255, BankLsb = 255;
        uint32_t Packed() const {
            return (static_cast<uint32_t>(Program & 0xFF) << 8) |
                   (static_cast<uint32_t>(BankMsb & 0xFF) << 16) |
                   (static_cast<uint32_t>(BankLsb & 0xFF) << 24);
        }
        static TPatch FromPacked(uint32_t packed) {
            return {static_cast<int>((packed >> 8) & 0xFF), static_cast<int>((packed >> 16) & 0xFF),
                    static_cast<int>((packed >> 24) & 0xFF)};
        }
        bool operator==(const TPatch&) const = default;
    };

    explicit TPatchChooser(QWidget* parent = nullptr);

    // Shows the list with the entry of the patch selected (its drum entry when drum is set).
    void Show(const TPatchList& list, const TPatch& current, bool drum);

    // After OK with a voice (not a folder heading) chosen: the new patch.
    std::optional<TPatch> Result() const { return result_; }
    TPatchView& View() const { return *view_; }
    QLineEdit& SearchField() const { return *search_; }

    // Plays the entry's voice; folder headings do nothing. Here it only announces the choice.
    virtual void Audition(int entry);

    void done(int result) override;

signals:
    // An audition chose a voice: its patch key.
    void patchChosen(uint32_t key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The patch of a voice entry; whether the entry is a voice.
    TPatch PatchOfEntry(int entry) const;
    bool IsVoice(int entry) const;
    // The dialog closes: with a voice chosen by OK (Result() is set), or not.
    virtual void Finished(bool chosen) { (void)chosen; }

private:
    void search(const QString& text);

    QLineEdit* search_;
    TPatchView* view_;
    std::optional<TPatch> result_;
};

}  // namespace cadenzo
