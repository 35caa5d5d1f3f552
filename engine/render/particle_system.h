// Particle systems read from our particle property lists: an emitter in
// gravity mode (direction, speed, gravity, radial and tangential
// acceleration) or radial mode (particles circling the source while their
// radius changes), with lifespans, sizes, colours, spins, a texture and
// blending. Particles live in a fixed pool (at most MAX_PARTICLES); frames do
// not allocate. The emission rate is maxParticles / particleLifespan; a
// missing texture falls back to a soft dot. Live particles on screen mark
// every frame for drawing.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace eng {

class ParticleSystem : public Node {
public:
    enum class Mode { GRAVITY = 0, RADIUS = 1 };
    // FREE: particles stay where they were emitted in the world when the
    // emitter moves; RELATIVE / GROUPED: they move with it.
    enum class PositionType { FREE, RELATIVE, GROUPED };
    static constexpr int DURATION_INFINITY = -1;
    static constexpr int MAX_PARTICLES = 5000;

    const char* getTypeName() const override { return "ParticleSystem"; }
    bool init() override;
    bool initWithTotalParticles(int count);
    // Reads a particle file; false (and a log line) when it cannot be read.
    bool initWithFile(const std::string& plist);

    // Starts emitting again from an empty system.
    void resetSystem();
    // Stops emitting; live particles play out.
    void stopSystem();
    bool isActive() const { return active_; }
    int getParticleCount() const { return count_; }
    bool isFull() const { return count_ == total_; }
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }

    void setTotalParticles(int n);
    int getTotalParticles() const { return total_; }
    void setDuration(float d) { duration_ = d; }
    float getDuration() const { return duration_; }
    void setEmissionRate(float r) { emissionRate_ = std::max(0.0f, r); }
    float getEmissionRate() const { return emissionRate_; }
    void setEmitterMode(Mode m) { mode_ = m; }
    Mode getEmitterMode() const { return mode_; }
    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    void setSourcePosition(const Vec2& p) { sourcePos_ = p; }
    const Vec2& getSourcePosition() const { return sourcePos_; }
    void setPosVar(const Vec2& v) { posVar_ = v; }
    void setGravity(const Vec2& g) { gravity_ = g; }
    const Vec2& getGravity() const { return gravity_; }
    void setSpeed(float s) { speed_ = s; }
    void setSpeedVar(float s) { speedVar_ = s; }
    void setAngle(float a) { angle_ = a; }
    void setAngleVar(float a) { angleVar_ = a; }
    void setLife(float l) { life_ = l; }
    void setLifeVar(float l) { lifeVar_ = l; }
    float getLife() const { return life_; }
    void setStartSize(float s) { startSize_ = s; }
    void setStartSizeVar(float s) { startSizeVar_ = s; }
    void setEndSize(float s) { endSize_ = s; }
    void setEndSizeVar(float s) { endSizeVar_ = s; }
    void setStartColor(const Color4F& c) { startColor_ = c; }
    void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
    void setEndColor(const Color4F& c) { endColor_ = c; }
    void setEndColorVar(const Color4F& c) { endColorVar_ = c; }
    const Color4F& getStartColor() const { return startColor_; }
    void setStartRadius(float r) { maxRadius_ = r; }
    void setEndRadius(float r) { minRadius_ = r; }
    void setRotatePerSecond(float d) { rotatePerSecond_ = d; }
    void setTexture(Texture2D* t);
    Texture2D* getTexture() const { return texture_.get(); }
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    // Seeds this system's own random source (its effects do not draw from
    // the game's shared engine, so replays stay exact).
    void setRandomSeed(uint32_t seed) { rng_.seed(seed); }

    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    struct Particle {
        Vec2 pos, startPos;
        Color4F color, deltaColor;
        float size, deltaSize;
        float rotation, deltaRotation;
        float timeToLive;
        // gravity mode
        Vec2 dir;
        float radialAccel, tangentialAccel;
        // radius mode
        float angle, degreesPerSecond, radius, deltaRadius;
    };
    void addParticle();
    float rand11() { return dist_(rng_); }
    bool shownOnScreen() const;

    std::vector<Particle> particles_;
    std::vector<Vec2> corners_;  // 4 world corners per live particle
    int count_ = 0, total_ = 0;
    bool active_ = true, autoRemove_ = false;
    float duration_ = DURATION_INFINITY, elapsed_ = 0, emitCounter_ = 0, emissionRate_ = 0;
    Mode mode_ = Mode::GRAVITY;
    PositionType positionType_ = PositionType::FREE;
    Vec2 sourcePos_, posVar_, gravity_;
    float angle_ = 90, angleVar_ = 0, speed_ = 0, speedVar_ = 0;
    float life_ = 1, lifeVar_ = 0;
    float startSize_ = 10, startSizeVar_ = 0, endSize_ = -1, endSizeVar_ = 0;
    Color4F startColor_, startColorVar_{0, 0, 0, 0}, endColor_, endColorVar_{0, 0, 0, 0};
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    float radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    float maxRadius_ = 0, maxRadiusVar_ = 0, minRadius_ = 0, minRadiusVar_ = 0, rotatePerSecond_ = 0,
          rotatePerSecondVar_ = 0;
    RefPtr<Texture2D> texture_;
    BlendFunc blend_;
    std::mt19937 rng_{12345u};
    std::uniform_real_distribution<float> dist_{-1.0f, 1.0f};
};

class ParticleSystemQuad : public ParticleSystem {
public:
    const char* getTypeName() const override { return "ParticleSystemQuad"; }
    // Null when the file cannot be read.
    static RefPtr<ParticleSystemQuad> create(const std::string& plist);
    static RefPtr<ParticleSystemQuad> createWithTotalParticles(int count);
};

}  // namespace eng
