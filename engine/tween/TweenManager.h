#pragma once
// The per-engine tween service: owns every tween and sequence record, runs them in the frame
// (Phase::Tweens, Phase::LateTweens, Phase::Fixed) and answers kill/pause queries.
// Game code uses the Tween facade (Tween.h); this is what the handles talk to.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenPath.h"
#include "engine/tween/TweenTypes.h"

namespace engine {

class Engine;
class Transform;

enum class TweenKind : unsigned char {
    None,
    Position,
    LocalPosition,
    PositionAxis,
    LocalPositionAxis,
    Rotation,
    LocalRotation,
    Euler,
    LocalEuler,
    LookAt,
    Scale,
    ScaleAxis,
    PunchPosition,
    PunchRotation,
    PunchScale,
    ShakePosition,
    ShakeRotation,
    ShakeScale,
    Jump,
    LocalJump,
    Path,
    LocalPath,
    Home,
    AnchorPos,
    AnchorPosAxis,
    SizeDelta,
    Pivot,
    Value,
    IntValue,
    Sequence,
};

namespace detail {

constexpr uint32_t kNoRecord = 0xffffffffu;
// Float frame times add up a little short: this much counts as having arrived.
constexpr double kTimeEpsilon = 1e-6;

struct SequenceItem {
    double start = 0;
    double span = 0;             // intervals and callbacks; a child's span is read from it
    uint32_t child = kNoRecord;  // a nested tween or sequence
    std::function<void()> callback;
};

// One tween or sequence. Records live in fixed blocks (never move) and are reused; a handle
// holds index + serial, and the serial is unique for the whole process. What a frame reads is
// kept together here; the rest (callbacks, ids, paths, sequence items) sits in TweenCold, in
// blocks of its own at the same index.
struct alignas(64) TweenRecord {
    // --- the first two cache lines: what a pass reads for every running tween
    bool alive = false;
    bool paused = false;
    UpdateType update = UpdateType::Normal;
    TweenKind kind = TweenKind::None;
    Ease ease = Ease::Linear;
    LoopType loopType = LoopType::Restart;
    uint8_t axis = 0;
    bool started = false;
    bool delayDone = false;
    bool unscaled = false;
    bool hasUpdate = false;  // callbacks the frame checks for, so it needn't look at TweenCold
    bool hasStep = false;
    bool hasWaypoint = false;
    uint32_t parent = kNoRecord;  // owning sequence
    int createdFrame = 0;
    int loops = 1;               // -1: endless
    int loopIndex = 0;           // loop it was last in: a hint that saves a division
    Ref<Object> subject;         // the animated object: the tween dies with it
    Ref<Object> link;            // a second lifetime, from SetTarget/SetLink
    const void* near = nullptr;  // where the subject was last seen: a prefetch hint, never read
    double elapsed = 0;
    double duration = 0;           // one loop; a speed until the start when speed-based
    float invDuration = 0;         // set when it starts
    float p0 = 0, p1 = 0, p2 = 0;  // per kind: vibrato/elasticity, jump power/count, speed/radius, turn
    Vector4 from{0}, to{0};

    // --- starting, ending and options
    uint64_t serial = 0;  // 0: free
    uint32_t self = kNoRecord;
    uint8_t listed = 0;      // bit per update list that holds an entry for it
    bool captured = false;   // start values taken
    bool advanced = false;   // played at least once
    bool childDone = false;  // nested: reached its end in the parent's current loop
    bool relative = false;
    bool speedBased = false;
    double delay = 0;
    double delayElapsed = 0;
    double createdFixed = 0;
    float easeParam1 = ease::kUsual;
    float easeParam2 = ease::kUsual;
    Vector4 aux{0};  // incremental turns: the turn of one loop; look-at: the point
};

struct TweenCold {
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
    std::function<void(int)> onWaypoint;
    std::function<Vector4()> get;
    std::function<void(const Vector4&)> set;
    uint64_t targetKey = 0, ownerKey = 0, idKey = 0;
    TweenId id;
    std::shared_ptr<const EaseCurve> curve;
    std::vector<Vector3> points;  // path points as given, or shake offsets
    PathOptions pathOptions;
    TweenPath path;
    Ref<Transform> follow;
    std::vector<SequenceItem> items;
    double lastStart = 0;  // sequences: where Join places the next item
};

}  // namespace detail

class TweenManager {
public:
    explicit TweenManager(Engine& engine);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // --- settings
    // Preallocates room; going past either count grows it with a log line.
    void SetCapacity(int tweens, int sequences);
    int tweenCapacity() const { return capTweens_; }
    int sequenceCapacity() const { return capSequences_; }
    void SetDefaultEase(Ease e) { defaultEase_ = e; }
    Ease defaultEase() const { return defaultEase_; }
    int liveTweens() const { return liveTweens_; }
    int liveSequences() const { return liveSequences_; }

    // --- frame
    void ManualUpdate(float dt, float unscaledDt);

    // --- control by target / id (whole top-level tweens and sequences)
    int Kill(const TweenTarget& target, bool complete);
    int KillId(const TweenId& id, bool complete);
    int KillAll(bool complete);
    int SetPaused(const TweenTarget& target, bool paused);
    int SetPausedId(const TweenId& id, bool paused);
    int SetPausedAll(bool paused);
    bool IsTweening(const TweenTarget& target, bool playingOnly);
    bool IsTweeningId(const TweenId& id, bool playingOnly);

    // --- internal: used by the handles
    uint32_t Create(TweenKind kind, Object* subject);
    detail::TweenRecord& At(uint32_t index) { return chunks_[index >> kChunkBits][index & kChunkMask]; }
    detail::TweenCold& Cold(uint32_t index) { return coldChunks_[index >> kChunkBits][index & kChunkMask]; }
    detail::TweenCold& Cold(const detail::TweenRecord& r) { return Cold(r.self); }
    const detail::TweenCold& Cold(const detail::TweenRecord& r) const {
        return coldChunks_[r.self >> kChunkBits][r.self & kChunkMask];
    }
    detail::TweenRecord* Find(uint32_t index, uint64_t serial);
    void SetUpdate(detail::TweenRecord& r, UpdateType type, bool unscaled);
    void SetId(detail::TweenRecord& r, TweenId id);
    void SetTarget(detail::TweenRecord& r, const TweenTarget& target);
    void SetLoops(detail::TweenRecord& r, int loops, LoopType type);
    void From(detail::TweenRecord& r, bool relative);
    void KillRecord(detail::TweenRecord& r, bool complete);
    // Sequence building; `at` is the start time on the sequence's timeline.
    bool SequenceAdd(detail::TweenRecord& seq, uint32_t child, double at, bool prepend);
    bool SequenceAddCallback(detail::TweenRecord& seq, double at, std::function<void()> fn, bool prepend);
    bool SequenceAddInterval(detail::TweenRecord& seq, double seconds, bool prepend);
    // Every loop, without the delay; infinite when endless.
    double FullDuration(const detail::TweenRecord& r) const {
        if (r.kind == TweenKind::Home || r.loops < 0) return std::numeric_limits<double>::infinity();
        return r.duration * static_cast<double>(r.loops);
    }

private:
    static constexpr uint32_t kChunkBits = 10;
    static constexpr uint32_t kChunkSize = 1u << kChunkBits;
    static constexpr uint32_t kChunkMask = kChunkSize - 1;
    static constexpr int kLists = 4;

    void Pass(UpdateType type, float dt, float unscaledDt);
    void Flush();
    void Reserve(size_t records);
    void AddChunk();
    void GrowIfNeeded(bool sequence);

    // Playing.
    void Step(detail::TweenRecord& r, float dt);
    void StepHome(detail::TweenRecord& r, float dt);
    void StartRecord(detail::TweenRecord& r, bool silent);
    // `subject`: the animated object when the caller has just looked it up (saves a lookup).
    void AdvanceTo(detail::TweenRecord& r, double target, bool silent, Object* subject = nullptr);
    void Segment(detail::TweenRecord& r, long loop, double from, double to, bool silent, bool inclusive);
    void PlayChildren(detail::TweenRecord& seq, double a, double b, bool silent, bool inclusive);
    void ChildGoto(detail::TweenRecord& seq, detail::TweenRecord& child, double local, bool silent,
                   bool forward);
    void Finish(detail::TweenRecord& r);
    void MarkDead(detail::TweenRecord& r, bool notify);
    void RefreshDurations(detail::TweenRecord& r);
    double ChildSpan(const detail::TweenRecord& child) const;
    bool SubjectAlive(const detail::TweenRecord& r) const;
    float EaseOf(const detail::TweenRecord& r, float t) const;

    // Kinds (TweenApply.cpp).
    void Capture(detail::TweenRecord& r, Object* subject);
    void Apply(detail::TweenRecord& r, long loop, double position, Object* subject = nullptr);
    void WaypointsCrossed(detail::TweenRecord& r, double fromPos, double toPos, bool inclusive);
    float SpeedDistance(const detail::TweenRecord& r) const;
    void BuildShake(detail::TweenRecord& r);
    static void PrepareSlerp(detail::TweenRecord& r);
    float RandomSigned();

    // Lookup tables by target and by id: key -> records (nested ones too; a match acts on the
    // top-level tween or sequence that holds it).
    using KeyTable = std::unordered_map<uint64_t, std::vector<uint32_t>>;
    static void IndexAdd(KeyTable& table, uint64_t key, uint32_t index);
    static void IndexRemove(KeyTable& table, uint64_t key, uint32_t index);
    void Unindex(detail::TweenRecord& r);
    uint32_t RootOf(uint32_t index);
    void CollectTarget(const TweenTarget& target, std::vector<uint32_t>& out);
    void CollectId(const TweenId& id, std::vector<uint32_t>& out);
    void AddRoot(uint32_t index, std::vector<uint32_t>& out);
    void SortRoots(std::vector<uint32_t>& roots);

    Engine& engine_;
    int systems_[3] = {0, 0, 0};
    std::vector<std::unique_ptr<detail::TweenRecord[]>> chunks_;
    std::vector<std::unique_ptr<detail::TweenCold[]>> coldChunks_;
    uint32_t recordCount_ = 0;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> pendingRelease_;
    std::vector<uint32_t> lists_[kLists];
    bool listsDirty_ = false;
    int depth_ = 0;
    KeyTable targets_;
    KeyTable ids_;
    int liveTweens_ = 0;
    int liveSequences_ = 0;
    int capTweens_ = 200;
    int capSequences_ = 50;
    Ease defaultEase_ = Ease::OutQuad;
    uint64_t rng_ = 0x9e3779b97f4a7c15ull;
};

}  // namespace engine
