#pragma once
// A simple particle effect, simulated here so headless runs see the same counts and the
// front end only draws `particles()`. Emits along the object's up axis.
#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"

namespace engine {
enum class ParticleShape { Point, Sphere, Cone };
enum class ParticleSpace { Local, World };
enum class ParticleStop { StopEmitting, StopEmittingAndClear };
}  // namespace engine

TY_ENUM(engine::ParticleShape, {engine::ParticleShape::Point, "Point"},
        {engine::ParticleShape::Sphere, "Sphere"}, {engine::ParticleShape::Cone, "Cone"});
TY_ENUM(engine::ParticleSpace, {engine::ParticleSpace::Local, "Local"},
        {engine::ParticleSpace::World, "World"});

namespace engine {

struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 10;
    static void Describe(TypeBuilder<ParticleBurst>& t) {
        t.Field("time", &ParticleBurst::time);
        t.Field("count", &ParticleBurst::count);
    }
};

struct Particle {
    Vector3 position{0, 0, 0};  // in the simulation space
    Vector3 velocity{0, 0, 0};
    Color color = Color::White();
    float size = 1;
    float age = 0;
    float lifetime = 1;
};

class ParticleSystem : public Component {
public:
    float duration = 1;  // one emission cycle
    bool loop = false;
    bool playOnAwake = true;  // plays whenever enabled
    float startDelay = 0;
    float startLifetime = 1;
    float startSpeed = 3;
    float startSize = 0.3f;
    float endSizeMultiplier = 1;
    Color startColor = Color::White();
    Color endColor = Color::White();
    float gravityModifier = 0;
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
    int maxParticles = 200;
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 0.5f;
    float shapeAngle = 25;  // cone half-angle, degrees
    ParticleSpace simulationSpace = ParticleSpace::Local;
    bool useUnscaledTime = false;
    uint32_t seed = 0;  // 0: taken from the object, so runs repeat exactly

    // Raised once a played system has stopped and its last particle is gone.
    Event<> finished;

    // Starts a cycle from the beginning (children's systems too when asked).
    void Play(bool withChildren = true);
    // Emission ends; live particles run out unless cleared.
    void Stop(bool withChildren = true, ParticleStop how = ParticleStop::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    void Emit(int count);

    // Playing: started and not stopped; a one-shot stops by itself once its cycle is over
    // and its particles are gone.
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isEmitting() const { return emitting_ && !paused_; }
    bool isStopped() const { return !playing_ && !paused_ && particles_.empty(); }
    // Playing, or stopped with particles still alive. (Object::IsAlive is about destruction.)
    bool IsRunning() const { return playing_ || !particles_.empty(); }
    float time() const { return time_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // How long one play lasts, last particle included; infinite for a looping system.
    float totalDuration() const;

    void Simulate(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Describe(TypeBuilder<ParticleSystem>& t);

private:
    template <typename F>
    void ForEach(bool withChildren, F&& f);
    void Spawn();
    float Rand01();
    void CheckFinished();

    std::vector<Particle> particles_;
    float time_ = 0;  // into the current cycle, delay included
    double emitCarry_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    bool paused_ = false;
    bool finishPending_ = false;
    uint32_t rng_ = 0;
};

// Sends its object back to the pool (or destroys it when the pool didn't make it) a while
// after each enable: `lifetime` seconds, or when 0 the longest total duration of the
// particle systems under it.
class AutoDespawn : public Component {
public:
    float lifetime = 0;
    bool useUnscaledTime = false;

    float remaining() const { return remaining_; }
    void OnEnable() override;
    void Update() override;

    static void Describe(TypeBuilder<AutoDespawn>& t) {
        t.Field("lifetime", &AutoDespawn::lifetime);
        t.Field("useUnscaledTime", &AutoDespawn::useUnscaledTime);
    }

private:
    float remaining_ = 0;
    bool armed_ = false;
};

}  // namespace engine
