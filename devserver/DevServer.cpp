#include "devserver/DevServer.h"

#include <httplib.h>

#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>

#include "devserver/Crypto.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace devserver {

namespace {

const char* const JSON_TYPE = "application/json; charset=utf-8";

// The replace handler turns invalid UTF-8 into U+FFFD; the default one would throw while the reply
// is being built. An indent of -1 gives compact, one-line JSON.
std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

void sendJson(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(dump(body), JSON_TYPE);
}

// Deeper nesting than any request of the app is refused before parsing.
bool nestedTooDeep(const std::string& body, int limit) {
    int depth = 0;
    // Brackets inside strings do not count, so the scan follows quotes and backslashes: in "a\"["
    // the escaped quote does not end the string and the bracket is ignored.
    bool inString = false, escaped = false;
    for (char c : body) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // With a limit of 32, 32 open brackets pass and the 33rd stops the scan. Whether
            // brackets match up is left to the parser.
            if (++depth > limit) return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

int portOf(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    // Other socket families, such as Unix sockets, have no port; -1 matches no real one.
    return -1;
}

// The HTTP library gives a handler no socket, so a dropped connection is found among the process's
// descriptors by its two ports and shut down before a byte of the reply is written.
bool shutDownConnection(int localPort, int remotePort) {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return false;
    bool done = false;
    while (dirent* e = readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(e->d_name, &end, 10);
        // Entries that are not plain numbers, such as "." and "..", are skipped.
        if (!end || *end != '\0') continue;
        sockaddr_storage local{}, peer{};
        socklen_t ll = sizeof local, pl = sizeof peer;
        // getsockname() fails for descriptors that are not sockets, and getpeername() for sockets
        // without a peer, such as the listening one, so only live connections reach the
        // comparison.
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &ll) != 0) continue;
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &pl) != 0) continue;
        // Accepted connections all share the local port, so the remote port has to match too. If
        // the client lives in this same process, its end has the ports swapped (local 50000, peer
        // 8080 against local 8080, peer 50000) and is left alone.
        if (portOf(local) == localPort && portOf(peer) == remotePort) {
            ::shutdown(static_cast<int>(fd), SHUT_RDWR);
            // The descriptor is shut down but not closed: the library still owns it, and closing
            // it here could let its number be reused under the library's feet.
            done = true;
            break;
        }
    }
    closedir(dir);
    return done;
}

// The library listens with a backlog of 5, too short for a burst of new connections (a test run,
// the load bench): the listening socket is found by its port and given the system's maximum.
void widenListenBacklog(int port) {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(e->d_name, &end, 10);
        if (!end || *end != '\0') continue;
        int listening = 0;
        socklen_t len = sizeof listening;
        sockaddr_storage local{};
        socklen_t ll = sizeof local;
        // Accepted connections have the same local port as the listener; SO_ACCEPTCONN tells them
        // apart, so that listen() is called on the right socket.
        if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening) continue;
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &ll) != 0) continue;
        if (portOf(local) == port) {
            ::listen(static_cast<int>(fd), SOMAXCONN);
            break;
        }
    }
    closedir(dir);
}

std::string contentTypeFor(const std::string& name) {
    // The extension includes its dot and is compared case-sensitively, so "a.PNG" falls through to
    // the general binary type.
    auto ext = std::filesystem::path(name).extension().string();
    if (ext == ".zip") return "application/zip";
    if (ext == ".png") return "image/png";
    if (ext == ".webm") return "video/webm";
    if (ext == ".mp4") return "video/mp4";
    if (ext == ".ogv") return "video/ogg";
    return "application/octet-stream";
}

}  // namespace

DevServer::DevServer(DevServerOptions options) : options_(std::move(options)) {}

// The accept loop and its handlers use this object, so they must have ended before its members go
// away; a thread still joinable at destruction would also end the process.
DevServer::~DevServer() { stop(); }

// port_ is the port really bound, so the address is meaningful only after start() succeeded.
std::string DevServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
std::string DevServer::apiUrl() const { return baseUrl() + "/php/api/"; }

bool DevServer::start() {
    // Writes to a socket the client already closed must fail, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (options_.dataDir.empty()) {
        engine::error("devserver: no data folder given");
        return false;
    }
    ProtocolOptions po;
    po.dataDir = options_.dataDir;
    po.contentDir = options_.contentDir;
    po.tokenTtlSeconds = options_.tokenTtlSeconds;
    po.uploadLimitBytes = static_cast<std::int64_t>(options_.maxUpload);
    po.clock = options_.clock;
    if (!protocol_.open(po)) return false;

    if (options_.adminKey.empty()) options_.adminKey = randomHex(16);
    std::string keyPath = engine::files::join(options_.dataDir, "admin.key");
    if (!engine::files::writeText(keyPath, options_.adminKey + "\n")) return false;
    std::error_code ec;
    std::filesystem::permissions(keyPath, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    // Faults given in the options are in place before the socket listens, so the very first
    // request can meet them.
    for (const auto& f : options_.faults) faults_.add(f);

    server_ = std::make_unique<httplib::Server>();
    // A worker stays with its connection while that is kept alive, so a single thread could leave
    // a second client waiting; hence at least two.
    const int threads = std::max(2, options_.threads);
    // The library calls this when listening begins and takes ownership of the pool, so the count
    // is captured by value.
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // Uploads are the largest bodies; script bodies get their own, smaller cap below.
    server_->set_payload_max_length(options_.maxUpload + 1024);
    server_->set_keep_alive_max_count(100);
    // Small JSON replies must not wait for the peer's delayed acknowledgement.
    server_->set_tcp_nodelay(true);
    server_->set_read_timeout(10, 0);
    // Routes and handlers are set before the accept loop starts, as they are not meant to change
    // while requests are being matched.
    routes();

    // Port 0 lets the system pick a free port. Both ways of binding give -1 on failure, so the
    // single check below covers them.
    port_ = options_.port == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1);
    if (port_ <= 0) {
        engine::error("devserver: cannot listen on 127.0.0.1:" + std::to_string(options_.port));
        port_ = 0;
        return false;
    }
    widenListenBacklog(port_);
    // This needs the bound port and has to come before the thread starts, so that no request is
    // answered with links to an unset address.
    protocol_.setBaseUrl(baseUrl());
    // listen_after_bind() blocks until stop(), which is why it gets a thread of its own.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() is ignored until the accept loop runs, so start() returns only once it does.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void DevServer::stop() {
    // Stopping the server makes the accept loop return, which lets the join finish. Don't call
    // this from a handler: the join waits for the loop, and the loop waits for its workers. Before
    // start(), or a second time, it finds nothing to join.
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

// Unlike stop(), this does not end the loop; it blocks until something else does.
void DevServer::wait() {
    if (thread_.joinable()) thread_.join();
}

void DevServer::routes() {
    auto& s = *server_;
    s.Post(R"(/php/api/([^/]*))", [this](const httplib::Request& req, httplib::Response& res) { postScript(req, res); });
    // The captures become kind and name: /files/packages/a.zip gives "packages" and "a.zip". A
    // name is a single path segment here.
    s.Get(R"(/files/(packages|uploads|videos)/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        getFile(req.matches[1].str(), req.matches[2].str(), req, res);
    });
    // Node files lie one folder deeper, so both segments travel as one name, such as "7/b.png",
    // and the kind is fixed.
    s.Get(R"(/files/nodes/([^/]+/[^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        getFile("nodes", req.matches[1].str(), req, res);
    });
    s.Put(R"(/upload/([^/]*))", [this](const httplib::Request& req, httplib::Response& res) { putUpload(req, res); });
    s.Post(R"(/admin/([a-z-]+))", [this](const httplib::Request& req, httplib::Response& res) { admin(req, res); });
    s.Get(R"(/admin/([a-z-]+))", [this](const httplib::Request& req, httplib::Response& res) { admin(req, res); });

    // Whatever the library answers on its own (no route, body too large) still gets an envelope.
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library also calls this for error replies made by the handlers; a body that is
        // already there is their own envelope and must stay.
        if (!res.body.empty()) return;
        int code = res.status == 413 ? codes::TOO_LARGE : res.status == 404 ? codes::NOT_FOUND : codes::BAD_REQUEST;
        std::string text = res.status == 413 ? "The request is too large." : res.status == 404 ? "Not found." : "Bad request.";
        res.set_content(dump(failure(code, text)), JSON_TYPE);
    });
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown";
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        // The detail goes to the log only; the client gets a general text. Exceptions not derived
        // from std::exception are logged as "unknown".
        engine::error("devserver: a request failed: " + what);
        sendJson(res, 500, failure(codes::SERVER_ERROR, "Something went wrong on the server."));
    });
    if (options_.verbose)
        s.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            // Paths only: bodies hold passwords and tokens.
            engine::log("devserver: " + req.method + " " + req.path + " " + std::to_string(res.status));
        });
}

void DevServer::postScript(const httplib::Request& req, httplib::Response& res) {
    const std::string script = req.matches[1].str();
    if (!Protocol::isScript(script)) {
        sendJson(res, 404, failure(codes::NOT_FOUND, "Not found."));
        return;
    }
    // The plan is taken after the name check, so a request for an unknown script never touches the
    // fault list.
    auto plan = faults_.take(script);
    if (plan.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(plan.delayMs));
    // Drop comes before any handling, so a dropped request changes nothing in protocol_. For Drop
    // applyFault() returns false, so the call at the end only ever sees the other kinds.
    if (plan.mutation == FaultKind::Drop && applyFault(plan, req, res) == false) return;

    // The library's own cap is sized for uploads, so scripts need this smaller one. It comes
    // before the nesting scan and the parse, which both walk the whole body.
    if (req.body.size() > options_.maxJsonBody) {
        sendJson(res, 413, failure(codes::TOO_LARGE, "The request is too large."));
    } else if (nestedTooDeep(req.body, 32)) {
        sendJson(res, 400, failure(codes::BAD_REQUEST, "The request is not a JSON object."));
    } else {
        Json body = Json::parse(req.body, nullptr, false);
        // Parsing without exceptions reports bad syntax as a discarded value. Valid JSON that is
        // not an object, such as [], still goes on to handle().
        if (body.is_discarded()) {
            sendJson(res, 400, failure(codes::BAD_REQUEST, "The request is not a JSON object."));
        } else {
            Reply reply = protocol_.handle(script, body);
            sendJson(res, reply.status, reply.body);
        }
    }
    // By now the request has had its full effect; a fault here changes only what the client gets
    // to see, error replies included.
    applyFault(plan, req, res);
}

void DevServer::getFile(const std::string& kind, const std::string& name, const httplib::Request& req,
                        httplib::Response& res) {
    // Downloads and uploads draw from the same "files" entry, so a fault set for it can hit
    // either.
    auto plan = faults_.take("files");
    if (plan.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(plan.delayMs));
    if (plan.mutation == FaultKind::Drop && applyFault(plan, req, res) == false) return;
    auto path = protocol_.staticFile(kind, name);
    // A name that staticFile() does not resolve and a file that cannot be read both end in the
    // same 404. The file is loaded whole, which lets applyFault() cut or alter it like any other
    // body.
    auto bytes = path ? engine::files::readText(*path) : std::nullopt;
    if (!bytes) {
        sendJson(res, 404, failure(codes::NOT_FOUND, "Not found."));
    } else {
        res.status = 200;
        res.set_content(std::move(*bytes), contentTypeFor(name));
    }
    applyFault(plan, req, res);
}

void DevServer::putUpload(const httplib::Request& req, httplib::Response& res) {
    auto plan = faults_.take("files");
    if (plan.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(plan.delayMs));
    // Dropping before acceptUpload() means the sent bytes are not handed over, so the client can
    // test a retry from scratch.
    if (plan.mutation == FaultKind::Drop && applyFault(plan, req, res) == false) return;
    Reply reply = protocol_.acceptUpload(req.matches[1].str(), req.get_header_value("Content-Type"), req.body);
    sendJson(res, reply.status, reply.body);
    applyFault(plan, req, res);
}

// Returns false only for Drop, when no usable reply is left; true means the library should send
// res as it now stands.
bool DevServer::applyFault(const FaultInjector::Plan& plan, const httplib::Request& req, httplib::Response& res) {
    if (!plan.mutation) return true;
    switch (*plan.mutation) {
        // Nothing to do: the caller has already slept for plan.delayMs.
        case FaultKind::Delay: break;
        case FaultKind::Drop:
            if (shutDownConnection(req.local_port, req.remote_port)) return false;
            // Without the socket, the next best thing: headers promising a body that never comes.
            res.set_content_provider(
                1024, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
            return false;
        case FaultKind::Truncate: {
            // The reply stops half-way, with the length of the whole still announced.
            auto full = std::make_shared<std::string>(std::move(res.body));
            std::string type = res.get_header_value("Content-Type");
            // A moved-from string may still hold something, and a non-empty body would be sent in
            // place of the provider's output.
            res.body.clear();
            // The provider runs after the handler has returned, so it shares ownership of the
            // text. For 100 bytes it announces 100, writes the first 50 and returns false, which
            // makes the library give up on the connection.
            res.set_content_provider(full->size(), type, [full](size_t offset, size_t, httplib::DataSink& sink) {
                size_t half = full->size() / 2;
                if (offset < half) sink.write(full->data() + offset, half - offset);
                return false;
            });
            break;
        }
        case FaultKind::Corrupt:
            // Flips bytes at about seven evenly spaced places: a 700-byte body changes at 0, 100,
            // up to 600. Under 14 bytes the step is 1 and every byte changes; the max() keeps it
            // from being 0 below 7. Length and status stay the same.
            for (std::size_t i = 0; i < res.body.size(); i += std::max<std::size_t>(1, res.body.size() / 7))
                res.body[i] = static_cast<char>(res.body[i] ^ 0x5a);
            break;
        // The normal body stays, so the client sees a failing status with an otherwise good reply.
        case FaultKind::Http500: res.status = 500; break;
        // Valid JSON with a success status, but an array where the client expects an envelope
        // object.
        case FaultKind::EmptyArray:
            res.status = 200;
            res.set_content("[]", JSON_TYPE);
            break;
        case FaultKind::Html:
            res.status = 200;
            res.set_content("<!DOCTYPE html><html><head><title>Service unavailable</title></head>"
                            "<body><h1>Service unavailable</h1></body></html>",
                            "text/html");
            break;
    }
    return true;
}

void DevServer::admin(const httplib::Request& req, httplib::Response& res) {
    // The key is checked before the body is looked at.
    if (!equalConstantTime(req.get_header_value("X-Admin-Key"), options_.adminKey)) {
        sendJson(res, 403, failure(codes::NOT_ALLOWED, "Not allowed for this account."));
        return;
    }
    const std::string what = req.matches[1].str();
    // An empty body counts as {}, so a GET needs none. Bad syntax gives a discarded value, which
    // is_object() then refuses.
    Json body = req.body.empty() ? Json::object() : Json::parse(req.body, nullptr, false);
    if (!body.is_object() || req.body.size() > options_.maxJsonBody) {
        sendJson(res, 400, failure(codes::BAD_REQUEST, "The request is not a JSON object."));
        return;
    }
    Members m(body);
    auto done = [&](Json data) { sendJson(res, 200, Json{{"code", codes::OK}, {"data", std::move(data)}}); };
    auto bad = [&](const std::string& why) { sendJson(res, 400, failure(codes::BAD_REQUEST, why)); };
    if (what == "faults") {
        if (req.method == "POST") {
            if (body.value("clear", false)) {
                faults_.clear();
            } else {
                std::string error;
                auto f = FaultInjector::fromJson(body, error);
                if (!f) return bad(error);
                faults_.add(*f);
            }
        }
        // GET and POST both answer with the resulting list; a GET only reads it, while a POST has
        // first cleared it or added one fault.
        return done(faults_.describe());
    }
    if (req.method != "POST") return sendJson(res, 404, failure(codes::NOT_FOUND, "Not found."));
    if (what == "bump") {
        auto id = m.integer("node_id");
        // m gathers problems while members are read, so this check must come before *id is used.
        if (m.failed()) return bad(m.problem());
        auto v = protocol_.bumpVersion(*id);
        // An empty result means no version was bumped, reported as 404.
        if (!v) return sendJson(res, 404, failure(codes::NOT_FOUND, "Not found."));
        return done(Json{{"node_id", *id}, {"version", *v}, {"url", protocol_.packageUrl(*id)}});
    }
    if (what == "app-version") {
        auto version = m.text("app_version");
        // A missing require_update counts as false, while app_version has to be there, since it is
        // dereferenced after the check.
        auto require = m.flag("require_update", false);
        if (m.failed()) return bad(m.problem());
        protocol_.setAppVersion(*version, require.value_or(false));
        return done(true);
    }
    if (what == "expire-tokens") {
        auto account = m.text("account", false);
        if (m.failed()) return bad(m.problem());
        // Without an account in the body, expireSessions() receives an empty string.
        return done(Json{{"expired", protocol_.expireSessions(account.value_or(""))}});
    }
    sendJson(res, 404, failure(codes::NOT_FOUND, "Not found."));
}

}  // namespace devserver
