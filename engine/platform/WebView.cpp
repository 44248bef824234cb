/*
 * Holds the parts that web views share, followed by a desktop and a scripted backend. Both
 * backends send the outcome of load and evaluateJavaScript through later, so a caller hears it on
 * the next frame and never from inside its own call. Destroying the view drops whatever is still
 * queued. The message parser and streamingAssetAddress are plain text functions that need no view.
 */
#include "engine/platform/WebView.h"

#include "engine/core/Log.h"
#include "engine/platform/AppPaths.h"
#include "engine/platform/NextFrame.h"
#include "engine/platform/UrlOpener.h"

namespace engine {

WebViewMessage WebViewMessage::parse(const std::string& raw) {
    WebViewMessage m;
    m.raw = raw;
    std::string rest = raw;
    if (auto sep = rest.find("://"); sep != std::string::npos) {
        m.scheme = rest.substr(0, sep);
        rest = rest.substr(sep + 3);
    }
    std::string query;
    if (auto q = rest.find('?'); q != std::string::npos) {
        query = rest.substr(q + 1);
        rest = rest.substr(0, q);
    }
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    m.path = rest;
    std::size_t start = 0;
    while (start < query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string pair = query.substr(start, end - start);
        if (!pair.empty()) {
            // Only the first '=' separates name and value, so "a=b=c" stores "b=c" under "a".
            auto eq = pair.find('=');
            if (eq == std::string::npos) m.args[pair] = "";
            else m.args[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
        start = end + 1;
    }
    return m;
}

WebView::WebView() : alive_(std::make_shared<bool>(true)) {}
WebView::~WebView() { *alive_ = false; }

void WebView::setFrame(int x, int y, int width, int height) { frame_ = {x, y, width, height}; }

void WebView::later(std::function<void()> fn) {
    // fn may capture this, because it runs only while the flag is alive and true. Holding the flag
    // weakly keeps the queued call from prolonging its life.
    platform::runNextFrame([alive = std::weak_ptr<bool>(alive_), fn = std::move(fn)] {
        if (auto a = alive.lock(); a && *a) fn();
    });
}

std::optional<std::string> streamingAssetAddress(const std::string& relativePath) {
    if (relativePath.empty() || relativePath[0] == '/') return std::nullopt;
    std::size_t start = 0;
    // The comparison is <= so that the empty part behind a trailing slash is tested as well: for
    // "a/" start reaches 2, the size, and the path is refused.
    while (start <= relativePath.size()) {
        std::size_t end = relativePath.find('/', start);
        if (end == std::string::npos) end = relativePath.size();
        std::string part = relativePath.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos) return std::nullopt;
        start = end + 1;
    }
    return "file://" + paths::streamingAssetsFolder() + "/" + relativePath;
}

// --- desktop --------------------------------------------------------------------------------------

DesktopWebView::DesktopWebView() : opener_(&urlOpener()) {}
// Only the pointer is kept, so the opener must outlive this view.
DesktopWebView::DesktopWebView(UrlOpener& opener) : opener_(&opener) {}

void DesktopWebView::load(const std::string& address) {
    // The status stays at "not shown" unless the opener accepts the address. The 200 below
    // therefore means handed over, not that a server answered.
    int status = kPageNotShown;
    if (address.rfind("file://", 0) == 0 || (!address.empty() && address[0] == '/'))
        warning("Web view: local pages cannot be shown on the desktop: " + address);
    else if (opener_->open(address))
        status = 200;
    later([this, status, address] { onPageFinished.invoke(status, address); });
}

void DesktopWebView::evaluateJavaScript(const std::string&, ScriptDone done) {
    if (!done) return;
    later([done = std::move(done)] { done({kScriptResultNotAvailable, "not available"}); });
}

// --- scripted -------------------------------------------------------------------------------------

void ScriptedWebView::load(const std::string& address) {
    loads_.push_back(address);
    // The status is captured now, so a later setAutoFinish does not alter a load already under
    // way.
    if (autoFinish_) later([this, address, status = autoStatus_] { onPageFinished.invoke(status, address); });
}

void ScriptedWebView::evaluateJavaScript(const std::string& script, ScriptDone done) {
    scripts_.push_back(script);
    auto it = answers_.find(script);
    // The answer is copied at the time of the call; changing the table before the next frame
    // affects later calls only.
    WebViewScriptResult result = it == answers_.end() ? defaultAnswer_ : it->second;
    if (done) later([done = std::move(done), result] { done(result); });
}

std::unique_ptr<WebView> makeWebView() { return std::make_unique<DesktopWebView>(); }

}  // namespace engine
