#pragma once
// Base of the scene's one-of-a-kind managers: Instance finds the single live object of T
// (inactive ones included) on first use and caches it.
#include "engine/core/Engine.h"

template <typename T>
class Singleton : public engine::Component {
public:
    // Null when there is none, or more than one (logged). Callers check.
    static T* Instance() {
        if (T* cached = _Instance.Get(); cached && !cached->IsDestroyPending()) return cached;
        engine::Engine* e = engine::Engine::TryCurrent();
        if (!e) return nullptr;
        auto all = e->FindObjectsOfType<T>(true);
        if (all.size() == 1) {
            _Instance = engine::Ref<T>(all.front());
            return all.front();
        }
        if (all.size() > 1)
            engine::Log::Error("Expected exactly 1 {} but found {}", engine::TypeOf<T>().name, all.size());
        return nullptr;
    }

protected:
    // Any destroyed object of T empties the cache, also one that wasn't cached.
    void OnDestroy() override { _Instance.Reset(); }

private:
    static inline engine::Ref<T> _Instance;
};
