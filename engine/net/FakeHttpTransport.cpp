/*
 * Settles each request's result inside start() and holds it in a pending list until poll() has
 * counted it down. A rule for the exact method and address comes first, then the handler, then a
 * connection error. No network or clock is involved, so a test controls arrival purely by how
 * often it polls.
 */
#include "engine/net/FakeHttpTransport.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine::net {

void FakeHttpTransport::on(HttpMethod method, const std::string& url, Reply reply) {
    rules_[{method, url}] = std::move(reply);
}

HttpTransport::Id FakeHttpTransport::start(const HttpRequest& request, const HttpLimits& limits) {
    // Recorded before a reply is chosen, so requests that fail are listed too.
    requests_.push_back(request);
    Reply reply;
    if (auto it = rules_.find({request.method, request.url}); it != rules_.end())
        reply = it->second;
    else if (handler_)
        reply = handler_(request);
    else
        reply = fail("No scripted reply");

    // The same classification and texts as the real transport.
    HttpResult r;
    if (reply.connectionError) {
        r.outcome = HttpOutcome::ConnectionError;
        r.error = *reply.connectionError;
    } else if (reply.body.size() > limits.maxDownloadBytes) {
        r.outcome = HttpOutcome::ConnectionError;
        r.error = kSizeCapText;
    } else {
        r.status = reply.status;
        r.body.assign(reply.body.begin(), reply.body.end());
        // Redirects are not followed here: a scripted 302 comes back as a success with status 302.
        r.outcome = reply.status >= 400 ? HttpOutcome::ProtocolError : HttpOutcome::Success;
        if (reply.status >= 400) r.error = statusLine(reply.status);
    }
    Id id = nextId_++;
    // A count of 0 or less is raised to 1, the next poll.
    pending_.push_back({id, std::max(reply.polls, 1), std::move(r)});
    return id;
}

void FakeHttpTransport::cancel(Id id) {
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.id == id; }),
                   pending_.end());
}

std::vector<HttpTransport::Completion> FakeHttpTransport::poll() {
    std::vector<Completion> done;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // A reply with polls = 3 goes to 2, then 1, and is delivered on the third call.
        if (--it->pollsLeft <= 0) {
            done.push_back({it->id, std::move(it->result)});
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    return done;
}

HttpTransport::Progress FakeHttpTransport::progress(Id) const { return {}; }

void FakeHttpTransport::wait(int timeoutMs) {
    // Held replies wait for polls, not for time, so sleeping with one pending would only slow the
    // test.
    if (pending_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(std::max(timeoutMs, 0)));
}

}  // namespace engine::net
