#pragma once
// Option types shared by tweens and sequences: loops, update timing, rotation and path modes,
// ids and kill/pause targets.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/FieldCodecs.h"
#include "engine/core/Object.h"

namespace engine {

enum class LoopType : unsigned char {
    Restart,      // each loop starts again from the start value
    Yoyo,         // every second loop runs backwards
    Incremental,  // each loop continues from where the last ended
};

enum class UpdateType : unsigned char {
    Normal,  // after Update and routines
    Late,    // after LateUpdate
    Fixed,   // on each fixed step, by the fixed step
    Manual,  // only through Tween::ManualUpdate
};

enum class RotateMode : unsigned char {
    Shortest,   // to the target orientation the short way round
    FullTurns,  // Euler angles interpolated as numbers, so +360 is a full turn
};

enum class PathType : unsigned char { CatmullRom, Linear };

// How a path mover is turned when it looks ahead.
enum class PathMode : unsigned char {
    Full3D,   // pitch and yaw
    TopDown,  // yaw only: the look-ahead point is taken at the mover's height
};

struct PathOptions {
    PathType type = PathType::CatmullRom;
    PathMode mode = PathMode::Full3D;
    // Samples per segment for the length table; more is smoother constant speed.
    int resolution = 10;
    // Fraction of the path length to look ahead; negative leaves the rotation alone.
    float lookAhead = -1.0f;
    Vector3 up{0, 1, 0};
};

// A tween or sequence id: a string, a whole number or an object (matched by instance id).
class TweenId {
public:
    enum class Kind : unsigned char { None, String, Number, Object };

    TweenId() = default;
    TweenId(std::string s) : kind_(Kind::String), text_(std::move(s)) {}
    TweenId(const char* s) : kind_(s ? Kind::String : Kind::None), text_(s ? s : "") {}
    TweenId(std::string_view s) : kind_(Kind::String), text_(s) {}
    template <typename I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) TweenId(I n)
        : kind_(Kind::Number), number_(static_cast<long long>(n)) {}
    TweenId(const Object* o) : kind_(o ? Kind::Object : Kind::None), number_(o ? o->GetInstanceID() : 0) {}

    Kind kind() const { return kind_; }
    bool empty() const { return kind_ == Kind::None; }
    const std::string& text() const { return text_; }
    long long number() const { return number_; }
    // Hash used by the lookup tables; equal ids give equal keys.
    uint64_t Key() const;
    std::string ToString() const;
    bool operator==(const TweenId& o) const {
        return kind_ == o.kind_ && number_ == o.number_ && text_ == o.text_;
    }

private:
    Kind kind_ = Kind::None;
    long long number_ = 0;
    std::string text_;
};

// What kill, pause and is-tweening calls match: an engine object (a transform matches its own
// tweens; a game object also matches the tweens of its transform and components), or any other
// thing by address (a material, a struct inside a component).
class TweenTarget {
public:
    TweenTarget() = default;
    TweenTarget(std::nullptr_t) {}
    TweenTarget(const Object* o);
    static TweenTarget Key(const void* p) {
        TweenTarget t;
        t.key_ = reinterpret_cast<uintptr_t>(p);
        return t;
    }

    uint64_t key() const { return key_; }
    // The engine object behind it, if any (lifetime of the tweens set on it).
    const Object* object() const { return object_; }
    // Key of the game object that owns it (0 when it is not part of one).
    uint64_t ownerKey() const { return ownerKey_; }
    bool empty() const { return key_ == 0; }

    static uint64_t KeyOf(const Object* o);

private:
    uint64_t key_ = 0;
    uint64_t ownerKey_ = 0;
    const Object* object_ = nullptr;
};

}  // namespace engine

TY_ENUM(engine::LoopType, {engine::LoopType::Restart, "Restart"}, {engine::LoopType::Yoyo, "Yoyo"},
        {engine::LoopType::Incremental, "Incremental"});
TY_ENUM(engine::UpdateType, {engine::UpdateType::Normal, "Normal"}, {engine::UpdateType::Late, "Late"},
        {engine::UpdateType::Fixed, "Fixed"}, {engine::UpdateType::Manual, "Manual"});
TY_ENUM(engine::RotateMode, {engine::RotateMode::Shortest, "Shortest"},
        {engine::RotateMode::FullTurns, "FullTurns"});
TY_ENUM(engine::PathType, {engine::PathType::CatmullRom, "CatmullRom"}, {engine::PathType::Linear, "Linear"});
TY_ENUM(engine::PathMode, {engine::PathMode::Full3D, "Full3D"}, {engine::PathMode::TopDown, "TopDown"});
