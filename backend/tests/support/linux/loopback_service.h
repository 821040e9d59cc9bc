#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace nivolet::testing {

// One request as the service received it. Header names are lower case.
struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;  // raw, without "?"
    std::multimap<std::string, std::string> headers;
    std::string body;

    std::optional<std::string> header(const std::string& lower_case_name) const;
};

// Writes the bytes of a generated body that begin at `offset` into `out`.
using BodyGenerator = std::function<void(std::uint64_t offset, std::span<char> out)>;

struct ScriptedReply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds delay{0};  // before the reply is sent
    bool hang = false;                   // never answers while the service runs
    // Sends a status-200 reply whose body never ends: one byte each interval while the service runs.
    std::optional<std::chrono::milliseconds> drip;
    // Sends a status-200 reply of `generated_size` bytes made as they are sent, never held whole.
    BodyGenerator generator;
    std::uint64_t generated_size = 0;
    std::chrono::milliseconds piece_interval{0};  // between the pieces of a generated body

    static ScriptedReply answer(int status, std::string body, std::string content_type = "application/json");
    static ScriptedReply redirect(int status, std::string location);
    static ScriptedReply dripping(std::string first_bytes, std::chrono::milliseconds interval);
    static ScriptedReply hanging();
    static ScriptedReply generated(std::uint64_t size, BodyGenerator generator,
                                   std::string content_type = "application/octet-stream");
};

using ReplyScript = std::function<ScriptedReply(const RecordedRequest&)>;

// A real web service on 127.0.0.1 (HTTPS with a certificate made at start, or plain HTTP), with scripted
// routes and a recorder of every request. Unscripted paths answer 404.
class LoopbackService {
public:
    enum class Scheme { https, http };

    explicit LoopbackService(Scheme scheme = Scheme::https);
    ~LoopbackService();
    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;

    LoopbackService& route(const std::string& path, ScriptedReply reply);
    LoopbackService& route(const std::string& path, ReplyScript script);

    std::string origin() const;  // "https://127.0.0.1:PORT"
    int port() const { return port_; }
    // The authority's certificate (PEM) that a client must trust; empty for plain HTTP.
    const std::filesystem::path& authority_file() const { return authority_file_; }

    std::vector<RecordedRequest> requests();
    // The first `count` requests once they have arrived; throws when they do not come within a minute.
    std::vector<RecordedRequest> wait_for_requests(std::size_t count);
    // The same for the requests that `which` picks.
    std::vector<RecordedRequest> wait_for_requests(std::size_t count,
                                                   const std::function<bool(const RecordedRequest&)>& which);
    // Ends every hanging and dripping reply.
    void release();
    // The paths of dripping replies whose client went away before the service ended them.
    std::vector<std::string> abandoned_drips();

private:
    void serve(const RecordedRequest& request, ScriptedReply reply, void* response);
    bool wait_released(std::chrono::milliseconds limit);

    Scheme scheme_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> listening_ended_{false};
    int port_ = 0;
    std::filesystem::path folder_;
    std::filesystem::path authority_file_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, ReplyScript> routes_;
    std::vector<RecordedRequest> requests_;
    std::vector<std::string> abandoned_drips_;
    bool released_ = false;
};

}  // namespace nivolet::testing
