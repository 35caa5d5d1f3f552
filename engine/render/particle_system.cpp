// Particle emitter, simulation and drawing; the particle file reader.
#include "engine/render/particle_system.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/render/asset_path.h"

namespace eng {

namespace {
// Emits, moves and draws particles, with settings given in code or read from a plist file. Live
// particles fill the first count_ slots of a pool sized by setTotalParticles(). On each update(),
// addParticle() fills new slots with random start values and rates of change per second, then the
// live ones are aged and moved, and dead ones are overwritten. draw() turns each live slot into a
// rotated quad. Changing the pool size discards the live particles, so it has to come before the
// rest of a file's settings.
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// A soft white dot for systems whose texture cannot be found.
Texture2D* defaultParticleTexture() {
    // Built on first use and then shared by all systems that need it; the static reference keeps
    // it alive.
    static RefPtr<Texture2D> tex = [] {
        const int n = 32;
        std::vector<uint8_t> px(n * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Distance is measured from pixel centres and scaled so that the dot's edge is at
                // 1. Alpha falls off as a square: pixel (16, 16) is about 0.044 from the middle
                // and gets 0.956 * 0.956 * 255 = 232, while the corners lie beyond 1 and get 0.
                float dx = (x + 0.5f - n / 2.0f) / (n / 2.0f), dy = (y + 0.5f - n / 2.0f) / (n / 2.0f);
                float a = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
                uint8_t* p = &px[(y * n + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(a * a * 255);
            }
        return Texture2D::createWithBGRA(px.data(), px.size(), n, n);
    }();
    return tex.get();
}

// The keys of a flat plist dict: numbers (integer, real, true/false) and strings.
struct PlistDict {
    std::unordered_map<std::string, double> numbers;
    std::unordered_map<std::string, std::string> strings;
    float num(const char* key, float fallback = 0) const {
        auto it = numbers.find(key);
        return it == numbers.end() ? fallback : static_cast<float>(it->second);
    }
};

// Fills the two maps from the top-level dict. Value types without a branch below, such as nested
// dicts and arrays, are passed over, and a repeated key keeps its last value. False means that the
// file did not parse or has no plist dict.
bool readDict(const std::string& path, PlistDict& out) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) return false;
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) return false;
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        // A plist value is the element right after its key. The default pugixml parsing drops
        // comments and blank text, so none of those can come in between.
        pugi::xml_node v = k.next_sibling();
        if (!v) break;
        const char* name = v.name();
        std::string key = k.child_value();
        if (!std::strcmp(name, "integer") || !std::strcmp(name, "real")) {
            char* end = nullptr;
            double d = std::strtod(v.child_value(), &end);
            // Text without a leading number, infinities, NaN and values of 1e7 or more are left
            // out, so num() returns its fallback for them. Whole numbers below that limit also
            // survive num()'s conversion to float exactly.
            if (end != v.child_value() && std::isfinite(d) && std::fabs(d) < 1e7) out.numbers[key] = d;
        } else if (!std::strcmp(name, "true")) {
            out.numbers[key] = 1;
        } else if (!std::strcmp(name, "false")) {
            out.numbers[key] = 0;
        } else if (!std::strcmp(name, "string")) {
            out.strings[key] = v.child_value();
        }
    }
    return true;
}
}  // namespace

RefPtr<ParticleSystemQuad> ParticleSystemQuad::create(const std::string& plist) {
    RefPtr<ParticleSystemQuad> p = RefPtr<ParticleSystemQuad>::adopt(new ParticleSystemQuad());
    if (!p->initWithFile(plist)) return nullptr;
    return p;
}

RefPtr<ParticleSystemQuad> ParticleSystemQuad::createWithTotalParticles(int count) {
    RefPtr<ParticleSystemQuad> p = RefPtr<ParticleSystemQuad>::adopt(new ParticleSystemQuad());
    if (!p->initWithTotalParticles(count)) return nullptr;
    return p;
}

bool ParticleSystem::init() { return initWithTotalParticles(100); }

bool ParticleSystem::initWithTotalParticles(int count) {
    anchor_ = Vec2(0.5f, 0.5f);
    setTotalParticles(count);
    // These are defaults, and initWithFile() overwrites the blend and, if it finds one, the
    // texture.
    texture_ = defaultParticleTexture();
    blend_ = BlendFunc::ADDITIVE;
    scheduleUpdate();
    return true;
}

void ParticleSystem::setTotalParticles(int n) {
    // total_ stays equal to the size of particles_, and corners_ has four entries per particle.
    // addParticle() and draw() index both without further checks, so the three must change
    // together.
    total_ = std::clamp(n, 0, MAX_PARTICLES);
    particles_.assign(static_cast<size_t>(total_), Particle{});
    corners_.assign(static_cast<size_t>(total_) * 4, Vec2());
    count_ = 0;
}

bool ParticleSystem::initWithFile(const std::string& plist) {
    std::string full = render_detail::fullPathFor(plist);
    PlistDict d;
    if (full.empty() || !readDict(full, d)) {
        logPrint(LogPriority::Warn, "render", "particle file cannot be read: %s", plist.c_str());
        return false;
    }
    // This has to run before the fields are read: it resets texture and blend, and the clamped
    // total_ it leaves is needed for the emission rate.
    initWithTotalParticles(static_cast<int>(d.num("maxParticles", 100)));
    duration_ = d.num("duration", DURATION_INFINITY);
    // Only the value 1 selects radius mode; a missing key or another number means gravity mode.
    mode_ = d.num("emitterType") == 1 ? Mode::RADIUS : Mode::GRAVITY;
    angle_ = d.num("angle", 90);
    angleVar_ = d.num("angleVariance");
    speed_ = d.num("speed");
    speedVar_ = d.num("speedVariance");
    life_ = std::max(0.0f, d.num("particleLifespan", 1));
    lifeVar_ = d.num("particleLifespanVariance");
    startSize_ = d.num("startParticleSize", 10);
    startSizeVar_ = d.num("startParticleSizeVariance");
    // The default of -1 is the marker addParticle() reads as keeping the start size.
    endSize_ = d.num("finishParticleSize", -1);
    endSizeVar_ = d.num("finishParticleSizeVariance");
    startColor_ = Color4F(d.num("startColorRed", 1), d.num("startColorGreen", 1), d.num("startColorBlue", 1),
                          d.num("startColorAlpha", 1));
    startColorVar_ = Color4F(d.num("startColorVarianceRed"), d.num("startColorVarianceGreen"),
                             d.num("startColorVarianceBlue"), d.num("startColorVarianceAlpha"));
    endColor_ = Color4F(d.num("finishColorRed", 1), d.num("finishColorGreen", 1), d.num("finishColorBlue", 1),
                        d.num("finishColorAlpha", 1));
    endColorVar_ = Color4F(d.num("finishColorVarianceRed"), d.num("finishColorVarianceGreen"),
                           d.num("finishColorVarianceBlue"), d.num("finishColorVarianceAlpha"));
    sourcePos_ = Vec2(d.num("sourcePositionx"), d.num("sourcePositiony"));
    posVar_ = Vec2(d.num("sourcePositionVariancex"), d.num("sourcePositionVariancey"));
    gravity_ = Vec2(d.num("gravityx"), d.num("gravityy"));
    radialAccel_ = d.num("radialAcceleration");
    radialAccelVar_ = d.num("radialAccelVariance");
    tangentialAccel_ = d.num("tangentialAcceleration");
    tangentialAccelVar_ = d.num("tangentialAccelVariance");
    maxRadius_ = d.num("maxRadius");
    maxRadiusVar_ = d.num("maxRadiusVariance");
    minRadius_ = d.num("minRadius");
    minRadiusVar_ = d.num("minRadiusVariance");
    rotatePerSecond_ = d.num("rotatePerSecond");
    rotatePerSecondVar_ = d.num("rotatePerSecondVariance");
    startSpin_ = d.num("rotationStart");
    startSpinVar_ = d.num("rotationStartVariance");
    endSpin_ = d.num("rotationEnd");
    endSpinVar_ = d.num("rotationEndVariance");
    blend_ = BlendFunc{static_cast<uint32_t>(d.num("blendFuncSource", BlendFunc::SRC_ALPHA)),
                       static_cast<uint32_t>(d.num("blendFuncDestination", BlendFunc::ONE_MINUS_SRC_ALPHA))};
    // Emit so that a full pool is sustained over one lifespan.
    emissionRate_ = life_ > 0 ? total_ / life_ : 0;
    auto tex = d.strings.find("textureFileName");
    if (tex != d.strings.end() && !tex->second.empty()) {
        // The picture is looked for next to the plist first, then under the name as written. If
        // both fail, the dot set by initWithTotalParticles() stays.
        std::string beside = render_detail::folderOf(full) + tex->second;
        Texture2D* t = nullptr;
        if (tex->second.find("..") == std::string::npos && render_detail::fileExists(beside))
            t = TextureCache::getInstance()->addImage(beside);
        if (!t) t = TextureCache::getInstance()->addImage(tex->second);
        if (t)
            texture_ = t;
        else
            logPrint(LogPriority::Warn, "render", "particle texture missing, using a dot: %s", tex->second.c_str());
    }
    prepareForDrawing(texture_.get());
    return true;
}

void ParticleSystem::setTexture(Texture2D* t) {
    texture_ = t ? t : defaultParticleTexture();
    prepareForDrawing(texture_.get());
    detail::markDrawDirty();
}

// Restarts emission from time zero and drops the live particles at once; the pool itself is kept.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    count_ = 0;
    detail::markDrawDirty();
}

// Ends emission only. Live particles play out their remaining life in update().
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

void ParticleSystem::addParticle() {
    // A full pool ignores the request, which keeps count_ within the vector.
    if (count_ >= total_) return;
    Particle& p = particles_[static_cast<size_t>(count_++)];
    p.timeToLive = std::max(0.0f, life_ + lifeVar_ * rand11());
    p.pos = sourcePos_ + Vec2(posVar_.x * rand11(), posVar_.y * rand11());
    auto clamp01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    Color4F s(clamp01(startColor_.r + startColorVar_.r * rand11()), clamp01(startColor_.g + startColorVar_.g * rand11()),
              clamp01(startColor_.b + startColorVar_.b * rand11()), clamp01(startColor_.a + startColorVar_.a * rand11()));
    Color4F e(clamp01(endColor_.r + endColorVar_.r * rand11()), clamp01(endColor_.g + endColorVar_.g * rand11()),
              clamp01(endColor_.b + endColorVar_.b * rand11()), clamp01(endColor_.a + endColorVar_.a * rand11()));
    p.color = s;
    // Turns a whole-life change into a rate per second: size 10 to 30 over 2 seconds gives a
    // deltaSize of 10. A lifetime of 0 would divide by zero, so its rates are 0, and the next
    // ageing step removes the particle.
    float inv = p.timeToLive > 0 ? 1.0f / p.timeToLive : 0;
    p.deltaColor = Color4F((e.r - s.r) * inv, (e.g - s.g) * inv, (e.b - s.b) * inv, (e.a - s.a) * inv);
    float startS = std::max(0.0f, startSize_ + startSizeVar_ * rand11());
    p.size = startS;
    if (endSize_ < 0) {
        p.deltaSize = 0;  // keeps its start size
    } else {
        float endS = std::max(0.0f, endSize_ + endSizeVar_ * rand11());
        p.deltaSize = (endS - startS) * inv;
    }
    float startA = startSpin_ + startSpinVar_ * rand11(), endA = endSpin_ + endSpinVar_ * rand11();
    p.rotation = startA;
    p.deltaRotation = (endA - startA) * inv;
    // FREE particles remember the emitter's world position at birth.
    p.startPos = positionType_ == PositionType::FREE ? convertToWorldSpace(Vec2()) : Vec2();
    float a = (angle_ + angleVar_ * rand11()) * kDegToRad;
    if (mode_ == Mode::GRAVITY) {
        float sp = speed_ + speedVar_ * rand11();
        p.dir = Vec2(std::cos(a), std::sin(a)) * sp;
        p.radialAccel = radialAccel_ + radialAccelVar_ * rand11();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * rand11();
    } else {
        // The radius runs from the maximum at birth to the minimum at death, so the particles move
        // inward when the maximum is the larger.
        float startR = maxRadius_ + maxRadiusVar_ * rand11(), endR = minRadius_ + minRadiusVar_ * rand11();
        p.radius = startR;
        p.deltaRadius = (endR - startR) * inv;
        p.angle = a;
        // The field holds radians per second despite its name, as update() adds it straight to an
        // angle in radians.
        p.degreesPerSecond = (rotatePerSecond_ + rotatePerSecondVar_ * rand11()) * kDegToRad;
    }
}

// One hidden ancestor is enough to hide the system, so the whole parent chain is checked.
bool ParticleSystem::shownOnScreen() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

void ParticleSystem::update(float dt) {
    Node::update(dt);
    const int before = count_;
    if (active_ && emissionRate_ > 0) {
        float rate = 1.0f / emissionRate_;
        // Time is not saved up while the pool is full; otherwise a burst would follow as soon as
        // slots came free.
        if (count_ < total_) emitCounter_ += dt;
        // The remainder carries over to the next frame, so the rate holds at uneven frame times.
        // At 100 per second a step of 0.035 s emits 3 particles and leaves 0.005 s.
        while (count_ < total_ && emitCounter_ > rate) {
            addParticle();
            emitCounter_ -= rate;
        }
        elapsed_ += dt;
        // A negative duration never ends.
        if (duration_ >= 0 && elapsed_ > duration_) stopSystem();
    }
    // Particles emitted above are aged by the full dt here as well. The index moves on only for
    // survivors, because a slot refilled from the end holds a particle not yet handled in this
    // step.
    for (int i = 0; i < count_;) {
        Particle& p = particles_[static_cast<size_t>(i)];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Keep the pool dense: the last live particle takes the slot.
            p = particles_[static_cast<size_t>(--count_)];
            continue;
        }
        if (mode_ == Mode::GRAVITY) {
            Vec2 radial = p.pos - sourcePos_;
            float len = radial.length();
            // A particle exactly on the source has no direction, so it gets no radial or
            // tangential pull instead of a division by zero.
            radial = len > 0 ? radial / len : Vec2();
            // This is the radial direction turned a quarter counterclockwise: (1, 0) becomes (0,
            // 1).
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = gravity_ + radial * p.radialAccel + tangential * p.tangentialAccel;
            // Velocity changes before position, so the new speed counts in the same step: 100 up
            // with gravity -200 and dt 0.1 gives 80, a move of 8.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The position is derived afresh from angle and radius. With the minus signs, angle 0
            // lies to the left of the source.
            p.pos = sourcePos_ + Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        // The rates reach the end values just as the life runs out, and a particle is removed at
        // that moment, so colours stay between their start and end values.
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    // Live particles change the picture every frame, and so does the death
    // of the last ones, which the screen must no longer show.
    if ((count_ > 0 || before > 0 || active_) && shownOnScreen()) detail::markDrawDirty();
    // Removal waits for the last particle to fade out. It must stay the final step, since the
    // parent may hold the last reference to this object.
    if (!active_ && count_ == 0 && autoRemove_ && parent_) {
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& t, uint32_t) {
    if (!renderer || count_ == 0 || !texture_) return;
    if (displayedOpacity_ == 0) {
        renderer->noteCulled();
        return;
    }
    AffineTransform inv;
    // The centre goes through the inverse here and through t below, which cancel out. A particle
    // born with the emitter at (100, 50) and now at offset (5, 0) is drawn around (105, 50)
    // wherever the node has moved, while its quad still takes the node's scale and rotation.
    if (positionType_ == PositionType::FREE) inv = t.inverse();
    // The order matches the corner array below: bottom left, bottom right, top left, top right.
    // The first picture row is at the top, so the bottom corners have v = 1.
    static const Vec2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    float opacity = displayedOpacity_ / 255.0f;
    for (int i = 0; i < count_; ++i) {
        const Particle& p = particles_[static_cast<size_t>(i)];
        // Centre in our space: FREE particles stay at their world birth place.
        Vec2 c = p.pos;
        if (positionType_ == PositionType::FREE) c = inv.apply(p.startPos + p.pos);
        float h = p.size * 0.5f;
        // Rotation is in degrees and clockwise when positive, while the formula below turns
        // counterclockwise with y up, hence the minus sign.
        float r = -p.rotation * kDegToRad, cr = std::cos(r), sr = std::sin(r);
        Vec2 corner[4] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
        Vec2* w = &corners_[static_cast<size_t>(i) * 4];
        for (int k = 0; k < 4; ++k) {
            Vec2 q(corner[k].x * cr - corner[k].y * sr + c.x, corner[k].x * sr + corner[k].y * cr + c.y);
            w[k] = t.apply(q);
        }
        Color4F col = p.color;
        // The node's opacity and colour scale a copy, so the particle's own colour goes on
        // changing from its true value.
        col.a *= opacity;
        col.r *= displayedColor_.r / 255.0f;
        col.g *= displayedColor_.g / 255.0f;
        col.b *= displayedColor_.b / 255.0f;
        renderer->drawQuad(texture_.get(), w, uv, col.toColor4B(), blend_);
    }
}

}  // namespace eng
