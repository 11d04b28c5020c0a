#pragma once
// The scene's sound bank: the active AudioItems below it, asked for by object name.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/foundation/AudioItem.h"
#include "game/foundation/Singleton.h"

class AudioManager : public Singleton<AudioManager> {
public:
    static void Describe(engine::TypeBuilder<AudioManager>&) {}

    // The first item whose object bears exactly that name, or null: callers play nothing then.
    AudioItem* GetItem(std::string_view name);
    // As GetItem, without the warning for a name that is not there.
    bool HasItem(std::string_view name);
    const std::vector<engine::Ref<AudioItem>>& Items();

    void Start() override;

private:
    void Collect();

    AudioItem* Find(std::string_view name);

    std::vector<engine::Ref<AudioItem>> items;
    std::set<std::string, std::less<>> warned_;  // unknown names, said once each
    bool collected_ = false;
};
