#pragma once
// The system clipboard as the model sees it: byte payloads under format names. The program
// uses the Qt clipboard behind this; tests use TMemoryClipboard.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cadenzo {

class TClipboard {
public:
    virtual ~TClipboard() = default;
    virtual bool HasFormat(const std::string& format) const = 0;
    // The payload under format; empty when there is none.
    virtual std::vector<uint8_t> Get(const std::string& format) const = 0;
    // Replaces the clipboard's content with one payload.
    virtual void Put(const std::string& format, std::vector<uint8_t> payload) = 0;
    // Adds a payload beside those already there (several formats in one transaction).
    virtual void Add(const std::string& format, std::vector<uint8_t> payload) = 0;
};

class TMemoryClipboard final : public TClipboard {
public:
    bool HasFormat(const std::string& format) const override { return content_.count(format); }
    std::vector<uint8_t> Get(const std::string& format) const override {
        const auto it = content_.find(format);
        return it == content_.end() ? std::vector<uint8_t>{} : it->second;
    }
    void Put(const std::string& format, std::vector<uint8_t> payload) override {
        content_.clear();
        content_[format] = std::move(payload);
    }
    void Add(const std::string& format, std::vector<uint8_t> payload) override {
        content_[format] = std::move(payload);
    }

private:
    std::map<std::string, std::vector<uint8_t>> content_;
};

}  // namespace cadenzo
