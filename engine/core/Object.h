#pragma once
// Base of every engine object (game objects and components) and the weak handle Ref<T>.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

namespace detail {
// Slot table behind Ref<T>: slot index + generation. A destroyed object's slot bumps its
// generation, so every handle to it reads empty even after the slot is reused.
struct ObjectSlots {
    struct Slot {
        Object* obj = nullptr;
        uint32_t generation = 1;
    };
    static uint32_t Acquire(Object* o, uint32_t& generationOut);
    static void Release(uint32_t index);
    // Inline: every handle read goes through here.
    static Object* Get(uint32_t index, uint32_t generation) {
        const auto& s = Slots();
        if (index >= s.size()) return nullptr;
        const Slot& slot = s[index];
        return slot.generation == generation ? slot.obj : nullptr;
    }
    static size_t LiveCount();
    static std::vector<Slot>& Slots() {
        static std::vector<Slot> slots{Slot{}};  // index 0 is never used
        return slots;
    }
};
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }
    const std::string& name() const { return name_; }
    virtual void SetName(std::string n) { name_ = std::move(n); }

    // Expires when the object is destroyed: owner of lifetime-bound event subscriptions.
    std::weak_ptr<void> Lifetime() const { return alive_; }
    bool IsAlive() const { return alive_ != nullptr; }
    // Destroy was asked for and will happen at the end of the frame.
    bool IsDestroyPending() const { return destroyPending_; }

    uint32_t SlotIndex() const { return slot_; }
    uint32_t SlotGeneration() const { return generation_; }

protected:
    std::string name_;

private:
    friend class Engine;
    friend class GameObject;
    void MarkDead();

    std::shared_ptr<char> alive_;
    int instanceId_;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    bool destroyPending_ = false;
};

// Weak handle: reads empty once the target is destroyed. Hold this past the current call,
// never a raw pointer.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Set(p); }
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) {
        Set(static_cast<T*>(o.Get()));
    }

    T* Get() const {
        if (generation_ == 0) return nullptr;
        Object* o = detail::ObjectSlots::Get(index_, generation_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return index_ == o.index_ && generation_ == o.generation_; }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { index_ = generation_ = 0; }
    // True when it was set to something at some point (whether or not it still lives).
    bool WasSet() const { return generation_ != 0; }

private:
    void Set(T* p) {
        if (!p || !p->IsAlive()) {
            index_ = generation_ = 0;
            return;
        }
        const Object* o = p;
        index_ = o->SlotIndex();
        generation_ = o->SlotGeneration();
    }
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
