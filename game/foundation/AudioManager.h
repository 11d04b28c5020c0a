#pragma once
// The scene's sound bank: the active AudioItems below it, asked for by object name.
#include <string_view>
#include <vector>

#include "game/foundation/AudioItem.h"
#include "game/foundation/Singleton.h"

class AudioManager : public Singleton<AudioManager> {
public:
    static void Describe(engine::TypeBuilder<AudioManager>&) {}

    // The first item whose object bears exactly that name, or null: callers play nothing then.
    AudioItem* GetItem(std::string_view name);
    const std::vector<engine::Ref<AudioItem>>& Items();

    void Start() override;

private:
    void Collect();

    std::vector<engine::Ref<AudioItem>> items;
    bool collected_ = false;
};
