#pragma once
// Data-privacy region: whether the player is in a region with consent rules, and the
// publisher's privacy settings screen.
#include "engine/platform/PlatformService.h"

namespace engine {

class Privacy : public PlatformService {
public:
    virtual bool IsProtectedRegion() const = 0;
    virtual void OpenSettingsScreen() = 0;
};

// This build collects nothing, so no region needs consent; the screen request is logged.
class LocalPrivacy final : public Privacy {
public:
    bool IsProtectedRegion() const override { return protectedRegion_; }
    void OpenSettingsScreen() override;
    // Lets tests play the protected-region paths.
    void SetProtectedRegion(bool on) { protectedRegion_ = on; }
    int screensOpened() const { return screensOpened_; }

private:
    bool protectedRegion_ = false;
    int screensOpened_ = 0;
};

}  // namespace engine
