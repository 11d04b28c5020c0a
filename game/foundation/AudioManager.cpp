#include "game/foundation/AudioManager.h"

#include "engine/core/Log.h"

TY_REGISTER(AudioManager);

void AudioManager::Start() { Collect(); }

// Once: items switched on later are not found. A caller asking before the scene has started
// gets the list collected then.
void AudioManager::Collect() {
    if (collected_) return;
    collected_ = true;
    for (AudioItem* item : gameObject()->GetComponentsInChildren<AudioItem>(false)) items.emplace_back(item);
}

const std::vector<engine::Ref<AudioItem>>& AudioManager::Items() {
    Collect();
    return items;
}

AudioItem* AudioManager::Find(std::string_view name) {
    Collect();
    for (auto& ref : items)
        if (AudioItem* item = ref.Get(); item && item->gameObject()->name() == name) return item;
    return nullptr;
}

bool AudioManager::HasItem(std::string_view name) { return Find(name) != nullptr; }

AudioItem* AudioManager::GetItem(std::string_view name) {
    AudioItem* item = Find(name);
    if (!item && warned_.emplace(name).second) engine::Log::Warning("AudioManager: no sound named '{}'", name);
    return item;
}
