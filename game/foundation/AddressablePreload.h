#pragma once
// Downloads a list of delivered assets in the background so later loads find them cached, and
// keeps a process-wide record of any that failed, shown as a mark on the map screen.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/AssetDelivery.h"
#include "engine/platform/HttpTransport.h"

struct AddressablePreloadLogger {
    static bool IsThereError() { return isThereError_; }
    static void RegisterError() { isThereError_ = true; }
    // Back to a fresh process (tests start one this way).
    static void ResetProcessState() { isThereError_ = false; }

private:
    static inline bool isThereError_ = false;
};

class AddressablePreload : public engine::Component {
public:
    engine::Event<> OnError;
    engine::Event<> OnConnected;
    std::vector<engine::AssetReference> assetReference;
    // Real seconds the connectivity check may take.
    float connectionTimeout = 10;

    static void Describe(engine::TypeBuilder<AddressablePreload>& t) {
        t.Field("assetReference", &AddressablePreload::assetReference);
        t.Field("connectionTimeout", &AddressablePreload::connectionTimeout);
    }

    void Download();
    engine::Routine CheckInternetConnection(std::function<void()> OnConnection);

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    engine::SubscriptionId connected_ = 0;
    std::vector<std::shared_ptr<engine::AssetOperation>> loads_;  // never released: kept cached
};

// The error mark of the map screen.
class AddressableErrorIndicatorController : public engine::Component {
public:
    engine::Ref<engine::GameObject> _errorImage;

    static void Describe(engine::TypeBuilder<AddressableErrorIndicatorController>& t) {
        t.Field("_errorImage", &AddressableErrorIndicatorController::_errorImage);
        t.Method("CheckError", &AddressableErrorIndicatorController::CheckError);
        t.Method("HideErrorIndicator", &AddressableErrorIndicatorController::HideErrorIndicator);
    }

    void CheckError();
    void HideErrorIndicator();
};
