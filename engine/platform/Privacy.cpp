/*
 * Counts privacy screen requests, readable through screensOpened(), and opens no screen.
 */
#include "engine/platform/Privacy.h"

#include "engine/core/Log.h"

namespace engine {

void LocalPrivacy::OpenSettingsScreen() {
    ++screensOpened_;
    Log::Info(
        "Privacy: settings screen requested; this build keeps no personal data, so there is nothing to set");
}

}  // namespace engine
