#include "support/linux/loopback_service.h"

#include <httplib.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "support/linux/test_certificates.h"

namespace nivolet::testing {
namespace {

// How long wait_for_requests waits before it throws.
constexpr auto kArrivalLimit = std::chrono::seconds(60);
// Size of the buffer a generated body is written through, so each write to the client holds at
// most 64 KiB.
constexpr std::size_t kGeneratedPiece = 64 * 1024;
constexpr std::string_view kLoopback = "127.0.0.1";

std::string lower(std::string text) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The server adds these for its handlers; no client sent them.
bool added_by_server(const std::string& lower_name) {
    return lower_name == "remote_addr" || lower_name == "remote_port" || lower_name == "local_addr" ||
           lower_name == "local_port";
}

// Copies a request into plain fields. The query is the text after the first '?' of the target, and
// header names are lower-cased so lookups need not match the client's case.
RecordedRequest record(const httplib::Request& request) {
    RecordedRequest recorded;
    recorded.method = request.method;
    recorded.path = request.path;
    const auto question = request.target.find('?');
    if (question != std::string::npos) recorded.query = request.target.substr(question + 1);
    for (const auto& [name, value] : request.headers) {
        auto key = lower(name);
        if (!added_by_server(key)) recorded.headers.emplace(std::move(key), value);
    }
    recorded.body = request.body;
    return recorded;
}

std::filesystem::path make_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nivolet-loopback-XXXXXX").string();
    // mkdtemp fills in the trailing XXXXXX in place, so pattern then names the folder it made.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

}  // namespace

// The lookup is exact, so the name passed must already be in lower case.
std::optional<std::string> RecordedRequest::header(const std::string& lower_case_name) const {
    const auto found = headers.find(lower_case_name);
    if (found == headers.end()) return std::nullopt;
    return found->second;
}

ScriptedReply ScriptedReply::answer(int status, std::string body, std::string content_type) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.content_type = std::move(content_type);
    return reply;
}

ScriptedReply ScriptedReply::redirect(int status, std::string location) {
    // The status is the caller's, with a short plain-text body and a Location header.
    ScriptedReply reply = answer(status, "moved", "text/plain");
    reply.headers.emplace_back("Location", std::move(location));
    return reply;
}

// Sends first_bytes, then one more byte after each interval until release or until the client goes
// away.
ScriptedReply ScriptedReply::dripping(std::string first_bytes, std::chrono::milliseconds interval) {
    ScriptedReply reply = answer(200, std::move(first_bytes));
    reply.drip = interval;
    return reply;
}

// The body is size bytes long and is filled by generator, piece by piece, as the client reads.
ScriptedReply ScriptedReply::generated(std::uint64_t size, BodyGenerator generator,
                                       std::string content_type) {
    ScriptedReply reply = answer(200, {}, std::move(content_type));
    reply.generator = std::move(generator);
    reply.generated_size = size;
    return reply;
}

ScriptedReply ScriptedReply::hanging() {
    ScriptedReply reply;
    reply.hang = true;
    return reply;
}

// For HTTPS, the certificate of the authority that signed the server's certificate is written to a
// file in a fresh temporary folder, where clients can be pointed at it. The destructor removes
// that folder.
LoopbackService::LoopbackService(Scheme scheme) : scheme_(scheme) {
    if (scheme == Scheme::https) {
        const auto certificates = TestCertificates::make();
        folder_ = make_folder();
        authority_file_ = folder_ / "authority.pem";
        std::ofstream(authority_file_) << certificates.authority_pem();
        server_ =
            std::make_unique<httplib::SSLServer>(certificates.server.get(), certificates.server_key.get());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    if (!server_->is_valid()) throw std::runtime_error("the loopback service cannot start");

    // Records and routes under the lock, then runs the script and serves after leaving it, so a
    // slow reply does not block other requests or waiting tests.
    const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        const RecordedRequest recorded = record(request);
        ReplyScript script;
        {
            const std::lock_guard lock(mutex_);
            requests_.push_back(recorded);
            changed_.notify_all();
            const auto found = routes_.find(recorded.path);
            // The script is copied out, so a later route for the same path does not change a
            // request already being handled.
            if (found != routes_.end()) script = found->second;
        }
        ScriptedReply reply;
        if (script) {
            reply = script(recorded);
        } else {
            reply.status = 404;
            reply.body = "not found";
            reply.content_type = "text/plain";
        }
        serve(recorded, std::move(reply), &response);
    };
    // Both patterns match every path, so all GET and POST requests reach handle and are recorded,
    // and unknown paths get 404 from there.
    server_->Get(".*", handle);
    server_->Post(".*", handle);
    // bind_to_any_port gives the port the system chose, or a value of zero or less when binding
    // fails.
    port_ = server_->bind_to_any_port(std::string(kLoopback));
    if (port_ <= 0) throw std::runtime_error("the loopback service cannot bind");
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        listening_ended_ = true;
    });
    // A stop before the accept loop runs would be lost, so the service is ready only once it runs.
    while (!server_->is_running() && !listening_ended_) std::this_thread::yield();
    // The loop ended because listening had already stopped; the thread is joined before throwing
    // so it is not left running.
    if (listening_ended_) {
        thread_.join();
        throw std::runtime_error("the loopback service stopped at once");
    }
}

LoopbackService::~LoopbackService() {
    // Release comes first, so handlers held in a hang, delay or drip return instead of waiting.
    release();
    server_->stop();
    if (thread_.joinable()) thread_.join();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

LoopbackService& LoopbackService::route(const std::string& path, ScriptedReply reply) {
    // Every request on the path gets its own copy of the same reply.
    return route(path, [reply](const RecordedRequest&) { return reply; });
}

LoopbackService& LoopbackService::route(const std::string& path, ReplyScript script) {
    const std::lock_guard lock(mutex_);
    // Routing the same path again replaces the earlier script.
    routes_[path] = std::move(script);
    return *this;
}

std::string LoopbackService::origin() const {
    return std::string(scheme_ == Scheme::https ? "https://" : "http://") + std::string(kLoopback) + ":" +
           std::to_string(port_);
}

std::vector<RecordedRequest> LoopbackService::requests() {
    const std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> LoopbackService::wait_for_requests(std::size_t count) {
    return wait_for_requests(count, [](const RecordedRequest&) { return true; });
}

std::vector<RecordedRequest> LoopbackService::wait_for_requests(
    std::size_t count, const std::function<bool(const RecordedRequest&)>& which) {
    std::unique_lock lock(mutex_);
    std::vector<RecordedRequest> picked;
    // Rebuilt from the start on each wakeup: it takes the first count matching requests in arrival
    // order, so the result holds exactly count entries.
    const auto arrived = [&] {
        picked.clear();
        for (const auto& request : requests_) {
            if (picked.size() < count && which(request)) picked.push_back(request);
        }
        return picked.size() == count;
    };
    // A release also ends the wait. Then, as on timeout, fewer than count matching requests means
    // failure. For example, with count 2 and one match at release, it throws.
    if (!changed_.wait_for(lock, kArrivalLimit, [&] { return arrived() || released_; }) ||
        picked.size() < count)
        throw std::runtime_error("the expected requests did not arrive");
    return picked;
}

void LoopbackService::release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

bool LoopbackService::wait_released(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // True when release came within limit, false on timeout.
    return changed_.wait_for(lock, limit, [&] { return released_; });
}

std::vector<std::string> LoopbackService::abandoned_drips() {
    const std::lock_guard lock(mutex_);
    return abandoned_drips_;
}

// The response arrives untyped and is cast back to httplib::Response. Cases are tried in this
// order: hang, delay, headers, drip, generated body, plain content.
void LoopbackService::serve(const RecordedRequest& request, ScriptedReply reply, void* response_pointer) {
    auto& response = *static_cast<httplib::Response*>(response_pointer);
    if (reply.hang) {
        std::unique_lock lock(mutex_);
        // Holds this request until release, then answers 503.
        changed_.wait(lock, [&] { return released_; });
        response.status = 503;
        return;
    }
    // A release during the delay answers 503 instead of the scripted reply.
    if (reply.delay.count() > 0 && wait_released(reply.delay)) {
        response.status = 503;
        return;
    }
    for (const auto& [name, value] : reply.headers) response.set_header(name, value);
    if (reply.drip) {
        const auto interval = *reply.drip;
        response.status = 200;
        response.set_chunked_content_provider(
            reply.content_type,
            [this, interval, body = reply.body](std::size_t offset, httplib::DataSink& sink) {
                // The first call sends the scripted bytes. Each call then waits interval and sends
                // one byte, and a release within the wait ends the stream.
                if (offset == 0 && !body.empty()) {
                    if (!sink.write(body.data(), body.size())) return false;
                }
                if (wait_released(interval)) return false;
                return sink.write("x", 1);
            },
            // A drip never ends by itself: unless the service ended it, the client went away.
            [this, path = request.path](bool) {
                const std::lock_guard lock(mutex_);
                if (released_) return;
                abandoned_drips_.push_back(path);
                changed_.notify_all();
            });
        return;
    }
    // The server sends nothing at all for a provider of no length, so an empty body is plain content.
    if (reply.generator && reply.generated_size > 0) {
        // The content provider sends this status in place of reply.status.
        response.status = 200;
        response.set_content_provider(
            static_cast<std::size_t>(reply.generated_size), reply.content_type,
            [this, generator = reply.generator, interval = reply.piece_interval,
             piece = std::string(kGeneratedPiece, '\0')](std::size_t offset, std::size_t length,
                                                         httplib::DataSink& sink) mutable {
                // Each piece after the first waits interval; a release during that wait ends the
                // body early.
                if (offset > 0 && interval.count() > 0 && wait_released(interval)) return false;
                // The server may ask for more than the buffer holds; each call sends at most 64
                // KiB, and the server calls again from the new offset.
                const std::span<char> out(piece.data(), std::min(length, piece.size()));
                // The generator fills the buffer with the bytes that begin at offset, so the body
                // does not depend on how it is split.
                generator(offset, out);
                return sink.write(out.data(), out.size());
            });
        return;
    }
    // Used by answer, redirect, and a generated reply of size zero.
    response.status = reply.status;
    response.set_content(reply.body, reply.content_type);
}

}  // namespace nivolet::testing
