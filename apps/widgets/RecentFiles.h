#pragma once
// The recent-files list of the File menu: full paths, most recent first, at most twelve. A path
// enters at the top once (compared without surrounding blanks and letter case), and only while
// the file exists; one that no longer exists is left out of the menu.

#include <functional>
#include <string>
#include <vector>

class QSettings;

namespace cadenzo {

class TRecentFiles {
public:
    static constexpr int Limit = 12;
    using TExists = std::function<bool(const std::string& path)>;
    explicit TRecentFiles(TExists exists);

    const std::vector<std::string>& Items() const { return items_; }
    void Enter(const std::string& path);
    // The entries to offer: those that exist and are not the current file.
    std::vector<std::string> MenuItems(const std::string& currentFile) const;

    // Section "Recent Files", values "0" to "12"; entries whose file is gone are dropped.
    void Read(QSettings& settings);
    void Write(QSettings& settings) const;

private:
    TExists exists_;
    std::vector<std::string> items_;
};

}  // namespace cadenzo
