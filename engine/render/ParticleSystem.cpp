/*
 * Simulates particle effects on the CPU and removes finished effect objects. Update feeds frame
 * time to Simulate, which ages and moves the live particles, then emits new ones for the stretch
 * of time just passed, then lets CheckFinished decide whether the play is over. Play, Stop, Pause
 * and Clear mostly set flags that the next Simulate obeys, and ForEach spreads them to child
 * systems. AutoDespawn works beside this on its own countdown, using totalDuration for its length
 * when no lifetime is set.
 */
#include "engine/render/ParticleSystem.h"

#include <cmath>
#include <limits>

#include "engine/core/Pool.h"

TY_REGISTER(engine::ParticleSystem);
TY_REGISTER(engine::AutoDespawn);

namespace engine {

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
    t.Field("duration", &ParticleSystem::duration);
    t.Field("loop", &ParticleSystem::loop);
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("startDelay", &ParticleSystem::startDelay);
    t.Field("startLifetime", &ParticleSystem::startLifetime);
    t.Field("startSpeed", &ParticleSystem::startSpeed);
    t.Field("startSize", &ParticleSystem::startSize);
    t.Field("endSizeMultiplier", &ParticleSystem::endSizeMultiplier);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("endColor", &ParticleSystem::endColor);
    t.Field("gravityModifier", &ParticleSystem::gravityModifier);
    t.Field("rateOverTime", &ParticleSystem::rateOverTime);
    t.Field("bursts", &ParticleSystem::bursts);
    t.Field("maxParticles", &ParticleSystem::maxParticles);
    t.Field("shape", &ParticleSystem::shape);
    t.Field("shapeRadius", &ParticleSystem::shapeRadius);
    t.Field("shapeAngle", &ParticleSystem::shapeAngle);
    t.Field("simulationSpace", &ParticleSystem::simulationSpace);
    t.Field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
    t.Field("seed", &ParticleSystem::seed);
}

template <typename F>
void ParticleSystem::ForEach(bool withChildren, F&& f) {
    if (!withChildren || !gameObject()) {
        f(*this);
        return;
    }
    for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) f(*ps);
}

float ParticleSystem::totalDuration() const {
    if (loop) return std::numeric_limits<float>::infinity();
    // The last particle may be born as the cycle ends, so its life is added: delay 0.5, duration 1
    // and lifetime 2 give 3.5 seconds.
    return std::max(0.0f, startDelay) + std::max(0.0f, duration) + std::max(0.0f, startLifetime);
}

float ParticleSystem::Rand01() {
    // xorshift: each system has its own stream, so effects never disturb the game's random.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and below 1.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& ps) {
        // Playing a paused system resumes it where it was, with time, carry and random stream
        // untouched.
        if (ps.paused_) {
            ps.paused_ = false;
            return;
        }
        // A one-shot that has ended its emission still counts as playing until its particles are
        // gone, so Play does nothing until then.
        if (ps.playing_) return;
        ps.time_ = 0;
        ps.emitCarry_ = 0;
        ps.playing_ = ps.emitting_ = ps.finishPending_ = true;
        ps.rng_ = ps.seed != 0 ? ps.seed : static_cast<uint32_t>(ps.GetInstanceID()) * 2654435761u;
        // Xorshift never leaves a state of 0, so every random value would be 0.
        if (ps.rng_ == 0) ps.rng_ = 1;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleStop how) {
    ForEach(withChildren, [how](ParticleSystem& ps) {
        // Clearing paused_ lets the remaining particles age out. With none left, finished is
        // raised from within this call.
        ps.playing_ = ps.emitting_ = ps.paused_ = false;
        if (how == ParticleStop::StopEmittingAndClear) ps.particles_.clear();
        ps.CheckFinished();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& ps) {
        if (ps.playing_ || !ps.particles_.empty()) ps.paused_ = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& ps) {
        ps.particles_.clear();
        ps.CheckFinished();
    });
}

void ParticleSystem::Emit(int count) {
    // Spawns beyond maxParticles are dropped, not saved for later. This works on a system that was
    // never played, but then finished is not raised.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) Spawn();
}

void ParticleSystem::CheckFinished() {
    if (!finishPending_ || emitting_ || !particles_.empty()) return;
    // Cleared before the raise, so finished comes once per play and a handler may call Play again.
    finishPending_ = false;
    playing_ = false;
    finished.Raise();
}

void ParticleSystem::Spawn() {
    Vector3 pos(0), dir(0, 1, 0);
    float r = std::max(0.0f, shapeRadius);
    switch (shape) {
        case ParticleShape::Point:
            break;
        case ParticleShape::Sphere: {
            float z = Rand01() * 2 - 1, a = Rand01() * 2 * math::kPi;
            float s = std::sqrt(std::max(0.0f, 1 - z * z));
            dir = Vector3(s * std::cos(a), z, s * std::sin(a));
            // The cube root spreads positions evenly through the volume: an eighth of the samples
            // fall within half the radius, which holds an eighth of the sphere.
            pos = dir * (r * std::cbrt(Rand01()));
            break;
        }
        case ParticleShape::Cone: {
            // The square root does the same for the base disc. The tilt below is drawn separately,
            // from 0 to shapeAngle away from up.
            float a = Rand01() * 2 * math::kPi, d = r * std::sqrt(Rand01());
            pos = Vector3(d * std::cos(a), 0, d * std::sin(a));
            float tilt = Rand01() * shapeAngle * math::kDeg2Rad, b = Rand01() * 2 * math::kPi;
            dir = Vector3(std::sin(tilt) * std::cos(b), std::cos(tilt), std::sin(tilt) * std::sin(b));
            break;
        }
    }
    Particle p;
    p.position = pos;
    p.velocity = dir * startSpeed;
    // World particles are converted once, at birth, so later movement of the object does not carry
    // them along.
    if (simulationSpace == ParticleSpace::World && transform()) {
        p.position = transform()->TransformPoint(pos);
        p.velocity = transform()->TransformDirection(p.velocity);
    }
    p.color = startColor;
    p.size = startSize;
    // The floor keeps age / lifetime in Simulate from dividing by zero.
    p.lifetime = std::max(1e-3f, startLifetime);
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    // Written as !(dt > 0) so that NaN is rejected along with zero and negative steps.
    if (paused_ || !(dt > 0) || !std::isfinite(dt)) return;
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put, so the moved one is still handled
            // in this step. The order of particles is not kept.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity.y -= 9.81f * gravityModifier * dt;
        p.position += p.velocity * dt;
        float f = p.age / p.lifetime;
        p.size = startSize * math::Lerp(1, endSizeMultiplier, f);
        p.color = Color::Lerp(startColor, endColor, f);
        ++i;
    }
    // Emission follows the ageing loop, so new particles start at age 0 and first move on the next
    // step.
    if (playing_ && emitting_) {
        float prev = time_;
        time_ += dt;
        double cycle = std::max(1e-3f, duration);
        // From here a and b bound the step in emission time, with the start delay taken off. While
        // the delay lasts b is not above a, and nothing is emitted.
        double a = std::max(0.0, static_cast<double>(prev) - startDelay);
        double b = static_cast<double>(time_) - startDelay;
        if (!loop) b = std::min(b, cycle);
        if (b > a) {
            emitCarry_ += std::max(0.0f, rateOverTime) * (b - a);
            // The fraction is carried over: at rate 10 and steps of 0.25 s, 2.5 are due, so 2 are
            // emitted, then 3.
            int n = static_cast<int>(emitCarry_);
            emitCarry_ -= n;
            // Bursts due in [a, b), cycle by cycle (a few at most per step).
            long long c0 = static_cast<long long>(std::floor(a / cycle));
            for (long long c = c0; c < c0 + 16 && c * cycle < b; ++c)
                for (auto& burst : bursts) {
                    double at = c * cycle + burst.time;
                    // Leaving b out makes a burst on the border between two steps fire once. With
                    // a cycle of 1 and a burst at 0.25, a looping step from 0.9 to 1.3 fires it at
                    // 1.25.
                    if (at >= a && at < b) n += std::max(0, burst.count);
                }
            Emit(n);
        }
        // Only emission ends here; playing_ stays set until CheckFinished finds no particles left.
        if (!loop && static_cast<double>(time_) - startDelay >= cycle) emitting_ = false;
    }
    CheckFinished();
}

void ParticleSystem::Update() { Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    // Quietly: a pooled effect comes back fresh.
    particles_.clear();
    // Dropping finishPending_ means a disabled system does not raise finished for the play it cut
    // short.
    playing_ = emitting_ = paused_ = finishPending_ = false;
}

// ---------------------------------------------------------------- AutoDespawn
void AutoDespawn::OnEnable() {
    float life = lifetime;
    if (!(life > 0) && gameObject()) {
        life = 0;
        for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>())
            life = std::max(life, ps->totalDuration());
    }
    // A looping system makes the longest duration infinite, which leaves the countdown unarmed and
    // the object in place.
    armed_ = life > 0 && std::isfinite(life);
    remaining_ = armed_ ? life : 0;
    if (!armed_)
        Log::Warning("AutoDespawn on '{}': nothing ends here (a looping effect?); set a lifetime", name());
}

void AutoDespawn::Update() {
    if (!armed_) return;
    remaining_ -= useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (remaining_ > 0) return;
    // Disarmed first, so the object is sent off once per enable; the next OnEnable arms it again.
    armed_ = false;
    GameObject* go = gameObject();
    PoolManager& pool = Engine::Current().Service<PoolManager>();
    if (pool.IsPooled(go))
        pool.Despawn(go);
    else
        Destroy(go);
}

}  // namespace engine
