#include "game/foundation/AudioManager.h"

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

AudioItem* AudioManager::GetItem(std::string_view name) {
    Collect();
    for (auto& ref : items)
        if (AudioItem* item = ref.Get(); item && item->gameObject()->name() == name) return item;
    return nullptr;
}
