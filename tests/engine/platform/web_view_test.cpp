/*
 * Checks web views without showing a real page. Loading a page and running a script only ask for
 * something; the answers come through callbacks when the frame hooks run, and are dropped if the
 * view has been destroyed by then. The desktop view hands web addresses to the URL opener and can
 * run no scripts, while the scripted view answers from a table. The message parser and the rule
 * for addresses of bundled pages are tested by themselves.
 */
#include <gtest/gtest.h>

#include "PlatformTestSupport.h"
#include "engine/core/Log.h"
#include "engine/platform/AppPaths.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/WebView.h"

using namespace engine;
using platform_test::stepFrameHooks;

TEST(DesktopWebView, OpensWebAddressesInTheBrowserAndAnswersScriptsAsNotAvailable) {
    RecordingUrlOpener opener;
    DesktopWebView view(opener);
    std::vector<std::pair<int, std::string>> finished;
    view.onPageFinished.add([&](int status, const std::string& address) { finished.push_back({status, address}); });

    view.load("https://www.youtube.com/embed/ABCDEFGHIJK");
    std::optional<WebViewScriptResult> result;
    view.evaluateJavaScript("check_back_button();", [&](const WebViewScriptResult& r) { result = r; });
    EXPECT_TRUE(finished.empty());  // answers come on a later frame, as from a real view
    EXPECT_FALSE(result);

    stepFrameHooks();
    EXPECT_EQ(opener.opened(), std::vector<std::string>{"https://www.youtube.com/embed/ABCDEFGHIJK"});
    ASSERT_EQ(finished.size(), 1u);
    // For a web page handed to the opener the view reports 200; a page it cannot show gives
    // kPageNotShown instead, as in the next test.
    EXPECT_EQ(finished[0].first, 200);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok());
    EXPECT_EQ(result->resultCode, kScriptResultNotAvailable);
}

TEST(DesktopWebView, LocalPagesAreNotShownButStillFinish) {
    RecordingUrlOpener opener;
    DesktopWebView view(opener);
    int status = -1;
    view.onPageFinished.add([&](int s, const std::string&) { status = s; });
    LogCapture logs;
    // The result is an optional and is dereferenced unchecked, which is fine for this plain
    // relative name. It yields a file: address, so the opener must not be called at all.
    view.load(*streamingAssetAddress("WebView/index.html"));
    stepFrameHooks();
    EXPECT_EQ(status, kPageNotShown);
    EXPECT_TRUE(opener.calls().empty());
    EXPECT_TRUE(logs.contains("local pages cannot be shown"));
}

TEST(WebView, AnswersForADestroyedViewAreDropped) {
    // Declared outside the inner scope because both callbacks refer to it. The view is destroyed
    // with two answers still due, and the step afterwards must deliver neither.
    bool called = false;
    {
        ScriptedWebView view;
        view.onPageFinished.add([&](int, const std::string&) { called = true; });
        view.load("https://lumora.example/");
        view.evaluateJavaScript("x();", [&](const WebViewScriptResult&) { called = true; });
    }
    stepFrameHooks();
    EXPECT_FALSE(called);
}

TEST(ScriptedWebView, AnswersScriptsFromItsTableAndPassesMessages) {
    ScriptedWebView view;
    // Scripts are matched by their exact text. The second script below has no entry, so it still
    // gets an answer, but one that is not ok.
    view.answer("check_back_button();", {kScriptResultOk, "Ok"});
    std::vector<WebViewScriptResult> results;
    auto keep = [&](const WebViewScriptResult& r) { results.push_back(r); };
    view.evaluateJavaScript("check_back_button();", keep);
    view.evaluateJavaScript("add_youtube('ABC');", keep);
    stepFrameHooks();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].ok());
    EXPECT_EQ(results[0].data, "Ok");
    EXPECT_FALSE(results[1].ok());
    EXPECT_EQ(view.scripts(), (std::vector<std::string>{"check_back_button();", "add_youtube('ABC');"}));

    std::string path;
    view.onMessageReceived.add([&](const WebViewMessage& m) { path = m.path; });
    // Messages are delivered inside this call, unlike script answers, so the path can be checked
    // without stepping a frame.
    view.sendMessage("lumora://back?from=page");
    EXPECT_EQ(path, "back");
}

TEST(WebViewMessage, SplitsSchemePathAndArguments) {
    // The part before "://" is the scheme and "?" ends the path, whose trailing slash is dropped.
    // Arguments split at '&' and then at the first '=' only, so "name=a=b" gives "a=b", and
    // "muted" without '=' gets an empty value.
    auto m = WebViewMessage::parse("app://video/ended/?id=7&muted&name=a=b");
    EXPECT_EQ(m.scheme, "app");
    EXPECT_EQ(m.path, "video/ended");
    EXPECT_EQ(m.args.at("id"), "7");
    EXPECT_EQ(m.args.at("muted"), "");
    EXPECT_EQ(m.args.at("name"), "a=b");
    // Without a scheme the whole text is taken as the path.
    EXPECT_EQ(WebViewMessage::parse("back").path, "back");
}

TEST(StreamingAssetAddress, StaysInsideTheStreamingFolder) {
    paths::setStreamingAssetsFolder("/assets/streaming");
    EXPECT_EQ(streamingAssetAddress("WebView/index.html"), "file:///assets/streaming/WebView/index.html");
    // Every part between slashes must be a real name: empty parts, "." and ".." are refused, as
    // are a leading or trailing slash and any backslash. "WebView/../../x" would climb out of the
    // folder, but "./a" is refused too although it stays inside.
    for (const char* bad : {"", "/etc/passwd", "../secret", "WebView/../../x", "a//b", "a\\b", "./a", "a/"})
        EXPECT_EQ(streamingAssetAddress(bad), std::nullopt) << bad;
    paths::setStreamingAssetsFolder("");
}
