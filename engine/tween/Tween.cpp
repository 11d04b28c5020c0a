/*
 * Creates tweens and controls them through light handles, while the TweenManager owns the records
 * that hold their state. A factory checks its input, has the manager create a record, fills in the
 * target and parameters, and returns a handle made of the record's index and serial. Handle calls
 * look the record up again through Live and do nothing once the tween has ended. Order matters
 * when setting up: SetSpeedBased belongs before the start, SetRelative before the start and From,
 * and a delay before the tween joins a sequence.
 */
#include "engine/tween/Tween.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

namespace engine {

using detail::kNoRecord;
using detail::TweenRecord;

namespace {

// Null when no engine is current or it has no tween manager. Handles can outlive the engine, and
// this is what turns their calls into no-ops.
TweenManager* TryManager() {
    Engine* e = Engine::TryCurrent();
    return e ? e->TryService<TweenManager>() : nullptr;
}

// Targets of different types share one Vector4 in the record; w is unused padding for a Vector3.
Vector4 V4(const Vector3& v) { return {v.x, v.y, v.z, 0.0f}; }
// The scalar part goes last, so code that turns the record's value back into a quaternion must use
// the same order.
Vector4 Q4(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }

// Negative, infinite and NaN durations are logged and become 0. Zero itself is accepted without a
// log.
double CheckedDuration(float d, const char* what) {
    if (!std::isfinite(d) || d < 0) {
        Log::Error("Tween::{}: duration {} refused; using 0", what, d);
        return 0;
    }
    return d;
}

// Checked before a record is created, so a null or dead transform yields an empty handle and
// leaves nothing behind in the manager.
bool CanRun(const Transform* t, const char* what) {
    if (!t || !t->IsAlive()) {
        Log::Error("Tween::{}: no transform to animate", what);
        return false;
    }
    return true;
}

// For punches and shakes `to` holds a strength, not an end point, so there is no distance from
// which a speed could give a duration. SetSpeedBased relies on this test.
bool IsShaped(TweenKind k) {
    return k == TweenKind::PunchPosition || k == TweenKind::PunchRotation || k == TweenKind::PunchScale ||
           k == TweenKind::ShakePosition || k == TweenKind::ShakeRotation || k == TweenKind::ShakeScale;
}

}  // namespace

// Takes the current engine without the null test of TryManager. Creating tweens, changing the
// settings and ManualUpdate go this way.
TweenManager& Tween::Manager() { return Engine::Current().Service<TweenManager>(); }

// ---------------------------------------------------------------- handles
TweenRecord* TweenHandle::Live() const {
    TweenManager* m = TryManager();
    if (!m) return nullptr;
    // Looked up anew on each call, because the handle stores only numbers, no pointer to the
    // record. The pointer returned by Live is meant for use within the one call.
    TweenRecord* r = m->Find(index_, serial_);
    // A record can still be found after its tween has ended, so the flag decides.
    if (!r || !r->alive) return nullptr;
    // Its object may be gone before the next pass sweeps the tween.
    if (r->subject.WasSet() && !r->subject.Get()) return nullptr;
    // WasSet tells a tween that was never linked from one whose linked object has gone; only the
    // second counts as ended. The subject is tested the same way, since value tweens and sequences
    // have none.
    if (r->link.WasSet() && !r->link.Get()) return nullptr;
    return r;
}

bool TweenHandle::IsActive() const { return Live() != nullptr; }

bool TweenHandle::IsPlaying() const {
    const TweenRecord* r = Live();
    // Only the paused flag counts, so a tween still waiting out its delay is reported as playing.
    return r && !r->paused;
}

bool TweenHandle::IsNested() const {
    const TweenRecord* r = Live();
    return r && r->parent != kNoRecord;
}

float TweenHandle::Elapsed() const {
    const TweenRecord* r = Live();
    return r ? static_cast<float>(r->elapsed) : 0.0f;
}

float TweenHandle::Duration(bool includeLoops) const {
    TweenRecord* r = Live();
    if (!r) return 0.0f;
    // -1 means that no length can be given. A homing move, for one, is created with duration 0 and
    // keeps a speed in p0, so its duration field says nothing about the time it will take.
    if (r->speedBased || r->kind == TweenKind::Home) return -1.0f;
    if (!includeLoops) return static_cast<float>(r->duration);
    const double full = TryManager()->FullDuration(*r);
    // A full length that isn't finite is reported as -1 too, so callers have one test for it:
    // below zero.
    return std::isfinite(full) ? static_cast<float>(full) : -1.0f;
}

int TweenHandle::CompletedLoops() const {
    const TweenRecord* r = Live();
    // Keeps a zero duration out of the division below.
    if (!r || !(r->duration > 0)) return 0;
    // The small addition absorbs rounding: a quotient of 2.9999999999, meant to be 3, counts as 3
    // finished loops and not 2.
    int k = static_cast<int>(std::floor(r->elapsed / r->duration + 1e-9));
    // The count is capped only for a positive loop number; with zero or less it goes on rising.
    return r->loops > 0 ? std::min(k, r->loops) : k;
}

void TweenHandle::Kill(bool complete) const {
    if (TweenRecord* r = Live()) TryManager()->KillRecord(*r, complete);
}

void TweenHandle::Pause() const {
    TweenRecord* r = Live();
    if (!r) return;
    // A child follows its sequence's clock, so its own flag is left untouched and a warning is
    // logged. Play makes the same check.
    if (r->parent != kNoRecord) {
        Log::Warning("Tween: a tween inside a sequence is controlled through its sequence");
        return;
    }
    r->paused = true;
}

void TweenHandle::Play() const {
    TweenRecord* r = Live();
    if (!r) return;
    if (r->parent != kNoRecord) {
        Log::Warning("Tween: a tween inside a sequence is controlled through its sequence");
        return;
    }
    r->paused = false;
}

void TweenHandle::DoDelay(float seconds) const {
    TweenRecord* r = Live();
    if (!r) return;
    if (r->parent != kNoRecord) {
        Log::Warning("Tween: set the delay before adding the tween to a sequence");
        return;
    }
    // A negative, infinite or NaN delay becomes 0 without a log, unlike a bad duration.
    r->delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

void TweenHandle::DoEase(Ease e, float p1, float p2) const {
    if (TweenRecord* r = Live()) {
        // Custom without keys would have no shape, so the call is refused and the ease set earlier
        // stays in place.
        if (e == Ease::Custom) {
            Log::Warning("Tween: a custom ease is set with SetEase(EaseCurve)");
            return;
        }
        r->ease = e;
        r->easeParam1 = p1;
        r->easeParam2 = p2;
        // Drops the curve of an earlier DoCurve, which no longer belongs to the ease now set.
        TryManager()->Cold(*r).curve.reset();
    }
}

void TweenHandle::DoCurve(const EaseCurve& curve) const {
    if (TweenRecord* r = Live()) {
        // The tween gets its own sorted copy: later changes to the caller's curve don't reach it,
        // and EaseCurve::Evaluate finds the keys in the order it needs.
        auto c = std::make_shared<EaseCurve>(curve);
        c->Sort();
        TryManager()->Cold(*r).curve = std::move(c);
        r->ease = Ease::Custom;
    }
}

void TweenHandle::DoLoops(int loops, LoopType type) const {
    if (TweenRecord* r = Live()) TryManager()->SetLoops(*r, loops, type);
}

void TweenHandle::DoUpdate(UpdateType type, bool unscaled) const {
    if (TweenRecord* r = Live()) TryManager()->SetUpdate(*r, type, unscaled);
}

void TweenHandle::DoUnscaled(bool unscaled) const {
    // Changes only the clock flag; DoUpdate goes through the manager because it sets the update
    // type as well.
    if (TweenRecord* r = Live()) r->unscaled = unscaled;
}

void TweenHandle::DoId(TweenId id) const {
    if (TweenRecord* r = Live()) TryManager()->SetId(*r, std::move(id));
}

void TweenHandle::DoTarget(const TweenTarget& target) const {
    if (TweenRecord* r = Live()) TryManager()->SetTarget(*r, target);
}

void TweenHandle::DoLink(const Object* owner) const {
    // The cast only serves to build the Ref. Once the owner is gone, Live treats the tween as
    // ended, even before the manager sweeps it.
    if (TweenRecord* r = Live()) r->link = Ref<Object>(const_cast<Object*>(owner));
}

void TweenHandle::DoCallback(int which, std::function<void()> fn) const {
    TweenRecord* r = Live();
    if (!r) return;
    // The codes are 0 start, 1 update, 2 step complete, 3 complete and anything else kill. Callers
    // pass bare numbers, so both sides must change together.
    switch (which) {
        case 0:
            TryManager()->Cold(*r).onStart = std::move(fn);
            break;
        case 1:
            // Must be read before the move below, after which fn may be empty. The flag sits in
            // the record itself, so the presence of a callback can be told without opening the
            // Cold data. An empty function clears it.
            r->hasUpdate = static_cast<bool>(fn);
            TryManager()->Cold(*r).onUpdate = std::move(fn);
            break;
        case 2:
            r->hasStep = static_cast<bool>(fn);
            TryManager()->Cold(*r).onStepComplete = std::move(fn);
            break;
        case 3:
            TryManager()->Cold(*r).onComplete = std::move(fn);
            break;
        default:
            TryManager()->Cold(*r).onKill = std::move(fn);
            break;
    }
}

Tweener Tweener::SetRelative(bool relative) const {
    if (TweenRecord* r = Live()) {
        // After the start value has been captured the call only warns, and the flag keeps its old
        // value.
        if (r->captured)
            Log::Warning("Tween: SetRelative must come before the tween starts (and before From)");
        else
            r->relative = relative;
    }
    return *this;
}

Tweener Tweener::SetSpeedBased(bool speedBased) const {
    TweenRecord* r = Live();
    if (!r) return *this;
    // The refusals are tried in order, and each leaves the flag as it was. Switching speed-based
    // off is refused only after the start, since the later tests apply to switching it on.
    if (r->started) {
        Log::Warning("Tween: SetSpeedBased must come before the tween starts");
    } else if (speedBased && (IsShaped(r->kind) || r->kind == TweenKind::Home)) {
        Log::Warning("Tween: punches, shakes and homing moves can't be speed-based");
    } else if (speedBased && r->parent != kNoRecord) {
        Log::Warning("Tween: inside a sequence a speed-based tween takes its speed as a duration");
    } else {
        r->speedBased = speedBased;
    }
    return *this;
}

Tweener Tweener::From(bool relative) const {
    if (TweenRecord* r = Live()) TryManager()->From(*r, relative);
    return *this;
}

Tweener Tweener::OnWaypointChange(std::function<void(int)> fn) const {
    if (TweenRecord* r = Live()) {
        // Only a warning: the callback is stored all the same.
        if (r->kind != TweenKind::Path && r->kind != TweenKind::LocalPath)
            Log::Warning("Tween: only path tweens have waypoints");
        r->hasWaypoint = static_cast<bool>(fn);
        TryManager()->Cold(*r).onWaypoint = std::move(fn);
    }
    return *this;
}

// ---------------------------------------------------------------- sequences
TweenSequence TweenSequence::Add(const TweenHandle& child, int mode, float at) const {
    TweenRecord* seq = Live();
    if (!seq) return *this;
    // A child that has ended is skipped with a warning and the sequence stays as it was. If the
    // sequence itself has ended, the call returns silently and the child is left alone.
    if (!child.Live()) {
        Log::Warning("Tween: the tween added to a sequence has already ended");
        return *this;
    }
    TweenManager* m = TryManager();
    // Mode 0 (Append) starts the child at the sequence's present end, mode 1 (Join) at lastStart,
    // mode 2 (Insert) at the given time, and any other (Prepend) at 0 with the last argument true.
    // If the sequence is 2 seconds long, Append places the child at 2.
    switch (mode) {
        case 0:
            m->SequenceAdd(*seq, child.index_, seq->duration, false);
            break;
        case 1:
            m->SequenceAdd(*seq, child.index_, TryManager()->Cold(*seq).lastStart, false);
            break;
        case 2:
            // An infinite or NaN time falls back to the start of the sequence.
            m->SequenceAdd(*seq, child.index_, std::isfinite(at) ? at : 0.0, false);
            break;
        default:
            m->SequenceAdd(*seq, child.index_, 0, true);
            break;
    }
    return *this;
}

TweenSequence TweenSequence::Append(const Tweener& t) const { return Add(t, 0, 0); }
TweenSequence TweenSequence::Append(const TweenSequence& s) const { return Add(s, 0, 0); }
TweenSequence TweenSequence::Join(const Tweener& t) const { return Add(t, 1, 0); }
TweenSequence TweenSequence::Join(const TweenSequence& s) const { return Add(s, 1, 0); }
TweenSequence TweenSequence::Insert(float at, const Tweener& t) const { return Add(t, 2, at); }
TweenSequence TweenSequence::Insert(float at, const TweenSequence& s) const { return Add(s, 2, at); }
TweenSequence TweenSequence::Prepend(const Tweener& t) const { return Add(t, 3, 0); }
TweenSequence TweenSequence::Prepend(const TweenSequence& s) const { return Add(s, 3, 0); }

TweenSequence TweenSequence::AppendInterval(float seconds) const {
    if (TweenRecord* seq = Live()) TryManager()->SequenceAddInterval(*seq, seconds, false);
    return *this;
}

TweenSequence TweenSequence::PrependInterval(float seconds) const {
    if (TweenRecord* seq = Live()) TryManager()->SequenceAddInterval(*seq, seconds, true);
    return *this;
}

TweenSequence TweenSequence::AppendCallback(std::function<void()> fn) const {
    // The time is the sequence's length at the moment of this call, not its final length, so the
    // callback marks the point between what was added before and what is appended afterwards.
    if (TweenRecord* seq = Live())
        TryManager()->SequenceAddCallback(*seq, seq->duration, std::move(fn), false);
    return *this;
}

TweenSequence TweenSequence::InsertCallback(float at, std::function<void()> fn) const {
    if (TweenRecord* seq = Live())
        TryManager()->SequenceAddCallback(*seq, std::isfinite(at) ? at : 0.0, std::move(fn), false);
    return *this;
}

TweenSequence TweenSequence::PrependCallback(std::function<void()> fn) const {
    // Passes true for the front, as Prepend does, where the other two callback forms pass false.
    if (TweenRecord* seq = Live()) TryManager()->SequenceAddCallback(*seq, 0, std::move(fn), true);
    return *this;
}

// ---------------------------------------------------------------- factories
namespace {

// The common path of the transform tweens: check the transform, create the record, set the
// duration, let `setup` fill in what the kind needs, wrap. `what` is the public name used in log
// messages. With no usable transform `setup` isn't run and the handle comes back empty.
template <typename Setup>
Tweener MakeOn(TweenKind kind, Transform* t, float duration, const char* what, Setup&& setup) {
    if (!CanRun(t, what)) return {};
    TweenManager& m = Tween::Manager();
    const uint32_t idx = m.Create(kind, t);
    TweenRecord& r = m.At(idx);
    // Set before `setup` runs, so a setup function could still override it.
    r.duration = CheckedDuration(duration, what);
    setup(r);
    return Tween::Wrap(idx, r.serial);
}

}  // namespace

Tweener Tween::Wrap(uint32_t index, uint64_t serial) { return Tweener(index, serial); }

Tweener Tween::Move(Transform* t, const Vector3& to, float d) {
    return MakeOn(TweenKind::Position, t, d, "Move", [&](TweenRecord& r) { r.to = V4(to); });
}

namespace {
// The goal goes in x whichever axis is meant, and `axis` says where it applies: MoveY to 5 stores
// axis 1 and (5, 0, 0, 0).
Tweener MoveAxis(TweenKind kind, Transform* t, int axis, float to, float d, const char* what) {
    return MakeOn(kind, t, d, what, [&](TweenRecord& r) {
        r.axis = static_cast<uint8_t>(axis);
        r.to = Vector4(to, 0, 0, 0);
    });
}
}  // namespace

Tweener Tween::MoveX(Transform* t, float to, float d) {
    return MoveAxis(TweenKind::PositionAxis, t, 0, to, d, "MoveX");
}
Tweener Tween::MoveY(Transform* t, float to, float d) {
    return MoveAxis(TweenKind::PositionAxis, t, 1, to, d, "MoveY");
}
Tweener Tween::MoveZ(Transform* t, float to, float d) {
    return MoveAxis(TweenKind::PositionAxis, t, 2, to, d, "MoveZ");
}

Tweener Tween::LocalMove(Transform* t, const Vector3& to, float d) {
    return MakeOn(TweenKind::LocalPosition, t, d, "LocalMove", [&](TweenRecord& r) { r.to = V4(to); });
}
Tweener Tween::LocalMoveX(Transform* t, float to, float d) {
    return MoveAxis(TweenKind::LocalPositionAxis, t, 0, to, d, "LocalMoveX");
}
Tweener Tween::LocalMoveY(Transform* t, float to, float d) {
    return MoveAxis(TweenKind::LocalPositionAxis, t, 1, to, d, "LocalMoveY");
}
Tweener Tween::LocalMoveZ(Transform* t, float to, float d) {
    return MoveAxis(TweenKind::LocalPositionAxis, t, 2, to, d, "LocalMoveZ");
}

Tweener Tween::Rotate(Transform* t, const Vector3& euler, float d, RotateMode mode) {
    // A full turn ends in the same orientation as no turn, so a rotation stored as a quaternion
    // would lose it. This mode keeps the Euler angles as the goal; otherwise they are converted
    // here and only the final orientation counts.
    if (mode == RotateMode::FullTurns)
        return MakeOn(TweenKind::Euler, t, d, "Rotate", [&](TweenRecord& r) { r.to = V4(euler); });
    return MakeOn(TweenKind::Rotation, t, d, "Rotate",
                  [&](TweenRecord& r) { r.to = Q4(math::Euler(euler)); });
}

Tweener Tween::Rotate(Transform* t, const Quaternion& to, float d) {
    // Brings the goal to unit length, so callers may pass a quaternion that has drifted from it.
    return MakeOn(TweenKind::Rotation, t, d, "Rotate",
                  [&](TweenRecord& r) { r.to = Q4(glm::normalize(to)); });
}

Tweener Tween::LocalRotate(Transform* t, const Vector3& euler, float d, RotateMode mode) {
    // The same choice as in Rotate, with the kinds that work in local space.
    if (mode == RotateMode::FullTurns)
        return MakeOn(TweenKind::LocalEuler, t, d, "LocalRotate", [&](TweenRecord& r) { r.to = V4(euler); });
    return MakeOn(TweenKind::LocalRotation, t, d, "LocalRotate",
                  [&](TweenRecord& r) { r.to = Q4(math::Euler(euler)); });
}

Tweener Tween::LocalRotate(Transform* t, const Quaternion& to, float d) {
    return MakeOn(TweenKind::LocalRotation, t, d, "LocalRotate",
                  [&](TweenRecord& r) { r.to = Q4(glm::normalize(to)); });
}

Tweener Tween::LookAt(Transform* t, const Vector3& point, float d, const Vector3& up) {
    return MakeOn(TweenKind::LookAt, t, d, "LookAt", [&](TweenRecord& r) {
        // The point goes in aux and `to` stays unset, because what the caller gives is a place to
        // face, not a final rotation.
        r.aux = V4(point);
        // The up vector has no field of its own; it borrows the one in pathOptions, which path
        // tweens use too.
        Tween::Manager().Cold(r).pathOptions.up = up;
    });
}

Tweener Tween::LookAtY(Transform* t, const Vector3& point, float d) {
    return MakeOn(TweenKind::LookAt, t, d, "LookAtY", [&](TweenRecord& r) {
        r.aux = V4(point);
        // LookAt has the same kind and leaves axis alone, so this value is what sets the two
        // apart.
        r.axis = 1;
    });
}

Tweener Tween::Scale(Transform* t, const Vector3& to, float d) {
    return MakeOn(TweenKind::Scale, t, d, "Scale", [&](TweenRecord& r) { r.to = V4(to); });
}
// One factor for the three axes.
Tweener Tween::Scale(Transform* t, float to, float d) { return Scale(t, Vector3(to), d); }

namespace {
Tweener ScaleAxis(Transform* t, int axis, float to, float d, const char* what) {
    return MakeOn(TweenKind::ScaleAxis, t, d, what, [&](TweenRecord& r) {
        r.axis = static_cast<uint8_t>(axis);
        r.to = Vector4(to, 0, 0, 0);
    });
}

Tweener Punch(TweenKind kind, Transform* t, const Vector3& punch, float d, int vibrato, float elasticity,
              const char* what) {
    return MakeOn(kind, t, d, what, [&](TweenRecord& r) {
        r.to = V4(punch);
        // p0 to p2 are shared slots whose meaning depends on the kind. Here p0 is the vibrato, at
        // least 1, and p1 the elasticity, held to 0 to 1: a vibrato of 0 becomes 1 and an
        // elasticity of 1.5 becomes 1. An infinite or NaN elasticity also gives 1.
        r.p0 = static_cast<float>(std::max(1, vibrato));
        r.p1 = std::isfinite(elasticity) ? std::clamp(elasticity, 0.0f, 1.0f) : 1.0f;
    });
}

Tweener Shake(TweenKind kind, Transform* t, float d, const Vector3& strength, int vibrato, float randomness,
              bool fadeOut, const char* what) {
    return MakeOn(kind, t, d, what, [&](TweenRecord& r) {
        r.to = V4(strength);
        r.p0 = static_cast<float>(std::max(1, vibrato));
        // In a shake p1 is the randomness, held to 0 to 180, with 90 in place of an infinite or
        // NaN value. p2 carries fadeOut as 1 or 0.
        r.p1 = std::isfinite(randomness) ? std::clamp(randomness, 0.0f, 180.0f) : 90.0f;
        r.p2 = fadeOut ? 1.0f : 0.0f;
    });
}

Tweener JumpTo(TweenKind kind, Transform* t, const Vector3& to, float power, int jumps, float d,
               const char* what) {
    return MakeOn(kind, t, d, what, [&](TweenRecord& r) {
        r.to = V4(to);
        // Only infinite and NaN powers are replaced; a negative one is kept as given.
        r.p0 = std::isfinite(power) ? power : 0.0f;
        // Zero or fewer hops still makes one.
        r.p1 = static_cast<float>(std::max(1, jumps));
    });
}

Tweener PathThrough(TweenKind kind, Transform* t, std::vector<Vector3>& points, float d, const PathOptions& o,
                    const char* what) {
    // Only a warning: an empty path still makes a tween, with its duration and callbacks.
    if (points.empty()) Log::Warning("Tween::{}: a path without points stays where it is", what);
    return MakeOn(kind, t, d, what, [&](TweenRecord& r) {
        detail::TweenCold& c = Tween::Manager().Cold(r);
        // Empties the caller's vector. Path and LocalPath take theirs by value, so what is emptied
        // is their own parameter.
        c.points = std::move(points);
        c.pathOptions = o;
        // Replaces an infinite or NaN value, so that later arithmetic on it stays finite.
        if (!std::isfinite(c.pathOptions.lookAhead)) c.pathOptions.lookAhead = -1.0f;
    });
}

Tweener AnchorAxis(Transform* t, int axis, float to, float d, const char* what) {
    return MakeOn(TweenKind::AnchorPosAxis, t, d, what, [&](TweenRecord& r) {
        r.axis = static_cast<uint8_t>(axis);
        r.to = Vector4(to, 0, 0, 0);
    });
}

void WarnIfNotRect(const Transform* t, const char* what) {
    // Warns but doesn't stop the tween. A null or dead transform is passed over here, because
    // MakeOn logs that case itself and a second message would add nothing.
    if (t && t->IsAlive() && !t->isRect())
        Log::Warning("Tween::{}: '{}' is not a UI object", what, t->name());
}

Tweener MakeValue(TweenKind kind, std::function<Vector4()> get, std::function<void(const Vector4&)> set,
                  const Vector4& to, float d, const char* what) {
    TweenManager& m = Tween::Manager();
    // There is no transform behind a value tween, so Create gets null and nothing here ties the
    // tween to what the accessors capture. They must stay callable for as long as the tween runs.
    const uint32_t idx = m.Create(kind, nullptr);
    TweenRecord& r = m.At(idx);
    r.duration = CheckedDuration(d, what);
    Tween::Manager().Cold(r).get = std::move(get);
    Tween::Manager().Cold(r).set = std::move(set);
    r.to = to;
    return Tween::Wrap(idx, r.serial);
}

// Takes two bools, not the functions, so one check serves accessors of different types. It runs
// before the accessors are wrapped in lambdas, since a wrapped empty function would look callable.
bool HasAccessors(bool get, bool set, const char* what) {
    if (get && set) return true;
    Log::Error("Tween::{}: a getter and a setter are needed", what);
    return false;
}

}  // namespace

Tweener Tween::ScaleX(Transform* t, float to, float d) { return ScaleAxis(t, 0, to, d, "ScaleX"); }
Tweener Tween::ScaleY(Transform* t, float to, float d) { return ScaleAxis(t, 1, to, d, "ScaleY"); }
Tweener Tween::ScaleZ(Transform* t, float to, float d) { return ScaleAxis(t, 2, to, d, "ScaleZ"); }

// The kind decides what the punch vector is applied to; the parameters are limited in Punch in the
// same way for the three forms.
Tweener Tween::PunchPosition(Transform* t, const Vector3& punch, float d, int vibrato, float elasticity) {
    return Punch(TweenKind::PunchPosition, t, punch, d, vibrato, elasticity, "PunchPosition");
}
Tweener Tween::PunchRotation(Transform* t, const Vector3& punch, float d, int vibrato, float elasticity) {
    return Punch(TweenKind::PunchRotation, t, punch, d, vibrato, elasticity, "PunchRotation");
}
Tweener Tween::PunchScale(Transform* t, const Vector3& punch, float d, int vibrato, float elasticity) {
    return Punch(TweenKind::PunchScale, t, punch, d, vibrato, elasticity, "PunchScale");
}

Tweener Tween::ShakePosition(Transform* t, float d, const Vector3& strength, int vibrato, float randomness,
                             bool fadeOut) {
    return Shake(TweenKind::ShakePosition, t, d, strength, vibrato, randomness, fadeOut, "ShakePosition");
}
Tweener Tween::ShakeRotation(Transform* t, float d, const Vector3& strength, int vibrato, float randomness,
                             bool fadeOut) {
    return Shake(TweenKind::ShakeRotation, t, d, strength, vibrato, randomness, fadeOut, "ShakeRotation");
}
Tweener Tween::ShakeScale(Transform* t, float d, const Vector3& strength, int vibrato, float randomness,
                          bool fadeOut) {
    return Shake(TweenKind::ShakeScale, t, d, strength, vibrato, randomness, fadeOut, "ShakeScale");
}

Tweener Tween::Jump(Transform* t, const Vector3& to, float power, int jumps, float d) {
    return JumpTo(TweenKind::Jump, t, to, power, jumps, d, "Jump");
}
Tweener Tween::LocalJump(Transform* t, const Vector3& to, float power, int jumps, float d) {
    return JumpTo(TweenKind::LocalJump, t, to, power, jumps, d, "LocalJump");
}

Tweener Tween::Path(Transform* t, std::vector<Vector3> points, float d, const PathOptions& options) {
    return PathThrough(TweenKind::Path, t, points, d, options, "Path");
}
Tweener Tween::LocalPath(Transform* t, std::vector<Vector3> points, float d, const PathOptions& options) {
    return PathThrough(TweenKind::LocalPath, t, points, d, options, "LocalPath");
}

Tweener Tween::HomeIn(Transform* mover, Transform* target, float speed, float arriveWithin) {
    if (!target || !target->IsAlive()) {
        Log::Error("Tween::HomeIn: no target to home on");
        return {};
    }
    // Starts as a move to the target's present position, then gets the target to follow. The other
    // overload checks the mover and the speed and may return an empty handle, so the record is
    // looked up again before `follow` is set.
    Tweener h = HomeIn(mover, target->position(), speed, arriveWithin);
    if (TweenManager* m = TryManager())
        if (TweenRecord* r = m->Find(h.index_, h.serial_))
            TryManager()->Cold(*r).follow = Ref<Transform>(target);
    return h;
}

Tweener Tween::HomeIn(Transform* mover, const Vector3& point, float speed, float arriveWithin) {
    // The negated test refuses NaN along with zero and negative speeds; infinity needs the second
    // test.
    if (!(speed > 0) || !std::isfinite(speed)) {
        Log::Error("Tween::HomeIn: speed {} must be above 0", speed);
        return {};
    }
    // The duration is 0 because the travel time isn't known in advance. The speed goes in p0 and
    // the arrival distance in p1, where a negative, infinite or NaN distance becomes 0.
    return MakeOn(TweenKind::Home, mover, 0, "HomeIn", [&](TweenRecord& r) {
        r.to = V4(point);
        r.p0 = speed;
        r.p1 = std::isfinite(arriveWithin) ? std::max(0.0f, arriveWithin) : 0.0f;
    });
}

Tweener Tween::AnchorPos(Transform* t, const Vector3& to, float d) {
    WarnIfNotRect(t, "AnchorPos");
    return MakeOn(TweenKind::AnchorPos, t, d, "AnchorPos", [&](TweenRecord& r) { r.to = V4(to); });
}

Tweener Tween::AnchorPos(Transform* t, const Vector2& to, float d) {
    WarnIfNotRect(t, "AnchorPos");
    return MakeOn(TweenKind::AnchorPos, t, d, "AnchorPos", [&](TweenRecord& r) {
        r.to = Vector4(to.x, to.y, 0, 0);
        // 3 is none of the axes 0 to 2. It marks the goal as x and y only, as the Vector3 overload
        // uses the same kind and leaves axis alone.
        r.axis = 3;
    });
}

Tweener Tween::AnchorPosX(Transform* t, float to, float d) {
    WarnIfNotRect(t, "AnchorPosX");
    return AnchorAxis(t, 0, to, d, "AnchorPosX");
}

Tweener Tween::AnchorPosY(Transform* t, float to, float d) {
    WarnIfNotRect(t, "AnchorPosY");
    return AnchorAxis(t, 1, to, d, "AnchorPosY");
}

Tweener Tween::Size(Transform* t, const Vector2& to, float d) {
    WarnIfNotRect(t, "Size");
    // Size and pivot have two components, so z and w of the goal are plain zeros.
    return MakeOn(TweenKind::SizeDelta, t, d, "Size",
                  [&](TweenRecord& r) { r.to = Vector4(to.x, to.y, 0, 0); });
}

Tweener Tween::Pivot(Transform* t, const Vector2& to, float d) {
    WarnIfNotRect(t, "Pivot");
    return MakeOn(TweenKind::Pivot, t, d, "Pivot", [&](TweenRecord& r) { r.to = Vector4(to.x, to.y, 0, 0); });
}

Tweener Tween::ToFloat(std::function<float()> get, std::function<void(float)> set, float to, float d) {
    if (!HasAccessors(bool(get), bool(set), "ToFloat")) return {};
    // Records work on Vector4, so the typed accessors are wrapped: the getter widens its value and
    // the setter picks its components out again. The other To functions follow the same pattern.
    return MakeValue(
        TweenKind::Value, [g = std::move(get)] { return Vector4(g(), 0, 0, 0); },
        [s = std::move(set)](const Vector4& v) { s(v.x); }, Vector4(to, 0, 0, 0), d, "ToFloat");
}

Tweener Tween::ToInt(std::function<int()> get, std::function<void(int)> set, int to, float d) {
    if (!HasAccessors(bool(get), bool(set), "ToInt")) return {};
    // Integers travel as float, which is exact for whole numbers up to 16,777,216. The setter's
    // cast drops any fraction towards zero, so 2.9 sets 2.
    return MakeValue(
        TweenKind::IntValue, [g = std::move(get)] { return Vector4(static_cast<float>(g()), 0, 0, 0); },
        [s = std::move(set)](const Vector4& v) { s(static_cast<int>(v.x)); },
        Vector4(static_cast<float>(to), 0, 0, 0), d, "ToInt");
}

Tweener Tween::ToVector2(std::function<Vector2()> get, std::function<void(Vector2)> set, const Vector2& to,
                         float d) {
    if (!HasAccessors(bool(get), bool(set), "ToVector2")) return {};
    return MakeValue(
        TweenKind::Value,
        [g = std::move(get)] {
            Vector2 v = g();
            return Vector4(v.x, v.y, 0, 0);
        },
        [s = std::move(set)](const Vector4& v) { s(Vector2(v.x, v.y)); }, Vector4(to.x, to.y, 0, 0), d,
        "ToVector2");
}

Tweener Tween::ToVector3(std::function<Vector3()> get, std::function<void(Vector3)> set, const Vector3& to,
                         float d) {
    if (!HasAccessors(bool(get), bool(set), "ToVector3")) return {};
    return MakeValue(
        TweenKind::Value, [g = std::move(get)] { return V4(g()); },
        [s = std::move(set)](const Vector4& v) { s(Vector3(v.x, v.y, v.z)); }, V4(to), d, "ToVector3");
}

Tweener Tween::ToVector4(std::function<Vector4()> get, std::function<void(Vector4)> set, const Vector4& to,
                         float d) {
    if (!HasAccessors(bool(get), bool(set), "ToVector4")) return {};
    // Already a Vector4, so the getter goes in unwrapped.
    return MakeValue(
        TweenKind::Value, std::move(get), [s = std::move(set)](const Vector4& v) { s(v); }, to, d,
        "ToVector4");
}

Tweener Tween::ToColor(std::function<Color()> get, std::function<void(Color)> set, const Color& to, float d) {
    if (!HasAccessors(bool(get), bool(set), "ToColor")) return {};
    return MakeValue(
        TweenKind::Value,
        [g = std::move(get)] {
            Color c = g();
            // Red, green, blue and alpha travel as x, y, z and w; the setter and the goal below
            // must keep that order.
            return Vector4(c.r, c.g, c.b, c.a);
        },
        [s = std::move(set)](const Vector4& v) { s(Color(v.x, v.y, v.z, v.w)); },
        Vector4(to.r, to.g, to.b, to.a), d, "ToColor");
}

namespace {
// The target lets calls such as Kill(target) and Pause(target) find a value tween, which has no
// transform to be found by. A null owner leaves the tween without one.
Tweener Owned(Tweener t, const Object* owner) { return owner ? t.SetTarget(TweenTarget(owner)) : t; }
}  // namespace

Tweener Tween::Fade(const Object* owner, std::function<float()> get, std::function<void(float)> set, float to,
                    float d) {
    // Fade, FillAmount and SliderValue differ in name only: the getter and setter decide which
    // value changes, and the owner is attached afterwards. Log messages therefore say ToFloat.
    return Owned(ToFloat(std::move(get), std::move(set), to, d), owner);
}
Tweener Tween::FillAmount(const Object* owner, std::function<float()> get, std::function<void(float)> set,
                          float to, float d) {
    return Owned(ToFloat(std::move(get), std::move(set), to, d), owner);
}
Tweener Tween::SliderValue(const Object* owner, std::function<float()> get, std::function<void(float)> set,
                           float to, float d) {
    return Owned(ToFloat(std::move(get), std::move(set), to, d), owner);
}
Tweener Tween::ColorTo(const Object* owner, std::function<Color()> get, std::function<void(Color)> set,
                       const Color& to, float d) {
    return Owned(ToColor(std::move(get), std::move(set), to, d), owner);
}
Tweener Tween::TextureOffset(const Object* owner, std::function<Vector2()> get,
                             std::function<void(Vector2)> set, const Vector2& to, float d) {
    return Owned(ToVector2(std::move(get), std::move(set), to, d), owner);
}

TweenSequence Tween::Sequence() {
    TweenManager& m = Manager();
    const uint32_t idx = m.Create(TweenKind::Sequence, nullptr);
    // No duration is set here; Append and AppendCallback read the record's duration as the
    // sequence's present end.
    return TweenSequence(idx, m.At(idx).serial);
}

// ---------------------------------------------------------------- control
int Tween::Kill(const TweenTarget& target, bool complete) {
    TweenManager* m = TryManager();
    // Like the control calls after it, this does nothing without a manager and answers 0, or false
    // for the questions, so it can be called when no engine is current.
    return m ? m->Kill(target, complete) : 0;
}
int Tween::KillId(const TweenId& id, bool complete) {
    TweenManager* m = TryManager();
    return m ? m->KillId(id, complete) : 0;
}
int Tween::KillAll(bool complete) {
    TweenManager* m = TryManager();
    return m ? m->KillAll(complete) : 0;
}
int Tween::Pause(const TweenTarget& target) {
    TweenManager* m = TryManager();
    // Pause and Play are one manager call with a different flag; the forms by id and for all
    // tweens work the same way.
    return m ? m->SetPaused(target, true) : 0;
}
int Tween::Play(const TweenTarget& target) {
    TweenManager* m = TryManager();
    return m ? m->SetPaused(target, false) : 0;
}
int Tween::PauseId(const TweenId& id) {
    TweenManager* m = TryManager();
    return m ? m->SetPausedId(id, true) : 0;
}
int Tween::PlayId(const TweenId& id) {
    TweenManager* m = TryManager();
    return m ? m->SetPausedId(id, false) : 0;
}
int Tween::PauseAll() {
    TweenManager* m = TryManager();
    return m ? m->SetPausedAll(true) : 0;
}
int Tween::PlayAll() {
    TweenManager* m = TryManager();
    return m ? m->SetPausedAll(false) : 0;
}
bool Tween::IsTweening(const TweenTarget& target, bool playingOnly) {
    TweenManager* m = TryManager();
    // playingOnly is passed on for the manager to apply.
    return m && m->IsTweening(target, playingOnly);
}
bool Tween::IsTweeningId(const TweenId& id, bool playingOnly) {
    TweenManager* m = TryManager();
    return m && m->IsTweeningId(id, playingOnly);
}
int Tween::ActiveCount() {
    TweenManager* m = TryManager();
    // Tweens and sequences are counted apart by the manager and added here, so a sequence counts
    // as one in its own right.
    return m ? m->liveTweens() + m->liveSequences() : 0;
}

// The last three calls go through Manager(), so unlike the control calls they need a current
// engine.
void Tween::SetCapacity(int tweens, int sequences) { Manager().SetCapacity(tweens, sequences); }
void Tween::SetDefaultEase(Ease e) { Manager().SetDefaultEase(e); }
void Tween::ManualUpdate(float dt, float unscaledDt) { Manager().ManualUpdate(dt, unscaledDt); }

}  // namespace engine
