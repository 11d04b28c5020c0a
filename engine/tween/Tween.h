#pragma once
// Tweens: move, turn, scale, punch, shake, jump and path-follow transforms, animate UI
// rectangles and any value through a getter/setter, alone or in sequences.
//
//   Tween::Move(token, pad->position(), 0.5f).SetEase(Ease::OutBack).OnComplete([this] { Credit(); });
//   Tween::LocalRotate(saw, {0, 180, 0}, 0.1f, RotateMode::FullTurns)
//       .SetRelative().SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental).SetId("SawRun_" + name);
//   Tween::Kill(truck);  // every tween on the truck, without completing them
//
// A tween starts on the frame after the one it was made in (or on the next frame when made
// between frames), after its delay; it captures its start value when it starts. It honours
// the time scale unless unscaled, ignores the active state of its object and dies silently
// with it (no callback runs once the object is gone). A killed tween never completes unless
// asked to; OnKill runs whenever a tween ends, completed or killed.
//
// Timing: Normal runs after Update and routines, Late after LateUpdate, Fixed on every fixed
// step by the fixed step (before physics), Manual only through Tween::ManualUpdate.
// A tween's target is its transform (or what SetTarget names); Kill/Pause/IsTweening by target
// or id act on top-level tweens and sequences, so a match inside a sequence reaches the whole
// sequence. Tweens inside a sequence play by its clock and are controlled through it.
//
// Handles are weak (index + serial): once the tween has ended they read inactive and every
// call on them is a no-op, so they are safe to keep.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenTypes.h"

namespace engine {

class Object;
class Transform;
class TweenManager;
namespace detail {
struct TweenRecord;
}

// What tweens and sequences share: state queries and control.
class TweenHandle {
public:
    // Running, paused or still in its delay.
    bool IsActive() const;
    bool IsPlaying() const;
    // Part of a sequence: controlled through that sequence.
    bool IsNested() const;
    // Seconds played after the delay, over all loops.
    float Elapsed() const;
    // Seconds of one loop, or of all loops; -1 when endless or not known yet (speed-based).
    float Duration(bool includeLoops = true) const;
    int CompletedLoops() const;

    void Kill(bool complete = false) const;
    void Complete() const { Kill(true); }
    void Pause() const;
    void Play() const;

    explicit operator bool() const { return IsActive(); }
    bool operator==(const TweenHandle& o) const { return index_ == o.index_ && serial_ == o.serial_; }

protected:
    TweenHandle() = default;
    TweenHandle(uint32_t index, uint64_t serial) : index_(index), serial_(serial) {}
    detail::TweenRecord* Live() const;

    void DoDelay(float seconds) const;
    void DoEase(Ease e, float p1, float p2) const;
    void DoCurve(const EaseCurve& curve) const;
    void DoLoops(int loops, LoopType type) const;
    void DoUpdate(UpdateType type, bool unscaled) const;
    void DoUnscaled(bool unscaled) const;
    void DoId(TweenId id) const;
    void DoTarget(const TweenTarget& target) const;
    void DoLink(const Object* owner) const;
    void DoCallback(int which, std::function<void()> fn) const;

    uint32_t index_ = 0;
    uint64_t serial_ = 0;

    friend class TweenSequence;
    friend struct Tween;
};

// Options shared by tweens and sequences; each returns the handle for chaining.
template <typename Self>
class TweenOptions : public TweenHandle {
public:
    Self SetDelay(float seconds) const {
        DoDelay(seconds);
        return self();
    }
    Self SetEase(Ease e) const {
        DoEase(e, ease::kUsual, ease::kUsual);
        return self();
    }
    // Back eases: overshoot; elastic eases: amplitude and period.
    Self SetEase(Ease e, float overshootOrAmplitude, float period = ease::kUsual) const {
        DoEase(e, overshootOrAmplitude, period);
        return self();
    }
    Self SetEase(const EaseCurve& curve) const {
        DoCurve(curve);
        return self();
    }
    // -1 loops forever.
    Self SetLoops(int loops, LoopType type = LoopType::Restart) const {
        DoLoops(loops, type);
        return self();
    }
    Self SetUpdate(UpdateType type, bool unscaled = false) const {
        DoUpdate(type, unscaled);
        return self();
    }
    // Keeps the timing; runs on real time when true.
    Self SetUnscaled(bool unscaled = true) const {
        DoUnscaled(unscaled);
        return self();
    }
    Self SetId(TweenId id) const {
        DoId(std::move(id));
        return self();
    }
    // What Kill/Pause/IsTweening by target match; an engine object given here also ends the
    // tween (silently) when it is destroyed.
    Self SetTarget(const TweenTarget& target) const {
        DoTarget(target);
        return self();
    }
    // Ends the tween (silently) when `owner` is destroyed.
    Self SetLink(const Object* owner) const {
        DoLink(owner);
        return self();
    }

    Self OnStart(std::function<void()> fn) const {
        DoCallback(0, std::move(fn));
        return self();
    }
    // After every step, once the new values are applied.
    Self OnUpdate(std::function<void()> fn) const {
        DoCallback(1, std::move(fn));
        return self();
    }
    // At the end of each loop.
    Self OnStepComplete(std::function<void()> fn) const {
        DoCallback(2, std::move(fn));
        return self();
    }
    Self OnComplete(std::function<void()> fn) const {
        DoCallback(3, std::move(fn));
        return self();
    }
    // Whenever it ends: after OnComplete, or when killed.
    Self OnKill(std::function<void()> fn) const {
        DoCallback(4, std::move(fn));
        return self();
    }

protected:
    using TweenHandle::TweenHandle;

private:
    Self self() const { return Self(index_, serial_); }
};

class Tweener : public TweenOptions<Tweener> {
public:
    Tweener() = default;

    // The end value is an offset from the start value.
    Tweener SetRelative(bool relative = true) const;
    // The duration given is a speed: units (degrees for turns) per second.
    Tweener SetSpeedBased(bool speedBased = true) const;
    // Plays from the given value to the current one; the given value is applied at once.
    Tweener From(bool relative = false) const;
    // Path tweens: index (into the points given) of each point reached, in order.
    Tweener OnWaypointChange(std::function<void(int)> fn) const;

private:
    friend class TweenOptions<Tweener>;
    friend class TweenSequence;
    friend struct Tween;
    Tweener(uint32_t index, uint64_t serial) : TweenOptions(index, serial) {}
};

class TweenSequence : public TweenOptions<TweenSequence> {
public:
    TweenSequence() = default;

    // At the end of what is there so far.
    TweenSequence Append(const Tweener& t) const;
    TweenSequence Append(const TweenSequence& s) const;
    // Alongside the item added last (at its start).
    TweenSequence Join(const Tweener& t) const;
    TweenSequence Join(const TweenSequence& s) const;
    // At a time on the sequence's timeline.
    TweenSequence Insert(float at, const Tweener& t) const;
    TweenSequence Insert(float at, const TweenSequence& s) const;
    // At the start, pushing everything else later.
    TweenSequence Prepend(const Tweener& t) const;
    TweenSequence Prepend(const TweenSequence& s) const;
    TweenSequence AppendInterval(float seconds) const;
    TweenSequence PrependInterval(float seconds) const;
    TweenSequence AppendCallback(std::function<void()> fn) const;
    TweenSequence InsertCallback(float at, std::function<void()> fn) const;
    TweenSequence PrependCallback(std::function<void()> fn) const;

private:
    friend class TweenOptions<TweenSequence>;
    friend struct Tween;
    TweenSequence(uint32_t index, uint64_t serial) : TweenOptions(index, serial) {}
    TweenSequence Add(const TweenHandle& child, int mode, float at) const;
};

struct Tween {
    // --- positions (world, or local to the parent), whole or one axis
    static Tweener Move(Transform* t, const Vector3& to, float duration);
    static Tweener MoveX(Transform* t, float to, float duration);
    static Tweener MoveY(Transform* t, float to, float duration);
    static Tweener MoveZ(Transform* t, float to, float duration);
    static Tweener LocalMove(Transform* t, const Vector3& to, float duration);
    static Tweener LocalMoveX(Transform* t, float to, float duration);
    static Tweener LocalMoveY(Transform* t, float to, float duration);
    static Tweener LocalMoveZ(Transform* t, float to, float duration);

    // --- rotations: Euler degrees (the short way, or as numbers for full turns) or quaternions
    static Tweener Rotate(Transform* t, const Vector3& euler, float duration,
                          RotateMode mode = RotateMode::Shortest);
    static Tweener Rotate(Transform* t, const Quaternion& to, float duration);
    static Tweener LocalRotate(Transform* t, const Vector3& euler, float duration,
                               RotateMode mode = RotateMode::Shortest);
    static Tweener LocalRotate(Transform* t, const Quaternion& to, float duration);
    // Turns to face a world point (taken when the tween starts).
    static Tweener LookAt(Transform* t, const Vector3& point, float duration, const Vector3& up = math::Up());
    // Turns about the world up axis only.
    static Tweener LookAtY(Transform* t, const Vector3& point, float duration);

    // --- local scale
    static Tweener Scale(Transform* t, const Vector3& to, float duration);
    static Tweener Scale(Transform* t, float to, float duration);
    static Tweener ScaleX(Transform* t, float to, float duration);
    static Tweener ScaleY(Transform* t, float to, float duration);
    static Tweener ScaleZ(Transform* t, float to, float duration);

    // --- punches (out along `punch` and back to rest) and shakes (random offsets around the
    // start), on the local position, rotation (Euler degrees) or scale. Both end where they
    // started and ease linearly unless told otherwise. `vibrato`: oscillations; `elasticity`
    // 0..1: how far it swings back past rest.
    static Tweener PunchPosition(Transform* t, const Vector3& punch, float duration, int vibrato = 10,
                                 float elasticity = 1.0f);
    static Tweener PunchRotation(Transform* t, const Vector3& punch, float duration, int vibrato = 10,
                                 float elasticity = 1.0f);
    static Tweener PunchScale(Transform* t, const Vector3& punch, float duration, int vibrato = 10,
                              float elasticity = 1.0f);
    // `randomness` 0..180 degrees: how far each shake may turn from the opposite of the last.
    static Tweener ShakePosition(Transform* t, float duration, const Vector3& strength, int vibrato = 10,
                                 float randomness = 90.0f, bool fadeOut = true);
    static Tweener ShakeRotation(Transform* t, float duration, const Vector3& strength, int vibrato = 10,
                                 float randomness = 90.0f, bool fadeOut = true);
    static Tweener ShakeScale(Transform* t, float duration, const Vector3& strength, int vibrato = 10,
                              float randomness = 90.0f, bool fadeOut = true);

    // --- jumps: `jumps` hops (at least one) of height `power` on the way to `to`
    static Tweener Jump(Transform* t, const Vector3& to, float power, int jumps, float duration);
    static Tweener LocalJump(Transform* t, const Vector3& to, float power, int jumps, float duration);

    // --- paths from the current position through `points` (world, or local to the parent)
    static Tweener Path(Transform* t, std::vector<Vector3> points, float duration,
                        const PathOptions& options = {});
    static Tweener LocalPath(Transform* t, std::vector<Vector3> points, float duration,
                             const PathOptions& options = {});

    // --- homing: at `speed` units per second towards a target that may move, completing when
    // closer than `arriveWithin`. Killed (not completed) if the target is destroyed.
    static Tweener HomeIn(Transform* mover, Transform* target, float speed, float arriveWithin);
    static Tweener HomeIn(Transform* mover, const Vector3& point, float speed, float arriveWithin);

    // --- UI rectangles (the transform's rect data)
    static Tweener AnchorPos(Transform* t, const Vector3& to, float duration);
    static Tweener AnchorPos(Transform* t, const Vector2& to, float duration);  // keeps z
    static Tweener AnchorPosX(Transform* t, float to, float duration);
    static Tweener AnchorPosY(Transform* t, float to, float duration);
    static Tweener Size(Transform* t, const Vector2& to, float duration);
    static Tweener Pivot(Transform* t, const Vector2& to, float duration);

    // --- any value through a getter and a setter. Give the object that owns the value with
    // SetTarget so the tween can be killed by it and dies with it.
    static Tweener ToFloat(std::function<float()> get, std::function<void(float)> set, float to,
                           float duration);
    // Rounded to whole numbers on every step.
    static Tweener ToInt(std::function<int()> get, std::function<void(int)> set, int to, float duration);
    static Tweener ToVector2(std::function<Vector2()> get, std::function<void(Vector2)> set,
                             const Vector2& to, float duration);
    static Tweener ToVector3(std::function<Vector3()> get, std::function<void(Vector3)> set,
                             const Vector3& to, float duration);
    static Tweener ToVector4(std::function<Vector4()> get, std::function<void(Vector4)> set,
                             const Vector4& to, float duration);
    static Tweener ToColor(std::function<Color()> get, std::function<void(Color)> set, const Color& to,
                           float duration);

    // --- for the components of other modules (canvas groups, images, materials, sliders, line
    // textures): the same, with `owner` as target and lifetime. Null owner: a plain value tween.
    static Tweener Fade(const Object* owner, std::function<float()> getAlpha,
                        std::function<void(float)> setAlpha, float to, float duration);
    static Tweener FillAmount(const Object* owner, std::function<float()> get, std::function<void(float)> set,
                              float to, float duration);
    static Tweener SliderValue(const Object* owner, std::function<float()> get,
                               std::function<void(float)> set, float to, float duration);
    static Tweener ColorTo(const Object* owner, std::function<Color()> get, std::function<void(Color)> set,
                           const Color& to, float duration);
    static Tweener TextureOffset(const Object* owner, std::function<Vector2()> get,
                                 std::function<void(Vector2)> set, const Vector2& to, float duration);

    // --- sequences
    static TweenSequence Sequence();

    // --- control of top-level tweens and sequences (a match inside a sequence acts on the
    // whole sequence). Each returns how many it reached.
    static int Kill(const TweenTarget& target, bool complete = false);
    static int KillId(const TweenId& id, bool complete = false);
    static int KillAll(bool complete = false);
    static int Complete(const TweenTarget& target) { return Kill(target, true); }
    static int CompleteId(const TweenId& id) { return KillId(id, true); }
    static int Pause(const TweenTarget& target);
    static int Play(const TweenTarget& target);
    static int PauseId(const TweenId& id);
    static int PlayId(const TweenId& id);
    static int PauseAll();
    static int PlayAll();
    // Paused tweens count unless `playingOnly`.
    static bool IsTweening(const TweenTarget& target, bool playingOnly = false);
    static bool IsTweeningId(const TweenId& id, bool playingOnly = false);
    static int ActiveCount();

    // --- settings
    static void SetCapacity(int tweens, int sequences);
    // For tweens made from now on (initially OutQuad).
    static void SetDefaultEase(Ease e);
    // Advances the tweens with UpdateType::Manual.
    static void ManualUpdate(float dt, float unscaledDt);
    static void ManualUpdate(float dt) { ManualUpdate(dt, dt); }

    static TweenManager& Manager();
    // Internal: a handle for a record made by the factories.
    static Tweener Wrap(uint32_t index, uint64_t serial);
};

}  // namespace engine
