/*
 * Reduces ids and kill/pause targets to 64-bit keys in which 0 means none. Different ids may still
 * share a key, so equality needs operator==.
 */
#include "engine/tween/TweenTypes.h"

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {
uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}
}  // namespace

uint64_t TweenId::Key() const {
    uint64_t k = 0;
    switch (kind_) {
        case Kind::None:
            return 0;
        case Kind::String:
            k = std::hash<std::string>{}(text_) ^ 0x1111111111111111ull;
            break;
        case Kind::Number:
            // Number 7 and object 7 mix to the same value; the constant XORed in per kind keeps
            // their keys apart.
            k = Mix(static_cast<uint64_t>(number_)) ^ 0x2222222222222222ull;
            break;
        case Kind::Object:
            k = Mix(static_cast<uint64_t>(number_)) ^ 0x3333333333333333ull;
            break;
    }
    // A real id that hashes to 0 takes 1, since 0 is the empty id's key.
    return k == 0 ? 1 : k;
}

std::string TweenId::ToString() const {
    switch (kind_) {
        case Kind::None:
            return "(none)";
        case Kind::String:
            return "\"" + text_ + "\"";
        case Kind::Number:
            return std::to_string(number_);
        case Kind::Object:
            return "object #" + std::to_string(number_);
    }
    return "";
}

uint64_t TweenTarget::KeyOf(const Object* o) {
    // Instance ids never repeat, unlike addresses of destroyed objects.
    return o ? (uint64_t{1} << 63) | static_cast<uint32_t>(o->GetInstanceID()) : 0;
}

TweenTarget::TweenTarget(const Object* o) : key_(KeyOf(o)), object_(o) {
    // Lets a game object match its components' tweens; ownerKey_ stays 0 for an object that is not
    // a component.
    if (const auto* c = dynamic_cast<const Component*>(o))
        if (const GameObject* go = c->gameObject()) ownerKey_ = KeyOf(go);
}

}  // namespace engine
