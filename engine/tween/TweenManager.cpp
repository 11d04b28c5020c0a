/*
 * Keeps tween and sequence records in fixed-size blocks and manages their life from creation to
 * reuse. Create takes an index from the free list, enters the record in the lookup tables and puts
 * it on an update list; the engine systems registered by the constructor then drive those lists
 * through Pass. Ending a record goes through MarkDead, which only flags and queues it; Flush later
 * drops its list entries and frees the index, and it does nothing while depth_ is above zero. Kill
 * and pause queries find records by key, climb to the top-level parent and act on that.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

using detail::kNoRecord;
using detail::SequenceItem;
using detail::TweenCold;
using detail::TweenRecord;

namespace {

// Process-wide, so a handle kept from an earlier engine never matches a record of this one.
uint64_t g_nextSerial = 1;

bool EndsOnItsOwn(TweenKind k) {
    return k == TweenKind::PunchPosition || k == TweenKind::PunchRotation || k == TweenKind::PunchScale ||
           k == TweenKind::ShakePosition || k == TweenKind::ShakeRotation || k == TweenKind::ShakeScale;
}

// Keeps the capacity of the lists, so reused records rarely allocate.
void ResetCold(TweenCold& c) {
    // Dropping the functions also destroys whatever they captured, so a free record keeps no
    // outside object alive through a callback.
    c.onStart = nullptr;
    c.onUpdate = nullptr;
    c.onStepComplete = nullptr;
    c.onComplete = nullptr;
    c.onKill = nullptr;
    c.onWaypoint = nullptr;
    c.get = nullptr;
    c.set = nullptr;
    c.targetKey = c.ownerKey = c.idKey = 0;
    c.id = TweenId();
    c.curve.reset();
    c.points.clear();
    c.pathOptions = PathOptions();
    c.path.Clear();
    c.follow.Reset();
    c.items.clear();
    c.lastStart = 0;
}

}  // namespace

// ---------------------------------------------------------------- service
TweenManager::TweenManager(Engine& engine) : engine_(engine) {
    // The system callbacks capture this, so the ids are kept for the destructor to unregister
    // them.
    systems_[0] = engine.AddSystem(Phase::Tweens, [this] {
        const TimeState& t = engine_.time();
        Pass(UpdateType::Normal, t.deltaTime, t.unscaledDeltaTime);
    });
    systems_[1] = engine.AddSystem(Phase::LateTweens, [this] {
        const TimeState& t = engine_.time();
        Pass(UpdateType::Late, t.deltaTime, t.unscaledDeltaTime);
    });
    // Ahead of physics in the same fixed step. Fixed steps only run on scaled time, so an
    // unscaled fixed tween takes the real-time length of the step.
    systems_[2] = engine.AddSystem(
        Phase::Fixed,
        [this] {
            const TimeState& t = engine_.time();
            const float fdt = t.fixedDeltaTime;
            // With a fixed step of 0.02 at timeScale 0.5, an unscaled tween advances 0.04. The
            // test on timeScale avoids a division by zero.
            Pass(UpdateType::Fixed, fdt, t.timeScale > 0 ? fdt / t.timeScale : fdt);
        },
        -100);
    Reserve(static_cast<size_t>(capTweens_ + capSequences_));
}

// The systems must go before the members do: a callback left in the engine would run on a
// destroyed manager.
TweenManager::~TweenManager() {
    for (int id : systems_) engine_.RemoveSystem(id);
}

// Both counts are raised to at least 1, which also lets the doubling in GrowIfNeeded make
// progress. Memory is only added here: smaller counts lower the thresholds for the warning but
// free no block.
void TweenManager::SetCapacity(int tweens, int sequences) {
    capTweens_ = std::max(1, tweens);
    capSequences_ = std::max(1, sequences);
    const size_t total = static_cast<size_t>(capTweens_) + static_cast<size_t>(capSequences_);
    Reserve(total);
    lists_[static_cast<int>(UpdateType::Normal)].reserve(total);
    targets_.reserve(total);
    ids_.reserve(total / 4);
    pendingRelease_.reserve(total / 4);
}

// Rounds up to whole blocks: asking for 250 records allocates one block of 1024, and asking for
// 450 later allocates nothing.
void TweenManager::Reserve(size_t records) {
    while (recordCount_ < records) AddChunk();
}

// Adds a hot and a cold block together, because one index addresses both: index 1030 is slot 6 of
// block 1 in each. Growing the outer vectors moves only the block pointers, so references to
// records held by callers stay valid.
void TweenManager::AddChunk() {
    const uint32_t base = recordCount_;
    chunks_.push_back(std::make_unique<TweenRecord[]>(kChunkSize));
    coldChunks_.push_back(std::make_unique<TweenCold[]>(kChunkSize));
    recordCount_ += kChunkSize;
    free_.reserve(free_.size() + kChunkSize);
    // Pushed from high to low, so that Create, which takes from the back, hands out the lowest
    // index of the block first.
    for (uint32_t i = kChunkSize; i-- > 0;) free_.push_back(base + i);
}

// The capacity is a soft limit: the new record already exists and is counted when this runs. With
// a capacity of 200, the 201st live tween raises it to 400. Taking the larger of the doubled value
// and the live count covers a capacity that was set far below what is running.
void TweenManager::GrowIfNeeded(bool sequence) {
    int& cap = sequence ? capSequences_ : capTweens_;
    const int live = sequence ? liveSequences_ : liveTweens_;
    if (live <= cap) return;
    const int old = cap;
    cap = std::max(cap * 2, live);
    Log::Warning("Tween: {} {} running, over the capacity of {}; capacity raised to {}", live,
                 sequence ? "sequences" : "tweens", old, cap);
    Reserve(static_cast<size_t>(capTweens_) + static_cast<size_t>(capSequences_));
}

// The record taken here was reset by Flush or is fresh, so only fields that differ from their
// defaults are set. The returned index is only a slot number; a lasting handle needs the serial
// beside it.
uint32_t TweenManager::Create(TweenKind kind, Object* subject) {
    if (free_.empty()) AddChunk();
    const uint32_t idx = free_.back();
    free_.pop_back();
    TweenRecord& r = At(idx);
    // Serials start at 1, which leaves 0 to mark a free record.
    r.serial = g_nextSerial++;
    r.self = idx;
    r.kind = kind;
    r.alive = true;
    // Punches and shakes carry their own shape; sequences map their timeline one to one.
    r.ease = (kind == TweenKind::Sequence || kind == TweenKind::Home || EndsOnItsOwn(kind)) ? Ease::Linear
                                                                                            : defaultEase_;
    const TimeState& ts = engine_.time();
    r.createdFrame = ts.frameCount;
    r.createdFixed = ts.fixedTime;
    if (subject) {
        r.subject = Ref<Object>(subject);
        TweenTarget t(subject);
        Cold(r).targetKey = t.key();
        Cold(r).ownerKey = t.ownerKey();
        // Indexed under both keys, so a query by either one finds the tween. Unindex has to remove
        // both again.
        IndexAdd(targets_, Cold(r).targetKey, idx);
        IndexAdd(targets_, Cold(r).ownerKey, idx);
    }
    // Each new record starts on the Normal list, even one about to join a sequence or change its
    // update type. SetUpdate and SequenceAdd mark the lists dirty, and Flush then takes out the
    // entry that no longer fits.
    lists_[static_cast<int>(UpdateType::Normal)].push_back(idx);
    r.listed = 1u << static_cast<int>(UpdateType::Normal);
    if (kind == TweenKind::Sequence) {
        ++liveSequences_;
        GrowIfNeeded(true);
    } else {
        ++liveTweens_;
        GrowIfNeeded(false);
    }
    return idx;
}

// Returns null once the slot has been freed or reused, since the serial no longer matches. A
// record that has ended but still waits for Flush is found, so a caller has to check alive as
// well.
TweenRecord* TweenManager::Find(uint32_t index, uint64_t serial) {
    if (serial == 0 || index >= recordCount_) return nullptr;
    TweenRecord& r = At(index);
    return r.serial == serial ? &r : nullptr;
}

void TweenManager::Flush() {
    // KillRecord raises depth_ while it holds a reference across callbacks; releasing records then
    // could reset the one it is working on.
    if (depth_ > 0) return;
    if (listsDirty_) {
        for (int l = 0; l < kLists; ++l) {
            auto& list = lists_[l];
            size_t w = 0;
            for (size_t i = 0; i < list.size(); ++i) {
                TweenRecord& r = At(list[i]);
                // An entry stays only if its record is alive, top-level and assigned to this very
                // list. The survivors are packed to the front in their old order. A dropped entry
                // clears its listed bit, so that SetUpdate can add the record again later.
                if (r.alive && r.parent == kNoRecord && static_cast<int>(r.update) == l)
                    list[w++] = list[i];
                else
                    r.listed = static_cast<uint8_t>(r.listed & ~(1u << l));
            }
            list.resize(w);
        }
        listsDirty_ = false;
    }
    // Only now, with no list entry left for them, can the records be reused.
    for (uint32_t idx : pendingRelease_) {
        // The reset puts the serial back to 0, which makes old handles fail in Find from here on.
        At(idx) = TweenRecord{};
        ResetCold(Cold(idx));
        free_.push_back(idx);
    }
    pendingRelease_.clear();
}

// ---------------------------------------------------------------- options
void TweenManager::SetUpdate(TweenRecord& r, UpdateType type, bool unscaled) {
    r.unscaled = unscaled;
    if (r.update == type) return;
    r.update = type;
    listsDirty_ = true;
    // A nested tween is played by its sequence and must not get a list entry of its own.
    if (r.parent != kNoRecord || !r.alive) return;
    const uint8_t bit = static_cast<uint8_t>(1u << static_cast<int>(type));
    // Switching Normal to Late and back before a flush finds the Normal bit still set, so no
    // second Normal entry is made; Flush then drops the Late one.
    if (!(r.listed & bit)) {
        lists_[static_cast<int>(type)].push_back(r.self);
        r.listed |= bit;
    }
}

void TweenManager::SetId(TweenRecord& r, TweenId id) {
    // The old key is needed to find the old table entry, so the removal comes before the id is
    // replaced. An empty id gets key 0, which the index functions skip.
    IndexRemove(ids_, Cold(r).idKey, r.self);
    Cold(r).id = std::move(id);
    Cold(r).idKey = Cold(r).id.empty() ? 0 : Cold(r).id.Key();
    IndexAdd(ids_, Cold(r).idKey, r.self);
}

// Changes what the tween is found by, not what it animates: r.subject stays as it was. A target
// without an object leaves the existing link in place.
void TweenManager::SetTarget(TweenRecord& r, const TweenTarget& target) {
    IndexRemove(targets_, Cold(r).targetKey, r.self);
    IndexRemove(targets_, Cold(r).ownerKey, r.self);
    Cold(r).targetKey = target.key();
    Cold(r).ownerKey = target.ownerKey();
    IndexAdd(targets_, Cold(r).targetKey, r.self);
    IndexAdd(targets_, Cold(r).ownerKey, r.self);
    if (const Object* o = target.object()) r.link = Ref<Object>(const_cast<Object*>(o));
}

// Loops are brought to -1 for endless or a positive count: 0 becomes 1 and -5 becomes -1. Nested
// records can't be endless, because the sequence needs a finite length for each child.
void TweenManager::SetLoops(TweenRecord& r, int loops, LoopType type) {
    if (loops == 0) loops = 1;
    if (loops < -1) loops = -1;
    if (r.kind == TweenKind::Sequence && type == LoopType::Incremental) {
        Log::Warning("Tween: a sequence can't loop incrementally; it restarts instead");
        type = LoopType::Restart;
    }
    if (r.parent != kNoRecord && loops < 0) {
        Log::Warning("Tween: endless loops inside a sequence play once");
        loops = 1;
    }
    r.loops = loops;
    r.loopType = type;
}

// ---------------------------------------------------------------- sequences
bool TweenManager::SequenceAdd(TweenRecord& seq, uint32_t childIdx, double at, bool prepend) {
    if (!seq.alive || seq.kind != TweenKind::Sequence) return false;
    if (seq.started) {
        Log::Error("Tween: a sequence that has started can't take more items");
        return false;
    }
    TweenRecord& c = At(childIdx);
    if (!c.alive) {
        Log::Warning("Tween: the tween added to a sequence has already ended");
        return false;
    }
    if (c.parent != kNoRecord) {
        Log::Error("Tween: this tween is already in a sequence");
        return false;
    }
    if (c.started || c.advanced) {
        Log::Error("Tween: a tween that has started can't join a sequence");
        return false;
    }
    // The child has no parent yet, so a cycle can only arise if it is the sequence itself or one
    // of the sequences around it; walking up the parents covers both.
    for (uint32_t p = seq.self; p != kNoRecord; p = At(p).parent)
        if (p == childIdx) {
            Log::Error("Tween: a sequence can't contain itself");
            return false;
        }
    if (c.kind == TweenKind::Home) {
        Log::Error("Tween: a homing move has no fixed length and can't join a sequence");
        return false;
    }
    if (c.loops < 0) {
        Log::Warning("Tween: endless loops inside a sequence play once");
        c.loops = 1;
    }
    // Until it starts, a speed-based tween holds a speed in duration, which can't be laid out on a
    // timeline; clearing the flag makes the same number count as seconds.
    if (c.speedBased) {
        Log::Warning("Tween: inside a sequence a speed-based tween takes its speed as a duration");
        c.speedBased = false;
    }
    // Its items may have changed length since they were added, for example by a new loop count, so
    // it is measured again before its span is used.
    if (c.kind == TweenKind::Sequence) RefreshDurations(c);
    at = std::max(0.0, at);
    // The child's delay becomes part of its place on the timeline.
    const double lead = std::max(0.0, c.delay);
    c.delay = 0;
    c.delayDone = true;
    c.paused = false;
    c.parent = seq.self;
    listsDirty_ = true;
    const double span = FullDuration(c);
    if (prepend) {
        // Everything already there moves back by the child's delay and length. Prepending a 1 s
        // tween with a 0.5 s delay to a 2 s sequence shifts the items by 1.5, puts the child at
        // 0.5 and makes the duration 3.5.
        for (auto& it : Cold(seq).items) it.start += lead + span;
        Cold(seq).items.insert(Cold(seq).items.begin(), SequenceItem{lead, 0, childIdx, nullptr});
        seq.duration += lead + span;
        Cold(seq).lastStart = 0;
    } else {
        Cold(seq).items.push_back(SequenceItem{at + lead, 0, childIdx, nullptr});
        seq.duration = std::max(seq.duration, at + lead + span);
        // The start without the delay is remembered, so an item joined next lines up with the slot
        // and not with the delayed motion. A child with a 0.5 s delay added at 1 starts at 1.5 but
        // leaves 1 here.
        Cold(seq).lastStart = at;
    }
    return true;
}

bool TweenManager::SequenceAddCallback(TweenRecord& seq, double at, std::function<void()> fn, bool prepend) {
    if (!seq.alive || seq.kind != TweenKind::Sequence) return false;
    if (seq.started) {
        Log::Error("Tween: a sequence that has started can't take more items");
        return false;
    }
    if (!fn) return false;
    if (prepend) {
        // A callback takes no time, so nothing shifts; it goes in front of the items that also
        // start at 0.
        Cold(seq).items.insert(Cold(seq).items.begin(), SequenceItem{0, 0, kNoRecord, std::move(fn)});
    } else {
        at = std::max(0.0, at);
        Cold(seq).items.push_back(SequenceItem{at, 0, kNoRecord, std::move(fn)});
        // A callback past the end lengthens the sequence: at 5 in a 3 s sequence it makes the
        // duration 5. lastStart stays, so callbacks don't change where Join places the next item.
        seq.duration = std::max(seq.duration, at);
    }
    return true;
}

bool TweenManager::SequenceAddInterval(TweenRecord& seq, double seconds, bool prepend) {
    if (!seq.alive || seq.kind != TweenKind::Sequence) return false;
    if (seq.started) {
        Log::Error("Tween: a sequence that has started can't take more items");
        return false;
    }
    // Zero, negative and NaN lengths all fail this test; they count as success but add nothing.
    if (!(seconds > 0)) return true;
    if (prepend) {
        for (auto& it : Cold(seq).items) it.start += seconds;
        Cold(seq).items.insert(Cold(seq).items.begin(), SequenceItem{0, seconds, kNoRecord, nullptr});
        seq.duration += seconds;
    } else {
        // The gap is stored as an item with its own span and not just added to duration, because
        // RefreshDurations rebuilds the duration from the items and would otherwise lose a gap at
        // the end.
        Cold(seq).items.push_back(SequenceItem{seq.duration, seconds, kNoRecord, nullptr});
        seq.duration += seconds;
    }
    return true;
}

// Rebuilds the length from the items, innermost sequences first, since a parent's span depends on
// theirs. It is the latest end, not a sum, as items may overlap: a 1 s child with 3 loops starting
// at 2 ends at 5. A sequence without items gets 0.
void TweenManager::RefreshDurations(TweenRecord& seq) {
    double d = 0;
    for (auto& it : Cold(seq).items) {
        double span = it.span;
        if (it.child != kNoRecord) {
            TweenRecord& c = At(it.child);
            if (c.kind == TweenKind::Sequence) RefreshDurations(c);
            span = FullDuration(c);
        }
        d = std::max(d, it.start + span);
    }
    seq.duration = d;
}

void TweenManager::Finish(TweenRecord& r) {
    if (r.hasStep) {
        // Called through a copy, so the function stays intact if the callback replaces or clears
        // the stored one. The original stays in place, unlike the two below that run just once.
        auto fn = Cold(r).onStepComplete;
        fn();
        // The step callback may have killed this tween; it has then already ended and must not
        // complete as well.
        if (!r.alive) return;
    }
    auto complete = std::move(Cold(r).onComplete);
    auto kill = std::move(Cold(r).onKill);
    // Gone before its callbacks run: they may start new tweens on the same target and kill
    // "its tweens" without reaching this one.
    MarkDead(r, false);
    if (complete) complete();
    if (kill) kill();
}

// Safe to repeat: alive is cleared first, so a second call, even from onKill, returns at once and
// the counts drop only once. The record keeps its contents until Flush, which is why callers can
// still read it afterwards.
void TweenManager::MarkDead(TweenRecord& r, bool notify) {
    if (!r.alive) return;
    r.alive = false;
    Unindex(r);
    if (r.kind == TweenKind::Sequence)
        --liveSequences_;
    else
        --liveTweens_;
    pendingRelease_.push_back(r.self);
    listsDirty_ = true;
    // Children end with their sequence, but without their own onKill, whatever notify says.
    for (auto& it : Cold(r).items)
        if (it.child != kNoRecord) MarkDead(At(it.child), false);
    if (notify && Cold(r).onKill) {
        // Moved to a local and called last, when the record and its children are already dead and
        // out of the tables, so the callback can query or kill by the same target without meeting
        // them.
        auto fn = std::move(Cold(r).onKill);
        fn();
    }
}

// Without complete, the tween stops where it stands and only onKill runs. With complete, it is
// first brought to its end state, then finished with its callbacks. Aliveness is tested again
// after each step that can run user code, since a callback may kill the same tween.
void TweenManager::KillRecord(TweenRecord& r, bool complete) {
    if (!r.alive) return;
    if (r.parent != kNoRecord) {
        Log::Warning("Tween: a tween inside a sequence is controlled through its sequence");
        return;
    }
    if (!complete) {
        MarkDead(r, true);
        return;
    }
    ++depth_;
    r.delayDone = true;
    // A tween that is still waiting has to be started first, so that there are start values and a
    // final duration to play to the end.
    if (!r.started) StartRecord(r, false);
    if (r.alive && SubjectAlive(r)) {
        if (r.kind == TweenKind::Home) {
            auto* mover = static_cast<Transform*>(r.subject.Get());
            Transform* f = Cold(r).follow.WasSet() ? Cold(r).follow.Get() : nullptr;
            // With a followed transform the mover lands on it, otherwise on the fixed point in
            // r.to. If the followed one has been destroyed, the mover stays where it is.
            if (mover && (f || !Cold(r).follow.WasSet()))
                mover->SetPosition(f ? f->position() : Vector3(r.to));
        } else {
            // An endless tween completes at the end of the loop it is in.
            if (r.loops < 0) r.loops = static_cast<int>(std::floor(r.elapsed / r.duration)) + 1;
            // The loop count is finite by now, so the target is too: 2.5 s into endless 1 s loops
            // gives 3 loops and a target of 3.0.
            AdvanceTo(r, FullDuration(r), false);
        }
        if (r.alive && r.hasUpdate) Cold(r).onUpdate();
        if (r.alive) Finish(r);
    } else {
        // With the animated object gone there is no end state to reach, so the tween ends without
        // onComplete or onKill.
        MarkDead(r, false);
    }
    --depth_;
}

// Turns the tween around: the value given as its end becomes the start, and the current value
// becomes the end. At 10 with a given 3, it runs from 3 to 10; with relative set, it runs from 13
// to 10.
void TweenManager::From(TweenRecord& r, bool relative) {
    if (!r.alive) return;
    if (r.started) {
        Log::Warning("Tween: From() must be set before the tween starts");
        return;
    }
    switch (r.kind) {
        case TweenKind::Position:
        case TweenKind::LocalPosition:
        case TweenKind::PositionAxis:
        case TweenKind::LocalPositionAxis:
        case TweenKind::Rotation:
        case TweenKind::LocalRotation:
        case TweenKind::Euler:
        case TweenKind::LocalEuler:
        case TweenKind::Scale:
        case TweenKind::ScaleAxis:
        case TweenKind::Jump:
        case TweenKind::LocalJump:
        case TweenKind::AnchorPos:
        case TweenKind::AnchorPosAxis:
        case TweenKind::SizeDelta:
        case TweenKind::Pivot:
        case TweenKind::Value:
        case TweenKind::IntValue:
            break;
        default:
            Log::Warning("Tween: From() doesn't apply to this kind of tween");
            return;
    }
    Object* subject = r.subject.Get();
    // A subject that was set but is destroyed leaves nothing to read. One that was never set is
    // fine, as value tweens may have none.
    if (r.subject.WasSet() && !subject) return;
    Vector4 given = r.to;
    // Cleared because the offset is worked out below; left on, it could be applied to the end
    // value a second time.
    r.relative = false;
    Capture(r, subject);
    const Vector4 current = r.from;
    if (r.kind == TweenKind::AnchorPos && r.axis == 3) given.z = current.z;  // a 2D move keeps its depth
    const bool quat = r.kind == TweenKind::Rotation || r.kind == TweenKind::LocalRotation;
    if (quat) {
        // The quaternion constructor takes w first, while the vectors store x, y, z, w.
        const Quaternion cur(current.w, current.x, current.y, current.z);
        const Quaternion g(given.w, given.x, given.y, given.z);
        const Quaternion start = relative ? cur * g : g;
        r.from = Vector4(start.x, start.y, start.z, start.w);
        r.to = current;
        // The turn that leads from start to cur: delta times start gives cur.
        const Quaternion delta = cur * glm::inverse(start);
        r.aux = Vector4(delta.x, delta.y, delta.z, delta.w);
        PrepareSlerp(r);
    } else {
        r.from = relative ? current + given : given;
        r.to = current;
    }
    // Marks the start values as taken, since from now holds the chosen start and not the object's
    // current state.
    r.captured = true;
    // Writes the start value right away, so the object doesn't stay at its end value until the
    // tween starts or its delay has passed.
    Apply(r, 0, 0);
}

// ---------------------------------------------------------------- lookup
void TweenManager::IndexAdd(KeyTable& table, uint64_t key, uint32_t index) {
    if (key == 0) return;
    table[key].push_back(index);
}

// Removes one entry per call. If a record's two keys are equal, it sits twice in the same list,
// and the two calls in Unindex take out one each. The last entry fills the gap, so order is lost;
// SortRoots restores it for queries.
void TweenManager::IndexRemove(KeyTable& table, uint64_t key, uint32_t index) {
    if (key == 0) return;
    auto it = table.find(key);
    if (it == table.end()) return;
    auto& v = it->second;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == index) {
            v[i] = v.back();
            v.pop_back();
            break;
        }
    // Emptied keys are erased, so the table doesn't grow with every target ever used.
    if (v.empty()) table.erase(it);
}

void TweenManager::Unindex(TweenRecord& r) {
    IndexRemove(targets_, Cold(r).targetKey, r.self);
    IndexRemove(targets_, Cold(r).ownerKey, r.self);
    IndexRemove(ids_, Cold(r).idKey, r.self);
}

uint32_t TweenManager::RootOf(uint32_t index) {
    while (At(index).parent != kNoRecord) index = At(index).parent;
    return index;
}

// Several nested matches can lead to the same sequence; it is added once, so that it is acted on
// and counted once.
void TweenManager::AddRoot(uint32_t index, std::vector<uint32_t>& out) {
    const uint32_t root = RootOf(index);
    if (!At(root).alive) return;
    if (std::find(out.begin(), out.end(), root) == out.end()) out.push_back(root);
}

void TweenManager::SortRoots(std::vector<uint32_t>& roots) {
    // Creation order, whatever order the tables hold them in.
    std::sort(roots.begin(), roots.end(),
              [this](uint32_t a, uint32_t b) { return At(a).serial < At(b).serial; });
}

void TweenManager::CollectTarget(const TweenTarget& target, std::vector<uint32_t>& out) {
    if (target.empty()) return;
    auto it = targets_.find(target.key());
    if (it == targets_.end()) return;
    for (uint32_t idx : it->second)
        if (At(idx).alive) AddRoot(idx, out);
    SortRoots(out);
}

void TweenManager::CollectId(const TweenId& id, std::vector<uint32_t>& out) {
    if (id.empty()) return;
    auto it = ids_.find(id.Key());
    if (it == ids_.end()) return;
    // Different ids could share a key, so the id itself is compared too.
    for (uint32_t idx : it->second)
        if (At(idx).alive && Cold(idx).id == id) AddRoot(idx, out);
    SortRoots(out);
}

int TweenManager::Kill(const TweenTarget& target, bool complete) {
    std::vector<uint32_t> roots;
    CollectTarget(target, roots);
    int n = 0;
    for (uint32_t idx : roots)
        if (At(idx).alive) {
            KillRecord(At(idx), complete);
            ++n;
        }
    return n;
}

int TweenManager::KillId(const TweenId& id, bool complete) {
    std::vector<uint32_t> roots;
    CollectId(id, roots);
    int n = 0;
    for (uint32_t idx : roots)
        if (At(idx).alive) {
            KillRecord(At(idx), complete);
            ++n;
        }
    return n;
}

int TweenManager::KillAll(bool complete) {
    std::vector<uint32_t> roots;
    for (auto& list : lists_)
        for (uint32_t idx : list) {
            TweenRecord& r = At(idx);
            // A record whose update type just changed can be in two lists, hence the search for
            // duplicates.
            if (r.alive && r.parent == kNoRecord && std::find(roots.begin(), roots.end(), idx) == roots.end())
                roots.push_back(idx);
        }
    SortRoots(roots);
    int n = 0;
    for (uint32_t idx : roots)
        if (At(idx).alive) {
            KillRecord(At(idx), complete);
            ++n;
        }
    return n;
}

int TweenManager::SetPaused(const TweenTarget& target, bool paused) {
    std::vector<uint32_t> roots;
    CollectTarget(target, roots);
    // The flag is set on the top-level record, so a match inside a sequence pauses the whole
    // sequence. The result counts matches, including those already in the wanted state.
    for (uint32_t idx : roots) At(idx).paused = paused;
    return static_cast<int>(roots.size());
}

int TweenManager::SetPausedId(const TweenId& id, bool paused) {
    std::vector<uint32_t> roots;
    CollectId(id, roots);
    for (uint32_t idx : roots) At(idx).paused = paused;
    return static_cast<int>(roots.size());
}

int TweenManager::SetPausedAll(bool paused) {
    int n = 0;
    for (auto& list : lists_)
        for (uint32_t idx : list) {
            TweenRecord& r = At(idx);
            // Only real changes count here, unlike in SetPaused. That also keeps a record found in
            // two lists from being counted twice.
            if (r.alive && r.parent == kNoRecord && r.paused != paused) {
                r.paused = paused;
                ++n;
            }
        }
    return n;
}

bool TweenManager::IsTweening(const TweenTarget& target, bool playingOnly) {
    std::vector<uint32_t> roots;
    CollectTarget(target, roots);
    for (uint32_t idx : roots)
        if (!playingOnly || !At(idx).paused) return true;
    return false;
}

bool TweenManager::IsTweeningId(const TweenId& id, bool playingOnly) {
    std::vector<uint32_t> roots;
    CollectId(id, roots);
    for (uint32_t idx : roots)
        if (!playingOnly || !At(idx).paused) return true;
    return false;
}

}  // namespace engine
