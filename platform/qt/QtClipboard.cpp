/*
 * Maps format names to MIME types and moves raw bytes between them and Qt's global clipboard. Put
 * replaces the whole clipboard content with one format. Add first copies every format on the
 * clipboard into a new QMimeData, then sets the given one, so several formats travel together, and
 * a format already present gets the new bytes. Get returns no bytes both when the clipboard is
 * empty and when the format is absent.
 */
#include "platform/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cctype>

namespace cadenzo {
namespace {

QString mimeOf(const std::string& format) {
    return QString::fromStdString(TQtClipboard::MimeType(format));
}

QByteArray bytesOf(const std::vector<uint8_t>& payload) {
    return QByteArray(reinterpret_cast<const char*>(payload.data()),
                      static_cast<qsizetype>(payload.size()));
}

}  // namespace

std::string TQtClipboard::MimeType(const std::string& format) {
    std::string type = "application/x-";
    // Only blanks become hyphens, and other characters are kept: "Cadenzo Event Format" gives
    // "application/x-cadenzo-event-format". The cast to unsigned char keeps std::tolower defined
    // for bytes above 127.
    for (char c : format)
        type += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type;
}

bool TQtClipboard::HasFormat(const std::string& format) const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(mimeOf(format));
}

std::vector<uint8_t> TQtClipboard::Get(const std::string& format) const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // An empty clipboard yields no bytes.
    if (!data) return {};
    const QByteArray bytes = data->data(mimeOf(format));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void TQtClipboard::Put(const std::string& format, std::vector<uint8_t> payload) {
    auto* data = new QMimeData;
    data->setData(mimeOf(format), bytesOf(payload));
    QGuiApplication::clipboard()->setMimeData(data);  // the clipboard takes it
}

void TQtClipboard::Add(const std::string& format, std::vector<uint8_t> payload) {
    auto* data = new QMimeData;
    // setMimeData replaces everything, so the current formats are copied over first.
    if (const QMimeData* current = QGuiApplication::clipboard()->mimeData())
        for (const QString& type : current->formats())
            data->setData(type, current->data(type));
    data->setData(mimeOf(format), bytesOf(payload));
    QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace cadenzo
