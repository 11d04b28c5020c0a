#pragma once
// Base of the scene's one-of-a-kind managers: Instance finds the single live object of T
// (inactive ones included) on first use and caches it.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

// Every kind of single-instance manager the program has, so a scene check can count them.
struct SingletonKinds {
    struct Kind {
        std::function<std::string()> name;
        std::function<size_t(engine::Engine&)> count;
    };
    static std::vector<Kind>& All() {
        static std::vector<Kind> kinds;
        return kinds;
    }
    template <typename T>
    static bool Add() {
        All().push_back({[] { return engine::TypeOf<T>().name; },
                         [](engine::Engine& e) { return e.FindObjectsOfType<T>(true).size(); }});
        return true;
    }
};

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
    Singleton() { (void)registered_; }
    // Any destroyed object of T empties the cache, also one that wasn't cached.
    void OnDestroy() override { _Instance.Reset(); }

private:
    static inline engine::Ref<T> _Instance;
    static inline const bool registered_ = SingletonKinds::Add<T>();
};
