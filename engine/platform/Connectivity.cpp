/*
 * Starts GET requests and hands back WebRequest objects that stay in progress until a later Tick
 * finds their job done. Tick polls the jobs, passes progress on and lets Finish move the answer
 * into the request and complete or fail it. An empty address is the exception: that request has
 * already failed when Get returns.
 */
#include "engine/platform/Connectivity.h"

#include "engine/core/Log.h"

namespace engine {

Connectivity::Connectivity(std::unique_ptr<HttpTransport> transport) : transport_(std::move(transport)) {
    if (!transport_) transport_ = std::make_unique<ScriptedTransport>();
}

Connectivity::~Connectivity() {
    jobs_.clear();  // joins workers before their transports go
}

void Connectivity::SetTransport(std::unique_ptr<HttpTransport> transport) {
    if (!transport) return;
    retired_.push_back(std::move(transport_));
    transport_ = std::move(transport);
}

void Connectivity::Finish(WebRequest& r, HttpResponse response) {
    // Result and response are stored before the request is completed or failed, so they are in
    // place for whoever reacts to that.
    r.result_ = response.result;
    r.response_ = std::move(response);
    if (r.result_ == WebResult::Success) {
        r.Complete();
    } else {
        Log::Info("Connectivity: GET '{}' ended with {}: {}", r.url_, EnumName(r.result_), r.response_.error);
        r.Fail(r.response_.error.empty() ? EnumName(r.result_) : r.response_.error);
    }
}

std::shared_ptr<WebRequest> Connectivity::Get(const std::string& url) {
    auto r = std::make_shared<WebRequest>(url);
    if (url.empty()) {
        // Not a failure: without a page to ask the game simply plays offline.
        Log::Info("Connectivity: offline (no address is set)");
        r->result_ = WebResult::ConnectionError;
        r->response_ = HttpResponse{WebResult::ConnectionError, 0, "", "offline"};
        r->Fail("offline");
        return r;
    }
    jobs_.push_back({r, transport_->Get(url, timeout_)});
    return r;
}

void Connectivity::Tick(float) {
    std::vector<Job> done;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (it->job->Done()) {
            done.push_back(std::move(*it));
            it = jobs_.erase(it);
        } else {
            it->request->SetProgress(it->job->Progress());
            ++it;
        }
    }
    // Finished jobs have left jobs_ by now, so a Get made in reaction could add to it without
    // disturbing the loop above.
    for (auto& j : done) Finish(*j.request, j.job->Response());
    if (jobs_.empty()) retired_.clear();
}

}  // namespace engine
