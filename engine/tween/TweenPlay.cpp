// Playing tweens: the frame passes, loops, sequences, and what each kind of tween reads when
// it starts and writes as it plays. Kept in one file so the hot path inlines.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

namespace engine {

using detail::kNoRecord;
using detail::SequenceItem;
using detail::TweenRecord;

namespace {

// Slack for comparing summed times, so a rounding error doesn't cost a tween an extra frame.
constexpr double kEps = detail::kTimeEpsilon;
// A huge step over a short endless loop plays only the last two loops.
constexpr long kMaxLoopsPerStep = 1000;

// The unused components stay 0, so they add nothing when SpeedDistance takes the length of to -
// from.
Vector4 V4(const Vector3& v) { return {v.x, v.y, v.z, 0.0f}; }
Vector4 V4(const Vector2& v) { return {v.x, v.y, 0.0f, 0.0f}; }
Vector3 V3(const Vector4& v) { return {v.x, v.y, v.z}; }
Vector2 V2(const Vector4& v) { return {v.x, v.y}; }
Vector4 Q4(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
// The vector holds x, y, z, w while the quaternion constructor takes w first; Q and Q4 must stay
// each other's inverse.
Quaternion Q(const Vector4& v) { return Quaternion(v.w, v.x, v.y, v.z); }

}  // namespace

// Slerp with the angle worked out once when the tween starts (p0: angle, p1: 1 / sin(angle),
// p2: -1 when the end is flipped for the short way round; 0 angle: nothing to turn).
void TweenManager::PrepareSlerp(TweenRecord& r) {
    const Quaternion a = Q(r.from), b = Q(r.to);
    float d = glm::dot(a, b);
    r.p2 = d < 0 ? -1.0f : 1.0f;
    d = std::abs(d);
    // The angle is half the rotation between the two ends. Below about 1.8 degrees (a turn of 3.6)
    // its sine is too small to divide by, so 0 tells SlerpPrepared to blend in a straight line
    // instead.
    r.p0 = d > 0.9995f ? 0.0f : std::acos(std::min(d, 1.0f));
    r.p1 = r.p0 > 0.0f ? 1.0f / std::sin(r.p0) : 0.0f;
}

namespace {

// Not clamped: an overshooting ease turns past the target and back.
Quaternion SlerpPrepared(const TweenRecord& r, float t) {
    const Quaternion a = Q(r.from), b = Q(r.to) * r.p2;
    // Over so small an angle a normalised straight blend is practically the same as the slerp, and
    // it needs no division by the sine.
    if (r.p0 == 0.0f) return glm::normalize(a + (b - a) * t);
    return glm::normalize(a * (std::sin((1.0f - t) * r.p0) * r.p1) + b * (std::sin(t * r.p0) * r.p1));
}

// Euler degrees (Z, then X, then Y) to a rotation, skipping axes that don't turn: most
// turning tweens spin about one axis.
Quaternion EulerToQuat(const Vector3& deg) {
    Quaternion q = math::Identity();
    bool any = false;
    auto turn = [&](float angle, const Vector3& axis) {
        if (angle == 0.0f) return;
        const Quaternion a = glm::angleAxis(angle * math::kDeg2Rad, axis);
        // Each new axis multiplies on the right, giving Y * X * Z, which applies Z first. The
        // first turn is stored as it is, saving a multiplication by identity.
        q = any ? q * a : a;
        any = true;
    };
    turn(deg.y, Vector3(0, 1, 0));
    turn(deg.x, Vector3(1, 0, 0));
    turn(deg.z, Vector3(0, 0, 1));
    return q;
}

// The rotation q applied k times (incremental loops).
Quaternion Power(const Quaternion& q, float k) {
    Quaternion n = glm::normalize(q);
    // q and -q are the same rotation; choosing w >= 0 keeps the angle within 180 degrees, so the
    // repeats go the short way round.
    if (n.w < 0) n = -n;
    const float w = std::clamp(n.w, -1.0f, 1.0f);
    const float s = std::sqrt(std::max(0.0f, 1.0f - w * w));
    const float angle = 2.0f * std::acos(w);
    // With almost no turn the axis would come from dividing by nearly 0. Otherwise only the angle
    // is scaled: 90 degrees with k = 3 gives 270.
    if (s < 1e-6f || angle < 1e-6f) return math::Identity();
    return glm::angleAxis(angle * k, Vector3(n.x / s, n.y / s, n.z / s));
}

float AngleBetween(const Quaternion& a, const Quaternion& b) {
    // The absolute value treats q and -q as equal, so the result is the shorter angle, 0 to 180
    // degrees. The min keeps rounding from pushing acos out of its domain.
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return 2.0f * std::acos(d) * math::kRad2Deg;
}

// Punch shape over the tween: 2 x vibrato lobes, out along the punch first, then back by
// `elasticity`, each lobe smaller than the last, ending at rest.
float PunchWave(float e, float vibrato, float elasticity) {
    e = std::clamp(e, 0.0f, 1.0f);
    // Vibrato 2 gives 4 lobes with heights 1, 0.75, 0.5 and 0.25. At e = 0.375, s is 1.5: the
    // middle of lobe 1, where the wave is -0.75 times the elasticity.
    const int lobes = std::max(1, static_cast<int>(std::lround(vibrato * 2.0f)));
    const float s = e * static_cast<float>(lobes);
    const int i = static_cast<int>(s);
    // Reached at e = 1, where the wave must be exactly 0 for the object to end in its captured
    // pose.
    if (i >= lobes) return 0.0f;
    const float amp = static_cast<float>(lobes - i) / static_cast<float>(lobes);
    const float sign = (i % 2 == 0) ? 1.0f : -std::clamp(elasticity, 0.0f, 1.0f);
    return sign * amp * std::sin((s - static_cast<float>(i)) * math::kPi);
}

Vector3 ShakeAt(const std::vector<Vector3>& pts, float e) {
    // Fewer than two points leave nothing to blend, and an empty list would make size() - 1 wrap
    // round.
    if (pts.size() < 2) return Vector3(0);
    const size_t n = pts.size() - 1;
    const float s = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(n);
    // At e = 1 the index is held at the last pair and the blend factor becomes 1, which gives the
    // last point without reading past it.
    const size_t i = std::min(static_cast<size_t>(s), n - 1);
    return glm::mix(pts[i], pts[i + 1], s - static_cast<float>(i));
}

// Exactly the end value at the end, whatever the rounding of from + change.
Vector4 Lerp4(const TweenRecord& r, float f) { return f == 1.0f ? r.to : r.from + (r.to - r.from) * f; }
// Single-axis tweens keep their number in x, whichever axis they move. f may lie outside 0 to 1
// for overshooting eases and incremental loops.
float Lerp1(const TweenRecord& r, float f) { return f == 1.0f ? r.to.x : r.from.x + (r.to.x - r.from.x) * f; }

// Decides whether a subject may be cast to Transform. Any kind not named here counts as one, so a
// new kind with another sort of subject has to be added to the list.
bool IsTransformKind(TweenKind k) {
    return k != TweenKind::Value && k != TweenKind::IntValue && k != TweenKind::Sequence;
}

}  // namespace

// ---------------------------------------------------------------- playing
double TweenManager::ChildSpan(const TweenRecord& child) const { return FullDuration(child); }

bool TweenManager::SubjectAlive(const TweenRecord& r) const {
    // WasSet tells a handle that was never given from one whose object has gone; a tween with
    // neither handle is not ended here.
    if (r.subject.WasSet() && !r.subject.Get()) return false;
    if (r.link.WasSet() && !r.link.Get()) return false;
    return true;
}

float TweenManager::EaseOf(const TweenRecord& r, float t) const {
    // Custom curves skip the exact ends below, so the curve itself decides the values at 0 and 1.
    // Without a curve the progress passes through unchanged.
    if (r.ease == Ease::Custom) return Cold(r).curve ? Cold(r).curve->Evaluate(std::clamp(t, 0.0f, 1.0f)) : t;
    // Exact ends, so a finished tween sits exactly on its target.
    if (t >= 1.0f) return 1.0f;
    if (t <= 0.0f) return 0.0f;
    return ease::Evaluate(r.ease, t, r.easeParam1, r.easeParam2);
}

// ---------------------------------------------------------------- frame
void TweenManager::ManualUpdate(float dt, float unscaledDt) {
    // NaN, infinite or negative steps count as 0, because one bad value added to an elapsed time
    // would stay there for good.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (!std::isfinite(unscaledDt) || unscaledDt < 0) unscaledDt = 0;
    Pass(UpdateType::Manual, dt, unscaledDt);
}

void TweenManager::Pass(UpdateType type, float dt, float unscaledDt) {
    Flush();
    // Raised for the whole walk, callbacks included, with a Flush on either side of it.
    ++depth_;
    auto& list = lists_[static_cast<int>(type)];
    const TimeState& ts = engine_.time();
    const int frame = ts.frameCount;
    const double fixedTime = ts.fixedTime;
    // Indexed: callbacks may append new tweens (which wait for the next pass anyway).
    for (size_t i = 0; i < list.size(); ++i) {
        // Records are read in order, their objects are scattered: ask for both a little ahead.
        if (i + 8 < list.size()) __builtin_prefetch(&At(list[i + 8]));
        if (i + 4 < list.size())
            if (const char* near = static_cast<const char*>(At(list[i + 4]).near)) {
                // near is the address Step stored on an earlier pass. It is only a hint and is not
                // read through here, as a prefetch of a stale address does not fault. The second
                // line covers data that straddles a cache line.
                __builtin_prefetch(near);
                __builtin_prefetch(near + 64);
            }
        TweenRecord& r = At(list[i]);
        // Records with a parent are moved by their sequence through ChildGoto; stepping them here
        // as well would advance them twice.
        if (!r.alive || r.parent != kNoRecord || r.update != type) continue;
        if (r.paused) {
            if (!SubjectAlive(r)) MarkDead(r, false);  // paused or not, it goes with its object
            continue;
        }
        // A tween made during a frame starts with the next one: this frame's time had already
        // passed when it was made.
        if (type == UpdateType::Fixed) {
            // Fixed tweens compare the fixed clock, the others the frame count. Manual tweens have
            // no such wait, so this check doesn't hold back one made just before ManualUpdate.
            if (r.createdFixed == fixedTime) continue;
        } else if (type != UpdateType::Manual && r.createdFrame == frame) {
            continue;
        }
        Step(r, r.unscaled ? unscaledDt : dt);
    }
    --depth_;
    Flush();
}

// Moves one top-level tween by a frame: lifetime check, delay, start, advance, update callback,
// finish. A callback can kill the tween, so alive is tested again after each of them before the
// record is used further.
void TweenManager::Step(TweenRecord& r, float dt) {
    Object* subject = r.subject.WasSet() ? r.subject.Get() : nullptr;
    if ((r.subject.WasSet() && !subject) || (r.link.WasSet() && !r.link.Get())) {
        MarkDead(r, false);  // its object is gone: no callback may reach it
        return;
    }
    // The pose of a transform sits well inside the object: that is the part worth fetching.
    r.near = subject && IsTransformKind(r.kind)
                 ? static_cast<const void*>(&static_cast<Transform*>(subject)->localPosition())
                 : subject;
    double step = dt;
    if (!r.delayDone) {
        r.delayElapsed += step;
        if (r.delayElapsed + kEps < r.delay) return;
        // The time left over after the delay goes into the tween. With a delay of 0.5, 0.48 waited
        // and a step of 0.05, the tween starts 0.03 in. The max covers a delay that ended early
        // within kEps.
        step = std::max(0.0, r.delayElapsed - r.delay);
        r.delayDone = true;
    }
    if (!r.started) {
        StartRecord(r, false);
        if (!r.alive) return;
        subject = nullptr;  // its start callback may have changed anything
    }
    // Homing tweens run until they arrive, not for a duration, so they skip the loop arithmetic
    // below.
    if (r.kind == TweenKind::Home) {
        StepHome(r, static_cast<float>(step));
        return;
    }
    // Read after StartRecord, which may turn a speed into a duration or change the loop count.
    const double full = FullDuration(r);
    double target = r.elapsed + step;
    const bool done = target + kEps >= full;
    // Landing on the exact total, not past it, puts the last frame on the end value.
    if (done) target = full;
    AdvanceTo(r, target, false, subject);
    if (!r.alive) return;
    if (r.hasUpdate) {
        Cold(r).onUpdate();
        if (!r.alive) return;
    }
    // Finish comes after the update callback, so that callback has already seen the final pose.
    if (done) Finish(r);
}

void TweenManager::StepHome(TweenRecord& r, float dt) {
    auto* mover = static_cast<Transform*>(r.subject.Get());
    if (!mover) return;
    // The fixed goal in r.to is used only when no follow target was ever set; a follow target is
    // read afresh each step.
    Vector3 goal(r.to);
    if (Cold(r).follow.WasSet()) {
        Transform* f = Cold(r).follow.Get();
        if (!f) {
            MarkDead(r, true);  // nothing left to reach: a kill, not an arrival
            return;
        }
        goal = f->position();
    }
    r.elapsed += dt;
    // p0 is a speed in units per second: at 4 and a step of 0.25 the mover covers at most 1 unit
    // and does not pass the goal.
    const Vector3 p = math::MoveTowards(mover->position(), goal, r.p0 * dt);
    mover->SetPosition(p);
    if (r.hasUpdate) {
        Cold(r).onUpdate();
        if (!r.alive) return;
    }
    const float dist = glm::length(goal - p);
    // The second test is needed when the arrival radius p1 is 0, since no distance is below 0. The
    // distance is taken from p, so a callback that moves the object doesn't affect it.
    if (dist < r.p1 || dist == 0.0f) Finish(r);
}

// Settles what a tween needs before its first advance. The order matters: Capture fixes both ends,
// the distance between them turns a speed into a duration, and the duration decides whether
// endless loops are possible.
void TweenManager::StartRecord(TweenRecord& r, bool silent) {
    r.started = true;
    if (r.kind == TweenKind::Sequence) {
        if (r.parent == kNoRecord) RefreshDurations(r);
    } else if (!r.captured) {
        Capture(r, r.subject.Get());
        r.captured = true;
    }
    if (r.speedBased) {
        // Until now duration has held the speed. The flag is cleared so a later start doesn't take
        // the computed seconds for a speed: 10 units at speed 2 become 5 seconds.
        r.speedBased = false;
        const double speed = r.duration;
        if (!(speed > 0) || !std::isfinite(speed)) {
            Log::Error("Tween: speed {} must be above 0; the tween ends at once", speed);
            r.duration = 0;
        } else {
            r.duration = SpeedDistance(r) / speed;
        }
    }
    // Also catches a tween whose speed was rejected above, as its duration has just become 0.
    if (r.loops < 0 && !(r.duration > 0)) {
        Log::Error("Tween: endless loops need a duration above 0; played once");
        r.loops = 1;
    }
    r.invDuration = r.duration > 0 ? static_cast<float>(1.0 / r.duration) : 0.0f;
    if (!silent && Cold(r).onStart) {
        // Called through a copy, so the function stays whole while it runs even if it replaces the
        // record's onStart.
        auto fn = Cold(r).onStart;
        fn();
    }
}

// Turns total elapsed time into a loop number and a position within that loop. Plain tweens jump
// straight to where they end up; sequences and tweens with step or waypoint callbacks walk through
// every stretch between the old time and the new, in order.
void TweenManager::AdvanceTo(TweenRecord& r, double target, bool silent, Object* subject) {
    const double D = r.duration;
    const double prev = r.elapsed;
    const bool first = !r.advanced;
    r.advanced = true;
    r.elapsed = target;
    if (!(D > 0)) {
        r.elapsed = 0;
        // Without a duration there is no time to travel: Apply takes progress as 1, and
        // WaypointsCrossed covers the whole path.
        Segment(r, 0, 0, 0, silent, first);
        return;
    }
    auto loopAt = [&](double t) {
        double k = std::floor(t / D);
        // The end of the last loop belongs to that loop, not to one past it. With D = 2 and 3
        // loops, time 6 gives floor 3, capped to loop 2 at position 2, its end.
        if (r.loops > 0) k = std::min(k, static_cast<double>(r.loops - 1));
        return static_cast<long>(std::max(0.0, k));
    };
    // Most tweens: nothing to report on the way, only where they end up.
    if (r.kind != TweenKind::Sequence && !r.hasStep && !r.hasWaypoint) {
        long k = 0;
        if (r.loops != 1) {
            // Usually the same loop as last time or the next one.
            k = r.loopIndex;
            const long last = r.loops > 0 ? r.loops - 1 : std::numeric_limits<long>::max();
            if (k < last && static_cast<double>(k + 1) * D <= target) ++k;
            // Falls back to the division when the guess is wrong: the time went backwards or moved
            // on by more than one loop.
            if (static_cast<double>(k) * D > target || (k < last && static_cast<double>(k + 1) * D <= target))
                k = loopAt(target);
            r.loopIndex = static_cast<int>(k);
        }
        double pos = target - static_cast<double>(k) * D;
        // Odd loops run backwards: with D = 2, time 2.5 is 0.5 into loop 1 and so sits at 1.5.
        if (r.loopType == LoopType::Yoyo && (k & 1)) pos = D - pos;
        Apply(r, k, pos, subject);
        return;
    }
    const long kPrev = loopAt(prev), kNew = loopAt(target);
    r.loopIndex = static_cast<int>(kNew);
    const bool yoyo = r.loopType == LoopType::Yoyo;
    const bool rewinds = r.kind == TweenKind::Sequence && !yoyo;
    if (target >= prev) {
        const long kFrom = kNew - kPrev > kMaxLoopsPerStep ? kNew - 1 : kPrev;
        // With D = 2, going from 1.5 to 4.5 plays 1.5 to 2 in loop 0, 0 to 2 in loop 1 and 0 to
        // 0.5 in loop 2.
        for (long k = kFrom; k <= kNew; ++k) {
            const double a = k == kPrev ? prev - static_cast<double>(k) * D : 0.0;
            const double b = k == kNew ? target - static_cast<double>(k) * D : D;
            if (k != kPrev) {
                if (!silent && r.hasStep) {
                    // Fires on entering the next loop, before any of that loop is played.
                    Cold(r).onStepComplete();
                    if (!r.alive) return;
                }
                // A restarting sequence puts its children back to their start first.
                if (rewinds) Segment(r, k - 1, D, 0, true, false);
            }
            const bool back = yoyo && (k & 1);
            // The last argument includes items that end exactly at the stretch's start. It is set
            // on the first advance from 0 and on each newly entered loop; otherwise a callback at
            // time 0 would be missed.
            Segment(r, k, back ? D - a : a, back ? D - b : b, silent, a == 0.0 && (k != kPrev || first));
            if (!r.alive) return;
        }
    } else {
        for (long k = kPrev; k >= kNew; --k) {
            const double a = k == kPrev ? prev - static_cast<double>(k) * D : D;
            const double b = k == kNew ? target - static_cast<double>(k) * D : 0.0;
            // Entering an earlier loop from its end, a restarting sequence first puts its children
            // silently at their ends, so that they can be played back from there.
            if (k != kPrev && rewinds) Segment(r, k, 0, D, true, true);
            const bool back = yoyo && (k & 1);
            Segment(r, k, back ? D - a : a, back ? D - b : b, silent, false);
            if (!r.alive) return;
        }
    }
}

void TweenManager::Segment(TweenRecord& r, long loop, double a, double b, bool silent, bool inclusive) {
    if (r.kind == TweenKind::Sequence) {
        const double D = r.duration;
        if (D > 0 && r.ease != Ease::Linear) {
            // A sequence's ease bends its own clock before the children see it. The clamp keeps an
            // overshooting ease inside the sequence, so children get no times outside it.
            a = std::clamp(static_cast<double>(EaseOf(r, static_cast<float>(a / D))) * D, 0.0, D);
            b = std::clamp(static_cast<double>(EaseOf(r, static_cast<float>(b / D))) * D, 0.0, D);
        }
        PlayChildren(r, a, b, silent, inclusive);
        return;
    }
    // Only the end of the stretch is written; a serves to find crossed waypoints. Writing first
    // means a waypoint callback finds the mover already at its new place.
    Apply(r, loop, b);
    if (!silent && r.hasWaypoint && (r.kind == TweenKind::Path || r.kind == TweenKind::LocalPath))
        WaypointsCrossed(r, a, b, inclusive);
}

void TweenManager::PlayChildren(TweenRecord& seq, double a, double b, bool silent, bool inclusive) {
    // Items never change once the sequence runs, and records never move, so both stay valid
    // through any callback.
    const size_t n = Cold(seq).items.size();
    if (b >= a) {
        // The loop stops as soon as a callback kills the sequence, so later items don't run for a
        // dead one.
        for (size_t i = 0; i < n && seq.alive; ++i) {
            SequenceItem& it = Cold(seq).items[i];
            const bool isChild = it.child != kNoRecord;
            const double s = it.start;
            const double e = s + (isChild ? ChildSpan(At(it.child)) : it.span);
            // An item counts if it starts by b and ends after a. A zero-length callback at 1.0
            // fires on the step 0.9 to 1.0 but not on 1.0 to 1.1, so it isn't called twice;
            // inclusive admits it when play begins right there.
            if (s > b || !(e > a || (inclusive && e >= a))) continue;
            if (isChild)
                ChildGoto(seq, At(it.child), std::clamp(b - s, 0.0, e - s), silent, true);
            else if (it.callback && !silent)
                it.callback();
        }
    } else {
        // Backwards in reverse order, so where two children drive the same property the earlier
        // one writes last.
        for (size_t i = n; i-- > 0 && seq.alive;) {
            SequenceItem& it = Cold(seq).items[i];
            if (it.child == kNoRecord) continue;  // callbacks fire only when played forwards
            const double s = it.start;
            const double e = s + ChildSpan(At(it.child));
            // Playing from 3 back to 0.5 puts a child spanning 1 to 2 at its local 0, since the
            // clamp holds times before its start.
            if (!(s < a && e >= b)) continue;
            ChildGoto(seq, At(it.child), std::clamp(b - s, 0.0, e - s), silent, false);
        }
    }
}

// Puts a child at a local time and reports its callbacks. They may kill the child or the whole
// sequence, so both are checked before going on. A silent call still moves the child but reports
// nothing.
void TweenManager::ChildGoto(TweenRecord& seq, TweenRecord& c, double local, bool silent, bool forward) {
    if (!c.alive) return;
    Object* subject = c.subject.WasSet() ? c.subject.Get() : nullptr;
    // Its object is gone: the rest plays on.
    if ((c.subject.WasSet() && !subject) || (c.link.WasSet() && !c.link.Get())) return;
    if (!c.started) {
        StartRecord(c, silent);
        if (!seq.alive || !c.alive) return;
        subject = nullptr;
    }
    const double full = FullDuration(c);
    // Snaps to the exact end within kEps, so the completion test below holds despite the
    // subtraction of start times.
    if (local >= full - kEps) local = full;
    AdvanceTo(c, local, silent, subject);
    if (!seq.alive || !c.alive) return;
    if (!silent && c.hasUpdate) {
        Cold(c).onUpdate();
        if (!seq.alive) return;
    }
    if (forward && local >= full) {
        // Completion is reported once, though later steps may bring the child to its end again.
        if (c.childDone) return;
        c.childDone = true;
        if (silent) return;
        if (c.hasStep) {
            Cold(c).onStepComplete();
            if (!seq.alive) return;
        }
        if (Cold(c).onComplete) Cold(c).onComplete();
    } else {
        // Moving back or stopping short of the end arms completion again. The silent rewind
        // between loops relies on this to let children complete in every loop.
        c.childDone = false;
    }
}

// ---------------------------------------------------------------- kinds
float TweenManager::RandomSigned() {
    // The state must not be 0: shifts and exclusive-ors would keep it 0 and the same number would
    // come out each time.
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    const uint64_t v = rng_ * 2685821657736338717ull;
    // The top 24 bits fit a float exactly and give 0 up to just below 1, stretched here to -1 up
    // to just below 1.
    return static_cast<float>(static_cast<double>(v >> 40) / static_cast<double>(1u << 24)) * 2.0f - 1.0f;
}

void TweenManager::BuildShake(TweenRecord& r) {
    // Points at even times: each heads roughly opposite the last (`randomness` degrees of
    // freedom), shrinking to nothing when fading out, and the last one back at rest.
    const int n = std::max(2, static_cast<int>(std::lround(r.p0 * r.duration)));
    // 180 degrees or more gives full freedom, 90 gives 0.5, and 0 sends each point straight back
    // the way the last one came.
    const float freedom = std::clamp(r.p1 / 180.0f, 0.0f, 1.0f);
    const bool fade = r.p2 != 0.0f;
    auto randomUnit = [this] {
        for (int tries = 0; tries < 8; ++tries) {
            Vector3 v(RandomSigned(), RandomSigned(), RandomSigned());
            float len = glm::length(v);
            // Points outside the unit ball are thrown away so that directions don't crowd towards
            // the corners of the cube; very short ones would divide badly.
            if (len > 1e-3f && len <= 1.0f) return v / len;
        }
        return Vector3(1, 0, 0);
    };
    // All points start at 0 and the loop below fills only 1 to n - 1, so the first and last stay
    // at rest.
    Cold(r).points.assign(static_cast<size_t>(n) + 1, Vector3(0));
    Vector3 prev = randomUnit();
    for (int i = 1; i < n; ++i) {
        Vector3 dir = -prev * (1.0f - freedom) + randomUnit() * freedom;
        const float len = glm::length(dir);
        // The reversed and random parts can cancel out; a fresh direction then avoids dividing by
        // almost 0.
        dir = len > 1e-4f ? dir / len : randomUnit();
        // With n = 5 the fading strengths are 0.8, 0.6, 0.4 and 0.2. r.to scales each axis by its
        // own strength.
        const float mag = fade ? 1.0f - static_cast<float>(i) / static_cast<float>(n) : 1.0f;
        Cold(r).points[static_cast<size_t>(i)] = Vector3(r.to) * dir * mag;
        prev = dir;
    }
}

// Reads the start value into r.from and makes r.to absolute. Each kind must store its values in
// the form Apply expects: one number in x for an axis, a quaternion for a rotation, a curve for a
// path.
void TweenManager::Capture(TweenRecord& r, Object* subject) {
    if (IsTransformKind(r.kind) && !subject) return;
    auto* t = static_cast<Transform*>(subject);
    const bool rel = r.relative;
    auto vec = [&](const Vector4& cur) {
        r.from = cur;
        if (rel) r.to = cur + r.to;
    };
    auto axis = [&](float cur) { vec(Vector4(cur, 0, 0, 0)); };
    auto quat = [&](const Quaternion& cur) {
        r.from = Q4(cur);
        if (rel) r.to = Q4(cur * Q(r.to));
        // The turn from start to end, multiplied on the left in Apply to add whole repeats for
        // incremental loops.
        r.aux = Q4(Q(r.to) * glm::inverse(cur));
        PrepareSlerp(r);
    };
    switch (r.kind) {
        case TweenKind::Position:
            vec(V4(t->position()));
            break;
        case TweenKind::LocalPosition:
            vec(V4(t->localPosition()));
            break;
        case TweenKind::PositionAxis:
            axis(t->position()[r.axis]);
            break;
        case TweenKind::LocalPositionAxis:
            axis(t->localPosition()[r.axis]);
            break;
        case TweenKind::Rotation:
            quat(t->rotation());
            break;
        case TweenKind::LocalRotation:
            quat(t->localRotation());
            break;
        case TweenKind::Euler:
            vec(V4(t->eulerAngles()));
            break;
        case TweenKind::LocalEuler:
            vec(V4(t->localEulerAngles()));
            break;
        case TweenKind::LookAt: {
            const Quaternion cur = t->rotation();
            // aux holds the point to look at on entry and is overwritten with the turn below, so
            // this case can read the target only once.
            Vector3 dir = V3(r.aux) - t->position();
            if (r.axis == 1) dir.y = 0;  // turn about the up axis only
            const Quaternion goal =
                glm::length(dir) > 1e-6f ? math::LookRotation(dir, Cold(r).pathOptions.up) : cur;
            r.from = Q4(cur);
            r.to = Q4(goal);
            r.aux = Q4(goal * glm::inverse(cur));
            PrepareSlerp(r);
            break;
        }
        case TweenKind::Scale:
            vec(V4(t->localScale()));
            break;
        case TweenKind::ScaleAxis:
            axis(t->localScale()[r.axis]);
            break;
        case TweenKind::PunchPosition:
            // For punches and shakes r.to is a strength, not a destination, so only the resting
            // pose is captured.
            r.from = V4(t->localPosition());
            break;
        case TweenKind::PunchRotation:
            r.from = Q4(t->localRotation());
            break;
        case TweenKind::PunchScale:
            r.from = V4(t->localScale());
            break;
        case TweenKind::ShakePosition:
            r.from = V4(t->localPosition());
            // Built after the pose is read and once per capture, so repeated loops replay the same
            // shake.
            BuildShake(r);
            break;
        case TweenKind::ShakeRotation:
            r.from = Q4(t->localRotation());
            BuildShake(r);
            break;
        case TweenKind::ShakeScale:
            r.from = V4(t->localScale());
            BuildShake(r);
            break;
        case TweenKind::Jump:
            vec(V4(t->position()));
            break;
        case TweenKind::LocalJump:
            vec(V4(t->localPosition()));
            break;
        case TweenKind::Path:
        case TweenKind::LocalPath: {
            const Vector3 start = r.kind == TweenKind::Path ? t->position() : t->localPosition();
            if (rel)
                for (auto& p : Cold(r).points) p += start;
            Cold(r).path.Build(start, Cold(r).points, Cold(r).pathOptions.type,
                               Cold(r).pathOptions.resolution);
            r.from = V4(start);
            // The curve's end becomes r.to so that incremental loops can shift the path by end
            // minus start.
            r.to = V4(Cold(r).path.end());
            break;
        }
        case TweenKind::AnchorPos: {
            const Vector3 cur = t->rect().anchoredPosition;
            if (r.axis == 3 && !rel) r.to.z = cur.z;  // a 2D move keeps its depth
            vec(V4(cur));
            break;
        }
        case TweenKind::AnchorPosAxis:
            axis(t->rect().anchoredPosition[r.axis]);
            break;
        case TweenKind::SizeDelta:
            vec(V4(t->rect().sizeDelta));
            break;
        case TweenKind::Pivot:
            vec(V4(t->rect().pivot));
            break;
        case TweenKind::Value:
        case TweenKind::IntValue:
            // Without a getter the value starts from zero.
            vec(Cold(r).get ? Cold(r).get() : Vector4(0));
            break;
        case TweenKind::Home:
        case TweenKind::Sequence:
        case TweenKind::None:
            break;
    }
}

// The distance is in the kind's own unit: degrees for rotations, curve length for paths, otherwise
// the straight difference of the stored values. A jump therefore ignores the height of its arc,
// and an Euler change of (30, 40, 0) counts as 50.
float TweenManager::SpeedDistance(const TweenRecord& r) const {
    switch (r.kind) {
        case TweenKind::PositionAxis:
        case TweenKind::LocalPositionAxis:
        case TweenKind::ScaleAxis:
        case TweenKind::AnchorPosAxis:
            return std::abs(r.to.x - r.from.x);
        case TweenKind::Rotation:
        case TweenKind::LocalRotation:
        case TweenKind::LookAt:
            return AngleBetween(Q(r.from), Q(r.to));
        case TweenKind::Path:
        case TweenKind::LocalPath:
            return Cold(r).path.length();
        default:
            return glm::length(r.to - r.from);
    }
}

// Writes the pose or value for one position within a loop. A caller that has just looked up the
// subject passes it to save a second lookup; null means look it up here, as after a callback.
void TweenManager::Apply(TweenRecord& r, long loop, double position, Object* subject) {
    if (!subject) {
        subject = r.subject.Get();
        if (IsTransformKind(r.kind) && !subject) return;
        // A value tween bound to an object that has gone must not call its setter.
        if (r.subject.WasSet() && !subject) return;
    }
    auto* t = static_cast<Transform*>(subject);
    const double D = r.duration;
    // Exactly 1 at the end, whatever the rounding of the reciprocal.
    const float u = !(D > 0) || position >= D ? 1.0f : static_cast<float>(position * r.invDuration);
    const float e = r.ease == Ease::Linear ? std::clamp(u, 0.0f, 1.0f) : EaseOf(r, u);
    const float k = r.loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.0f;
    // Incremental loops add whole lengths to the progress: from 0 to 10, loop 2 at a quarter gives
    // f = 2.25 and the value 22.5.
    const float f = e + k;
    switch (r.kind) {
        case TweenKind::Position:
            t->SetPosition(V3(Lerp4(r, f)));
            break;
        case TweenKind::LocalPosition:
            t->SetLocalPosition(V3(Lerp4(r, f)));
            break;
        case TweenKind::PositionAxis: {
            // The current position is read each time and one axis replaced, so other tweens or
            // code can move the remaining axes.
            Vector3 p = t->position();
            p[r.axis] = Lerp1(r, f);
            t->SetPosition(p);
            break;
        }
        case TweenKind::LocalPositionAxis: {
            Vector3 p = t->localPosition();
            p[r.axis] = Lerp1(r, f);
            t->SetLocalPosition(p);
            break;
        }
        case TweenKind::Rotation:
        case TweenKind::LocalRotation:
        case TweenKind::LookAt: {
            Quaternion q = SlerpPrepared(r, e);
            // Rotations slerp with e alone and add whole turns separately. For a 90 degree turn,
            // loop 2 at halfway is 45 plus 180, or 225 degrees.
            if (k != 0.0f) q = Power(Q(r.aux), k) * q;
            if (r.kind == TweenKind::LocalRotation)
                t->SetLocalRotation(q);
            else
                t->SetRotation(q);
            break;
        }
        case TweenKind::Euler:
            // The angles are blended as plain numbers before the conversion, so a tween from 0 to
            // 720 really spins twice, which a slerp would not do.
            t->SetRotation(EulerToQuat(V3(Lerp4(r, f))));
            break;
        case TweenKind::LocalEuler:
            t->SetLocalRotation(EulerToQuat(V3(Lerp4(r, f))));
            break;
        case TweenKind::Scale:
            t->SetLocalScale(V3(Lerp4(r, f)));
            break;
        case TweenKind::ScaleAxis: {
            Vector3 s = t->localScale();
            s[r.axis] = Lerp1(r, f);
            t->SetLocalScale(s);
            break;
        }
        case TweenKind::PunchPosition:
            // Uses e without the loop number, and always adds to the captured pose, so offsets
            // don't build up from frame to frame.
            t->SetLocalPosition(V3(r.from + r.to * PunchWave(e, r.p0, r.p1)));
            break;
        case TweenKind::PunchRotation:
            // Multiplying on the right turns about the object's own axes as captured.
            t->SetLocalRotation(Q(r.from) * EulerToQuat(V3(r.to) * PunchWave(e, r.p0, r.p1)));
            break;
        case TweenKind::PunchScale:
            t->SetLocalScale(V3(r.from + r.to * PunchWave(e, r.p0, r.p1)));
            break;
        case TweenKind::ShakePosition:
            t->SetLocalPosition(V3(r.from) + ShakeAt(Cold(r).points, e));
            break;
        case TweenKind::ShakeRotation:
            t->SetLocalRotation(Q(r.from) * EulerToQuat(ShakeAt(Cold(r).points, e)));
            break;
        case TweenKind::ShakeScale:
            t->SetLocalScale(V3(r.from) + ShakeAt(Cold(r).points, e));
            break;
        case TweenKind::Jump:
        case TweenKind::LocalJump: {
            Vector3 p = V3(Lerp4(r, f));
            // The arcs ride on the eased progress, so the ease shapes the whole hop.
            const float ec = std::clamp(e, 0.0f, 1.0f);
            const int jumps = std::max(1, static_cast<int>(r.p1));
            const float s = ec * static_cast<float>(jumps);
            // At the end the fraction is forced to 0, leaving the mover exactly on its target
            // height.
            const float frac = ec >= 1.0f ? 0.0f : s - std::floor(s);
            // The parabola peaks at p0 halfway through a hop: with p0 = 2, a fraction of 0.25
            // lifts by 1.5.
            p.y += r.p0 * 4.0f * frac * (1.0f - frac);
            if (r.kind == TweenKind::Jump)
                t->SetPosition(p);
            else
                t->SetLocalPosition(p);
            break;
        }
        case TweenKind::Path:
        case TweenKind::LocalPath: {
            const float len = Cold(r).path.length();
            // Eased progress becomes a distance, so a linear ease moves at constant speed. PointAt
            // clamps it, so an overshooting ease stops at the path's ends.
            const float d = e * len;
            const Vector3 shift = V3(r.to - r.from) * k;
            const Vector3 p = Cold(r).path.PointAt(d) + shift;
            const bool world = r.kind == TweenKind::Path;
            if (world)
                t->SetPosition(p);
            else
                t->SetLocalPosition(p);
            const PathOptions& o = Cold(r).pathOptions;
            // A negative lookAhead leaves the rotation alone. Otherwise it is a share of the
            // path's length: 0.05 of a 20 unit path looks 1 unit ahead.
            if (o.lookAhead >= 0.0f) {
                Vector3 dir = Cold(r).path.PointAt(std::min(len, d + o.lookAhead * len), true) + shift - p;
                if (o.mode == PathMode::TopDown) dir.y = 0;
                // At the very end there is nothing ahead: keep the last heading.
                if (glm::length(dir) > 1e-5f) {
                    const Quaternion q = math::LookRotation(dir, o.up);
                    if (world)
                        t->SetRotation(q);
                    else
                        t->SetLocalRotation(q);
                }
            }
            break;
        }
        case TweenKind::AnchorPos:
            t->rect().anchoredPosition = V3(Lerp4(r, f));
            break;
        case TweenKind::AnchorPosAxis:
            t->rect().anchoredPosition[r.axis] = Lerp1(r, f);
            break;
        case TweenKind::SizeDelta:
            t->rect().sizeDelta = V2(Lerp4(r, f));
            break;
        case TweenKind::Pivot:
            t->rect().pivot = V2(Lerp4(r, f));
            break;
        case TweenKind::Value:
            if (Cold(r).set) Cold(r).set(Lerp4(r, f));
            break;
        case TweenKind::IntValue:
            if (Cold(r).set) {
                Vector4 v = Lerp4(r, f);
                // Rounded after blending, so the setter gets whole numbers while the tween itself
                // keeps its fraction.
                v.x = std::round(v.x);
                Cold(r).set(v);
            }
            break;
        case TweenKind::Home:
        case TweenKind::Sequence:
        case TweenKind::None:
            break;
    }
}

void TweenManager::WaypointsCrossed(TweenRecord& r, double a, double b, bool inclusive) {
    const double D = r.duration;
    const float len = Cold(r).path.length();
    float da = 0.0f, db = len;
    if (D > 0) {
        // The same ease and length as in Apply, so waypoints are reported where the mover really
        // passes them.
        da = EaseOf(r, static_cast<float>(a / D)) * len;
        db = EaseOf(r, static_cast<float>(b / D)) * len;
    } else {
        // A tween without duration covers the whole path at once, including a waypoint at distance
        // 0.
        inclusive = true;
    }
    const int n = Cold(r).path.waypointCount();
    // Direction is judged by distance, not time: an ease that swings back can reverse the mover
    // while time runs forward.
    if (db >= da) {
        for (int w = 0; w < n && r.alive; ++w) {
            const float wd = Cold(r).path.WaypointDistance(w);
            // The stretch leaves out its start and includes its end. Going from 4 to 6 skips a
            // waypoint at 4, which the step ending there already reported, unless inclusive is
            // set.
            if (wd <= db && (wd > da || (inclusive && wd >= da))) Cold(r).onWaypoint(w);
        }
    } else {
        for (int w = n; w-- > 0 && r.alive;) {
            const float wd = Cold(r).path.WaypointDistance(w);
            // Backwards the same rule is mirrored, and waypoints are reported from last to first,
            // in the order they are passed.
            if (wd < da && wd >= db) Cold(r).onWaypoint(w);
        }
    }
}

}  // namespace engine
