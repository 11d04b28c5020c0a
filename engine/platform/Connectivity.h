#pragma once
// The connectivity check: one GET of a configured page, with a time-out, progress and a result.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/platform/HttpTransport.h"
#include "engine/platform/PlatformService.h"

namespace engine {

// A web request as the game sees it; done on the frame its answer is picked up.
class WebRequest : public AsyncOperation {
public:
    explicit WebRequest(std::string url) : url_(std::move(url)) {}
    const std::string& url() const { return url_; }
    WebResult result() const { return result_; }
    long responseCode() const { return response_.status; }
    const std::string& text() const { return response_.body; }
    // 0..1 while the body arrives.
    float downloadProgress() const { return progress(); }

private:
    friend class Connectivity;
    std::string url_;
    WebResult result_ = WebResult::InProgress;
    HttpResponse response_;
};

class Connectivity : public PlatformService {
public:
    explicit Connectivity(std::unique_ptr<HttpTransport> transport);
    ~Connectivity() override;

    // The page the check asks for. Empty (the default): every check is a connection error at
    // once, so nothing contacts a host unless a page was set.
    void SetAddress(std::string url) { address_ = std::move(url); }
    const std::string& address() const { return address_; }
    void SetTimeout(double seconds) { timeout_ = seconds > 0 ? seconds : timeout_; }
    double timeout() const { return timeout_; }
    // Requests in flight keep their old transport's answer.
    void SetTransport(std::unique_ptr<HttpTransport> transport);
    HttpTransport& transport() { return *transport_; }

    std::shared_ptr<WebRequest> Check() { return Get(address_); }
    std::shared_ptr<WebRequest> Get(const std::string& url);
    size_t inFlight() const { return jobs_.size(); }

    void Tick(float unscaledDt) override;

private:
    struct Job {
        std::shared_ptr<WebRequest> request;
        std::unique_ptr<HttpJob> job;
    };
    static void Finish(WebRequest& r, HttpResponse response);

    std::unique_ptr<HttpTransport> transport_;
    std::vector<std::unique_ptr<HttpTransport>> retired_;  // kept while their jobs run
    std::vector<Job> jobs_;
    std::string address_;
    double timeout_ = 10.0;
};

}  // namespace engine
