/*
 * Posts JSON to a server script, hands the callback a JSON object, and puts flat node arrays into
 * reading order. An empty address, a connection error or an unreadable body becomes a failure
 * reply in the server's own shape. A reply that refuses the current token sets a flag shared by
 * all posts and opens the expired-token scene; replies arriving while it is set are dropped, until
 * a post to the login script clears it. The ordering methods use none of that state and work on
 * copies of the nodes.
 */
#include "services/HttpService.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpClient.h"

namespace {
using engine::Json;

// Shared by every post of the run (the service object may be remade, the rule may not).
bool g_dropAll = false;
// Asked when a token failure arrives, not when the request is sent. With no source set the current
// token counts as empty.
std::function<std::string()> g_currentToken;

// Matches the end of the address, so one with a query after "login.php" does not count.
bool isLoginScript(const std::string& url) {
    const std::string script = "login.php";
    return url.size() >= script.size() && url.compare(url.size() - script.size(), script.size(), script) == 0;
}

// A root has no parent: the member is absent, null or an empty text.
bool isRoot(const Json& node) {
    const Json* p = engine::jsonMember(node, "parent_node_id");
    if (!p || p->is_null()) return true;
    auto t = engine::jsonText(*p);
    return t && t->empty();
}

std::string idText(const Json& node) {
    const Json* id = engine::jsonMember(node, "id");
    if (!id) return {};
    return engine::jsonText(*id).value_or("");
}

std::optional<std::string> parentText(const Json& node) {
    const Json* p = engine::jsonMember(node, "parent_node_id");
    if (!p) return std::nullopt;
    return engine::jsonText(*p);
}

// 1 is ConfigService::NODE_TYPE::FOLDER.
bool isFolder(const Json& node) {
    const Json* t = engine::jsonMember(node, "type");
    return t && engine::jsonInt(*t) == 1;
}

// "yyyy-MM-dd HH:mm:ss" read as a sortable text; none when absent or of another form.
std::optional<std::string> updateTime(const Json& node) {
    const Json* t = engine::jsonMember(node, "last_update_time");
    if (!t || !t->is_string()) return std::nullopt;
    const std::string& s = t->get_ref<const std::string&>();
    // Each "d" stands for a digit and other characters must match exactly. Fixed widths with the
    // largest unit first make text order the same as time order. Only the form is checked: a month
    // "13" passes.
    static const char* shape = "dddd-dd-dd dd:dd:dd";
    if (s.size() != 19) return std::nullopt;
    for (std::size_t i = 0; i < 19; ++i) {
        bool digit = s[i] >= '0' && s[i] <= '9';
        if (shape[i] == 'd' ? !digit : s[i] != shape[i]) return std::nullopt;
    }
    return s;
}
}  // namespace

// The message sits in "data"."en", where getErrorMessage looks for it.
Json HttpService::failureReply() {
    Json r = Json::object();
    r["code"] = "-1";
    r["data"] = Json::object();
    r["data"]["en"] = "Failed to connect to server.";
    return r;
}

Json HttpService::emptyListReply() {
    Json r = Json::object();
    r["data"] = nullptr;
    return r;
}

bool HttpService::drop_all_request() { return g_dropAll; }

void HttpService::setCurrentTokenSource(std::function<std::string()> source) { g_currentToken = std::move(source); }

void HttpService::resetForTests() {
    g_dropAll = false;
    g_currentToken = nullptr;
}

// Erases from a copy, so the request itself keeps its members.
std::string HttpService::redactedRequestText(const Json& post_obj) {
    Json shown = post_obj;
    if (shown.is_object())
        for (const char* k : {"access_token", "password", "code", "key"}) shown.erase(k);
    return engine::jsonDump(shown);
}

std::string HttpService::getErrorMessage(const Json& res) {
    const Json* data = engine::jsonMember(res, "data");
    const Json* en = data ? engine::jsonMember(*data, "en") : nullptr;
    if (!en) return "Unknown error";
    return engine::jsonText(*en).value_or("Unknown error");
}

// The parameters are taken by value because the routine outlives the call that made it and uses
// them after the wait.
engine::Routine HttpService::post(Json post_obj, std::string url, Result a_result) {
    // A user type without a role script has no address: nothing is sent.
    if (url.empty()) {
        if (a_result) a_result(failureReply());
        co_return;
    }
    // The login form's requests need their replies: a login ends the dropping a token failure began.
    if (isLoginScript(url)) g_dropAll = false;
    std::string sentToken;
    if (const Json* t = engine::jsonMember(post_obj, "access_token")) sentToken = engine::jsonText(*t).value_or("");

    auto request = engine::net::HttpClient::shared().postJson(url, engine::jsonDump(post_obj));
    co_await engine::waitFor(request);

    // Tested after the wait because another post may have set the flag meanwhile. Requests are
    // still sent while it is set; it is their replies, connection errors included, that go
    // nowhere.
    if (g_dropAll) co_return;
    const auto& result = request->result();
    if (result.outcome == engine::net::HttpOutcome::ConnectionError) {
        if (a_result) a_result(failureReply());
        co_return;
    }
    std::string text = result.text();
    auto logUnreadable = [&] {
        engine::log("http error || request-> " + redactedRequestText(post_obj) + " || respond-> " + text);
    };
    // Must come before the object test below, which would turn this valid empty list into a
    // connection failure.
    if (text == "[]") {
        logUnreadable();
        if (a_result) a_result(emptyListReply());
        co_return;
    }
    // With exceptions off, bad JSON gives a discarded value instead of throwing.
    Json reply = Json::parse(text, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) {
        logUnreadable();
        reply = failureReply();
    }
    const Json* code = engine::jsonMember(reply, "code");
    // A code of digits counts as its number; any other text is no token failure.
    auto number = code ? engine::jsonInt(*code) : std::nullopt;
    if (number && (*number == 40007 || *number == 40009)) {
        std::string current = g_currentToken ? g_currentToken() : std::string();
        // If user A's request is answered with 40007 after B has logged in, the tokens differ and
        // B's session must not be ended. A request that carried no token skips this test.
        if (!sentToken.empty() && sentToken != current) {
            // The late answer to an old session's request: the user it concerned is gone.
            engine::log("Dropped a token failure for a previous session's request");
            co_return;
        }
        // Later replies are dropped from here on, but this one still reaches its callback below.
        g_dropAll = true;
        engine::SceneManager::loadScene("TokenExpiredScene");
    }
    if (a_result) a_result(reply);
}

// Gives none for an empty or non-array input, and also for a missing root when not sorting by
// time. Components are copied into their folder's "component_list"; one whose parent is not a
// gathered folder is left out.
std::optional<Json> HttpService::processNodeTreeArray(const Json& input_array, bool sort_by_time) {
    if (!input_array.is_array() || input_array.empty()) return std::nullopt;

    // Folders by id, in input order.
    std::vector<std::pair<std::string, Json>> folders;
    // The pointer goes into the vector, so it holds only until folders grows or shrinks. Folders
    // are therefore all gathered before components are attached, which also lets a component
    // precede its folder in the input.
    auto findFolder = [&](const std::string& id) -> Json* {
        for (auto& [fid, f] : folders)
            if (fid == id) return &f;
        return nullptr;
    };
    for (const auto& node : input_array)
        if (node.is_object() && !isRoot(node) && isFolder(node) && !findFolder(idText(node)))
            folders.emplace_back(idText(node), node);

    for (const auto& node : input_array) {
        if (!node.is_object() || isRoot(node) || isFolder(node)) continue;
        auto parent = parentText(node);
        Json* folder = parent ? findFolder(*parent) : nullptr;
        if (!folder) continue;
        Json& list = (*folder)["component_list"];
        if (!list.is_array()) list = Json::array();
        list.push_back(node);
    }

    Json result = Json::array();
    if (!sort_by_time) {
        const Json* root = nullptr;
        for (const auto& node : input_array)
            if (node.is_object() && isRoot(node)) {
                root = &node;
                break;
            }
        if (!root) return std::nullopt;
        result.push_back(*root);
        // Each step takes the first folder whose parent is the last one placed: root 1, then 3
        // (parent 2) and 2 (parent 1) give 1, 2, 3. Erasing the placed folder makes the loop end
        // even if the links form a circle. Folders the chain does not reach are left out.
        for (;;) {
            std::string lastId = idText(result.back());
            auto it = std::find_if(folders.begin(), folders.end(),
                                   [&](auto& f) { return parentText(f.second) == lastId; });
            if (it == folders.end()) break;
            result.push_back(it->second);
            folders.erase(it);
        }
        return result;
    }

    if (folders.empty()) return Json::array();
    std::vector<Json> ordered;
    ordered.push_back(folders.front().second);
    // Insertion sort, newest first, without the root. A folder goes before the first one that is
    // not newer, so of two equal times the later in the input comes first. One without a time goes
    // to the end.
    for (std::size_t i = 1; i < folders.size(); ++i) {
        const Json& f = folders[i].second;
        auto ft = updateTime(f);
        std::size_t at = ordered.size();
        if (ft) {
            for (std::size_t j = 0; j < ordered.size(); ++j) {
                auto ot = updateTime(ordered[j]);
                if (!ot) break;  // a folder without a time stops the scan: f goes to the end
                if (*ot <= *ft) {
                    at = j;
                    break;
                }
            }
        }
        ordered.insert(ordered.begin() + static_cast<long>(at), f);
    }
    for (auto& f : ordered) result.push_back(std::move(f));
    return result;
}

// Unlike the tree version this loses no node: whatever the chain does not reach follows it in
// input order. For 3 (parent 2), 9 (parent 7), root 1 and 2 (parent 1) the result is 1, 2, 3, 9.
// Without a root the input order stays.
Json HttpService::processeReaderNodeArray(const Json& input_array) {
    Json result = Json::array();
    if (!input_array.is_array()) return result;
    std::vector<Json> rest;
    bool haveRoot = false;
    for (const auto& node : input_array) {
        if (!haveRoot && node.is_object() && isRoot(node)) {
            result.push_back(node);
            haveRoot = true;
        } else {
            rest.push_back(node);
        }
    }
    if (!haveRoot) {
        for (auto& n : rest) result.push_back(n);
        return result;
    }
    for (;;) {
        std::string lastId = idText(result.back());
        // Further roots are passed over here and end up in the tail.
        auto it = std::find_if(rest.begin(), rest.end(),
                               [&](const Json& n) { return n.is_object() && !isRoot(n) && parentText(n) == lastId; });
        if (it == rest.end()) break;
        result.push_back(*it);
        rest.erase(it);
    }
    for (auto& n : rest) result.push_back(n);
    return result;
}
