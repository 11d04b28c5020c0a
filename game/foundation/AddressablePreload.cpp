/*
 * Starts loading a list of assets early if there is a connection. Start runs the check, success
 * raises OnConnected, and Download, subscribed while the component is enabled, requests the whole
 * list without waiting between items. Load failures go to AddressablePreloadLogger, which the
 * indicator controller asks whether to show its error image.
 */
#include "game/foundation/AddressablePreload.h"

#include "engine/platform/Platform.h"

TY_REGISTER(AddressablePreload);
TY_REGISTER(AddressableErrorIndicatorController);

void AddressablePreload::OnEnable() {
    connected_ = OnConnected.Subscribe(this, &AddressablePreload::Download);
}

void AddressablePreload::OnDisable() {
    OnConnected.Unsubscribe(connected_);
    connected_ = 0;
}

void AddressablePreload::Start() {
    // The check runs over several frames, so its callback looks the component up through a Ref.
    engine::Ref<AddressablePreload> self(this);
    StartRoutine(CheckInternetConnection([self] {
        if (AddressablePreload* p = self.Get()) p->OnConnected.Raise();
    }));
}

engine::Routine AddressablePreload::CheckInternetConnection(std::function<void()> OnConnection) {
    auto request = engine::Platform().connectivity().Check();
    const double started = engine::Time::realtimeSinceStartup();
    bool timedOut = false;
    while (request && !request->isDone()) {
        if (engine::Time::realtimeSinceStartup() - started >= connectionTimeout) {
            timedOut = true;
            break;
        }
        co_await engine::NextFrame{};
    }
    // A late answer counts as no connection: the result is read only if the request exists and
    // finished in time.
    const bool ok = request && !timedOut && request->result() == engine::WebResult::Success;
    request.reset();
    if (ok) {
        if (OnConnection) OnConnection();
        co_return;
    }
    engine::Log::Info("AddressablePreload: no connection{}; nothing preloaded",
                         timedOut ? " (timed out)" : "");
    OnError.Raise();
}

void AddressablePreload::Download() {
    engine::Log::Info("Downloading assets!!");
    auto& assets = engine::Platform().assets();
    for (const engine::AssetReference& ref : assetReference) {
        auto op = assets.LoadAsset(ref);
        if (!op) {
            // Without an operation there is no completed event to report the failure, so it is
            // registered here.
            AddressablePreloadLogger::RegisterError();
            continue;
        }
        loads_.push_back(op);
        // Copied for the callback, which can run after this loop has ended.
        std::string key = ref.path;
        op->completed.Subscribe(this, [key](engine::AsyncOperation& done) {
            // The event passes the base type; the cast holds because the operation came from
            // LoadAsset.
            auto& a = static_cast<engine::AssetOperation&>(done);
            if (a.status() == engine::AssetStatus::Failed) {
                engine::Log::Error("GetAddressable-address-AsyncOperationStatus.Failed");
                engine::Log::Error("{}\n{}\n{}\n{}", a.error(), "", "Key: " + key, "");
                AddressablePreloadLogger::RegisterError();
                return;
            }
            engine::Log::Info("GetAddressable-address-AsyncOperationStatus.{}",
                              a.status() == engine::AssetStatus::Succeeded ? "Succeeded" : "None");
        });
    }
}

void AddressableErrorIndicatorController::CheckError() {
    if (engine::GameObject* mark = _errorImage.Get())
        mark->SetActive(AddressablePreloadLogger::IsThereError());
    // The method is given by name as text, so renaming HideErrorIndicator means changing this
    // string too.
    Invoke("HideErrorIndicator", 1.0f);
}

void AddressableErrorIndicatorController::HideErrorIndicator() {
    if (engine::GameObject* mark = _errorImage.Get()) mark->SetActive(false);
}
