/*
 * Runs each real request on its own thread through libcurl, or replays scripted answers behind the
 * same HttpJob interface. A CurlJob starts working in its constructor; the worker fills response_
 * and then sets done_, and the polling thread reads the response only after seeing that flag.
 * ScriptedJob has no thread and moves forward one step per Done call, so its timing depends on how
 * often it is polled.
 */
#include "engine/platform/HttpTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace engine {
namespace {

// The global set-up belongs once in a process, and jobs can start at the same time on different
// threads; call_once makes the others wait until it is finished.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

class CurlJob final : public HttpJob {
public:
    CurlJob(std::string url, double timeout, size_t maxBody)
        : url_(std::move(url)), timeout_(timeout), maxBody_(maxBody) {
        worker_ = std::thread([this] { Run(); });
    }
    // Blocks until the worker has left, as it uses this object's members. A running transfer
    // notices cancel_ at libcurl's next progress callback.
    ~CurlJob() override {
        cancel_ = true;
        if (worker_.joinable()) worker_.join();
    }
    bool Done() override { return done_.load(std::memory_order_acquire); }
    float Progress() const override { return progress_.load(); }
    HttpResponse Response() override { return Done() ? response_ : HttpResponse{WebResult::InProgress}; }

private:
    static size_t OnWrite(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<CurlJob*>(user);
        size_t n = size * count;
        // Checked before appending, so body_ stays within the limit: with a limit of 100 and 90
        // bytes held, a block of 10 fits and one of 11 ends the transfer.
        if (self->body_.size() + n > self->maxBody_) {
            self->tooBig_ = true;
            return 0;  // makes libcurl stop with a write error
        }
        self->body_.append(data, n);
        return n;
    }
    static int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
        auto* self = static_cast<CurlJob*>(user);
        if (dlTotal > 0)
            self->progress_ = std::clamp(static_cast<float>(dlNow) / static_cast<float>(dlTotal), 0.0f, 1.0f);
        return self->cancel_ ? 1 : 0;
    }

    void Run() {
        GlobalInit();
        HttpResponse r;
        CURL* h = curl_easy_init();
        if (!h) {
            r.result = WebResult::ConnectionError;
            r.error = "cannot start a request";
            Finish(std::move(r));
            return;
        }
        char errbuf[CURL_ERROR_SIZE] = {0};
        // Rounds up so that a tiny time-out such as 0.0002 seconds becomes 1 ms rather than 0,
        // which libcurl reads as no limit.
        long ms =
            std::isfinite(timeout_) && timeout_ > 0 ? static_cast<long>(std::ceil(timeout_ * 1000)) : 10000;
        curl_easy_setopt(h, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        // Keeps libcurl from using signals for its time-outs, which do not mix with several
        // threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, ms);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, ms);
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CurlJob::OnWrite);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
        // Without this libcurl does not call the progress callback, and both progress and
        // cancelling would stop working.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CurlJob::OnProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
        CURLcode code = curl_easy_perform(h);
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(h);

        r.status = status;
        r.result = tooBig_ ? WebResult::DataProcessingError : CurlTransport::Classify(code, status);
        if (tooBig_)
            r.error = "the page is larger than " + std::to_string(maxBody_) + " bytes";
        else if (code != CURLE_OK)
            r.error = errbuf[0] ? errbuf : curl_easy_strerror(code);
        else if (status >= 400)
            r.error = "HTTP status " + std::to_string(status);
        // Moved over on failure too, so the page sent with a 404 can still be read.
        r.body = std::move(body_);
        Finish(std::move(r));
    }
    void Finish(HttpResponse r) {
        response_ = std::move(r);
        // A body of unknown size leaves progress at 0 until here; a success ends at 1 all the
        // same.
        if (response_.result == WebResult::Success) progress_ = 1.0f;
        // Must come last: the release store makes response_ visible to a thread that reads true
        // from Done.
        done_.store(true, std::memory_order_release);
    }

    std::string url_;
    double timeout_;
    size_t maxBody_;
    std::string body_;
    bool tooBig_ = false;
    HttpResponse response_;
    std::atomic<bool> done_{false}, cancel_{false};
    std::atomic<float> progress_{0};
    std::thread worker_;
};

class ScriptedJob final : public HttpJob {
public:
    // At least one poll, which also keeps Progress from dividing by zero. With 3 polls Done gives
    // false, false, true and progress goes 1/3, 2/3, 1.
    ScriptedJob(HttpResponse r, int polls) : response_(std::move(r)), polls_(std::max(1, polls)) {}
    bool Done() override {
        if (seen_ < polls_) ++seen_;
        return seen_ >= polls_;
    }
    float Progress() const override { return static_cast<float>(seen_) / static_cast<float>(polls_); }
    HttpResponse Response() override {
        return seen_ >= polls_ ? response_ : HttpResponse{WebResult::InProgress};
    }

private:
    HttpResponse response_;
    int polls_;
    int seen_ = 0;
};

}  // namespace

WebResult CurlTransport::Classify(int curlCode, long httpStatus) {
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_OK:
            // A completed transfer can still be a failure: 204 is a success, but 404 is not, and
            // neither is status 0, where no HTTP status arrived.
            return httpStatus >= 400 || httpStatus < 100 ? WebResult::ProtocolError : WebResult::Success;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_HTTP3:
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_HTTP_RETURNED_ERROR:
            return WebResult::ProtocolError;
        case CURLE_PARTIAL_FILE:
        case CURLE_WRITE_ERROR:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_FILESIZE_EXCEEDED:
        case CURLE_OUT_OF_MEMORY:
            return WebResult::DataProcessingError;
        default:
            return WebResult::ConnectionError;  // refused, unreachable, timed out, TLS...
    }
}

std::unique_ptr<HttpJob> CurlTransport::Get(const std::string& url, double timeoutSeconds) {
    return std::make_unique<CurlJob>(url, timeoutSeconds, maxBody_);
}

void ScriptedTransport::Push(WebResult result, long status, int polls) {
    HttpResponse r;
    r.result = result;
    r.status = status;
    if (result != WebResult::Success) r.error = "scripted " + std::string(EnumName(result));
    Push(std::move(r), polls);
}

std::unique_ptr<HttpJob> ScriptedTransport::Get(const std::string& url, double) {
    // Recorded before the script is consulted, so requests answered by the fallback are listed
    // too.
    urls_.push_back(url);
    if (script_.empty()) return std::make_unique<ScriptedJob>(fallback_, 1);
    Step s = std::move(script_.front());
    script_.pop_front();
    return std::make_unique<ScriptedJob>(std::move(s.response), s.polls);
}

}  // namespace engine
