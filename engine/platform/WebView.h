#pragma once
// An in-app web view: a frame on the screen that shows a page and lets the app call the page's
// JavaScript and hear its messages. On the desktop there is no embedded browser: the desktop
// backend hands web addresses to the system browser and answers every script call as not
// available, so callers take their "failed" path.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

class UrlOpener;

struct WebViewScriptResult {
    std::string resultCode;  // "0" when the script ran
    std::string data;        // what the script answered
    bool ok() const { return resultCode == "0"; }
};

inline constexpr const char* kScriptResultOk = "0";
inline constexpr const char* kScriptResultNotAvailable = "-1";
// Status of page-finished for a page that could not be shown at all (otherwise an HTTP status).
inline constexpr int kPageNotShown = 0;

// A message the page sends by navigating to an address of the form "scheme://path?name=value&...".
struct WebViewMessage {
    std::string raw;
    std::string scheme;
    std::string path;  // "back" for "app://back"
    std::map<std::string, std::string> args;
    static WebViewMessage parse(const std::string& raw);
};

class WebView {
public:
    using ScriptDone = std::function<void(const WebViewScriptResult&)>;

    WebView();
    virtual ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    virtual const char* backendName() const = 0;

    void setFrame(int x, int y, int width, int height);
    void setMediaNeedsUserGesture(bool needs) { mediaNeedsUserGesture_ = needs; }
    // A web address, or a local page as a file:// address (see streamingAssetAddress).
    virtual void load(const std::string& address) = 0;
    virtual void show() { visible_ = true; }
    virtual void hide() { visible_ = false; }
    // done is called once, on a later frame, unless the web view is destroyed first.
    virtual void evaluateJavaScript(const std::string& script, ScriptDone done) = 0;

    Event<int, const std::string&> onPageFinished;  // status code, address
    Event<const WebViewMessage&> onMessageReceived;

    struct Frame {
        int x = 0, y = 0, width = 0, height = 0;
    };
    const Frame& frame() const { return frame_; }
    bool visible() const { return visible_; }
    bool mediaNeedsUserGesture() const { return mediaNeedsUserGesture_; }

protected:
    // Runs fn at the start of the next frame if this web view still exists then.
    void later(std::function<void()> fn);

private:
    Frame frame_;
    bool visible_ = false;
    bool mediaNeedsUserGesture_ = true;
    std::shared_ptr<bool> alive_;
};

// The file:// address of a page in the streaming assets ("WebView/index.html"); none for a path
// that leaves the folder.
std::optional<std::string> streamingAssetAddress(const std::string& relativePath);

// Opens web addresses in the system browser; local pages cannot be shown.
class DesktopWebView : public WebView {
public:
    DesktopWebView();  // through engine::urlOpener()
    explicit DesktopWebView(UrlOpener& opener);
    const char* backendName() const override { return "desktop"; }
    void load(const std::string& address) override;
    void evaluateJavaScript(const std::string& script, ScriptDone done) override;

private:
    UrlOpener* opener_;
};

// Test double: loads finish on the next frame with status 200 (unless turned off); script answers
// come from a table; the test sends the page's messages.
class ScriptedWebView : public WebView {
public:
    const char* backendName() const override { return "scripted"; }
    void load(const std::string& address) override;
    void evaluateJavaScript(const std::string& script, ScriptDone done) override;

    void answer(const std::string& script, WebViewScriptResult result) { answers_[script] = std::move(result); }
    void setDefaultAnswer(WebViewScriptResult result) { defaultAnswer_ = std::move(result); }
    void setAutoFinish(bool on, int status = 200) {
        autoFinish_ = on;
        autoStatus_ = status;
    }
    void finishPage(int status, const std::string& address) { onPageFinished.invoke(status, address); }
    void sendMessage(const std::string& raw) { onMessageReceived.invoke(WebViewMessage::parse(raw)); }

    const std::vector<std::string>& loads() const { return loads_; }
    const std::vector<std::string>& scripts() const { return scripts_; }

private:
    std::map<std::string, WebViewScriptResult> answers_;
    WebViewScriptResult defaultAnswer_{kScriptResultNotAvailable, ""};
    bool autoFinish_ = true;
    int autoStatus_ = 200;
    std::vector<std::string> loads_;
    std::vector<std::string> scripts_;
};

std::unique_ptr<WebView> makeWebView();

}  // namespace engine
