#pragma once
// The dialog that asks where to save a file of one type (a song, a system-exclusive message,
// a kit). A name typed without an extension of its own gets the type's extension before the
// dialog checks whether the file exists, so the question about replacing a file is asked
// about the file that will really be written. The Qt dialog, not the desktop's, so that this
// holds everywhere.

#include <QFileDialog>
#include <QStringList>

namespace cadenzo {

// name with the first of the type's extensions (without dots: "mid") added, unless it ends in
// one of them (in any case) or in an extension of its own: a dot followed by one to four
// letters and digits with at least one letter ("take.txt"). So "Song" and "Symphony No.5"
// become "Song.mid" and "Symphony No.5.mid", "Song.MID" and "Song.midi" stay as they are.
QString FileNameWithExtension(const QString& name, const QStringList& extensions);

class TSaveFileDialog : public QFileDialog {
    Q_OBJECT
public:
    // typeName: "Standard Midi File", shown with the extensions as the dialog's filter.
    TSaveFileDialog(QWidget* parent, const QString& title, const QString& typeName,
                    const QStringList& extensions);

    // Runs the dialog; the full path of the file to write, or empty when it was cancelled.
    static QString Ask(QWidget* parent, const QString& title, const QString& typeName,
                       const QStringList& extensions);

public slots:
    void accept() override;

private:
    QStringList extensions_;
};

}  // namespace cadenzo
