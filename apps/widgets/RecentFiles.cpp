/*
 * Keeps the recent-files list in memory and stores it in QSettings as numbered values. An injected
 * existence test decides which paths may enter, show in the menu and load from the settings.
 */
#include "apps/widgets/RecentFiles.h"

#include <QSettings>
#include <algorithm>

namespace cadenzo {

namespace {
// Duplicate key: spaces are stripped from both ends and each byte is lowered, so " Song.MID "
// gives "song.mid".
std::string trimmedLower(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    std::string t = text.substr(first, text.find_last_not_of(' ') - first + 1);
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    return t;
}
}  // namespace

TRecentFiles::TRecentFiles(TExists exists) : exists_(std::move(exists)) {}

void TRecentFiles::Enter(const std::string& path) {
    const std::string key = trimmedLower(path);
    // Old copies are removed before the existence check, so entering a missing path also drops it
    // from the list.
    std::erase_if(items_, [&](const std::string& item) { return trimmedLower(item) == key; });
    if (!exists_(path)) return;
    items_.insert(items_.begin(), path);
    // Drops the oldest entries beyond Limit.
    while (static_cast<int>(items_.size()) > Limit)
        items_.pop_back();
}

std::vector<std::string> TRecentFiles::MenuItems(const std::string& currentFile) const {
    std::vector<std::string> shown;
    for (const std::string& item : items_)
        if (item != currentFile && exists_(item)) shown.push_back(item);
    return shown;
}

void TRecentFiles::Read(QSettings& settings) {
    items_.clear();
    settings.beginGroup("Recent Files");
    // Reads keys 0 through Limit (13 keys), but keeps at most Limit entries.
    for (int i = 0; i <= Limit; ++i) {
        const QString value = settings.value(QString::number(i)).toString();
        if (!value.isEmpty() && exists_(value.toStdString()) &&
            static_cast<int>(items_.size()) < Limit)
            items_.push_back(value.toStdString());
    }
    settings.endGroup();
}

void TRecentFiles::Write(QSettings& settings) const {
    // The group is cleared first, so no stale higher-numbered keys remain.
    settings.remove("Recent Files");
    settings.beginGroup("Recent Files");
    for (size_t i = 0; i < items_.size(); ++i)
        settings.setValue(QString::number(i), QString::fromStdString(items_[i]));
    settings.endGroup();
}

}  // namespace cadenzo
