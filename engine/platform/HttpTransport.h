#pragma once
// How a web request reaches the network: libcurl on a worker thread, or a scripted stand-in.
#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/FieldCodecs.h"

namespace engine {

enum class WebResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

struct HttpResponse {
    WebResult result = WebResult::ConnectionError;
    long status = 0;  // HTTP status, 0 when none arrived
    std::string body;
    std::string error;  // why it failed, for the log
};

// One request in flight. Polled on the main thread.
class HttpJob {
public:
    virtual ~HttpJob() = default;  // cancels a request still running
    virtual bool Done() = 0;
    virtual float Progress() const = 0;  // 0..1 of the body, 0 while unknown
    // Valid once Done().
    virtual HttpResponse Response() = 0;
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual std::unique_ptr<HttpJob> Get(const std::string& url, double timeoutSeconds) = 0;
};

// libcurl, one worker thread per request so a frame never waits for the network.
class CurlTransport final : public HttpTransport {
public:
    // Bodies above this are a data-processing error (the check only needs a small page).
    explicit CurlTransport(size_t maxBodyBytes = 4u << 20) : maxBody_(maxBodyBytes) {}
    std::unique_ptr<HttpJob> Get(const std::string& url, double timeoutSeconds) override;

    // The result that a libcurl code and an HTTP status map to.
    static WebResult Classify(int curlCode, long httpStatus);

private:
    size_t maxBody_;
};

// Answers from a list, in order, each after its number of polls; tests and offline runs.
class ScriptedTransport final : public HttpTransport {
public:
    struct Step {
        HttpResponse response;
        int polls = 1;  // Done() turns true at this poll
    };
    void Push(HttpResponse r, int polls = 1) { script_.push_back({std::move(r), polls}); }
    void Push(WebResult result, long status = 0, int polls = 1);
    // Used once the list is empty.
    void SetFallback(HttpResponse r) { fallback_ = std::move(r); }
    std::unique_ptr<HttpJob> Get(const std::string& url, double timeoutSeconds) override;
    const std::vector<std::string>& urls() const { return urls_; }

private:
    std::deque<Step> script_;
    HttpResponse fallback_{WebResult::Success, 200, "", ""};
    std::vector<std::string> urls_;
};

}  // namespace engine

TY_ENUM(engine::WebResult, {engine::WebResult::InProgress, "InProgress"},
        {engine::WebResult::Success, "Success"}, {engine::WebResult::ConnectionError, "ConnectionError"},
        {engine::WebResult::ProtocolError, "ProtocolError"},
        {engine::WebResult::DataProcessingError, "DataProcessingError"});
