#pragma once
// The system clipboard through Qt: each format name travels as its own MIME type
// ("Cadenzo Event Format" as "application/x-cadenzo-event-format"), the payload bytes as they
// are. Needs a running QGuiApplication.

#include <string>

#include "platform/Clipboard.h"

namespace cadenzo {

class TQtClipboard final : public TClipboard {
public:
    // "application/x-" followed by the name in lower case, blanks as hyphens.
    static std::string MimeType(const std::string& format);

    bool HasFormat(const std::string& format) const override;
    std::vector<uint8_t> Get(const std::string& format) const override;
    void Put(const std::string& format, std::vector<uint8_t> payload) override;
    void Add(const std::string& format, std::vector<uint8_t> payload) override;
};

}  // namespace cadenzo
