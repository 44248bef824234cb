#pragma once
// Opens an address outside the app: a web page in the system browser, or the app's store page.
// Only http, https and the store's own page address are let through; anything else (file:, a
// custom scheme, text with spaces or control characters) is refused with a log line.
#include <string>
#include <vector>

namespace engine {

// The store page prefix; the company and product names follow it.
inline constexpr const char* kStorePagePrefix = "market://details?q=pname:com.";

bool isOpenableAddress(const std::string& address);

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // True when the address was handed to the system; false when refused or the hand-over failed.
    virtual bool open(const std::string& address) = 0;
};

// Starts xdg-open (or another program, for tests) with the address as its one argument, without a
// shell, and does not wait for it; finished children are reaped at the start of later frames.
class SystemUrlOpener : public UrlOpener {
public:
    explicit SystemUrlOpener(std::string program = "xdg-open");
    ~SystemUrlOpener() override;
    SystemUrlOpener(const SystemUrlOpener&) = delete;
    SystemUrlOpener& operator=(const SystemUrlOpener&) = delete;

    bool open(const std::string& address) override;
    void reapFinished();
    std::size_t runningChildren() const { return children_.size(); }

private:
    std::string program_;
    std::vector<int> children_;
    int hookId_ = 0;
};

// Test double: applies the same rule and records every call.
class RecordingUrlOpener : public UrlOpener {
public:
    struct Call {
        std::string address;
        bool accepted;
    };
    bool open(const std::string& address) override;
    const std::vector<Call>& calls() const { return calls_; }
    std::vector<std::string> opened() const;  // the accepted addresses, in order

private:
    std::vector<Call> calls_;
};

// The app's opener (SystemUrlOpener unless a test put a double in its place).
UrlOpener& urlOpener();
void setUrlOpener(UrlOpener* opener);  // nullptr restores the system one

}  // namespace engine
