// The compact form in which the action manager runs an action made only of
// the engine's own tweens (moves, turns, scales, fades, tints, delays, show,
// hide, place, flips), its easings and the composites sequence, spawn, repeat
// and repeat-forever. Such an action is written once, when it starts, into a
// short array of fixed-size steps ("ops", the tree in pre-order) that the
// manager keeps in one pool: a frame then reads a few contiguous bytes per
// action and writes the node, instead of walking a chain of separate objects.
// The object keeps its target and tag; its elapsed time is written back when
// it ends. Actions holding game code (call-backs, custom tweens, removal),
// classes derived from the engine's, and trees that hold one object twice
// run as objects, as before. The leaf tweens share their arithmetic with the
// objects (the functions below), and the composites follow the objects' step
// for step, so both forms give the same node values on the same frames.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/base/geometry.h"

namespace eng {

class Action;
class Node;

namespace action_program {

// ---- the leaf arithmetic, shared with the action objects ----

inline Vec2 vec(const float p[2]) {
    return Vec2(p[0], p[1]);
}
inline void put(float p[2], const Vec2& v) {
    p[0] = v.x;
    p[1] = v.y;
}
inline uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    return static_cast<uint8_t>(std::lround(a + (static_cast<float>(b) - a) * t));
}
inline uint8_t addClamped(uint8_t base, int delta, float t) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(base + delta * t)), 0, 255));
}
// A move's new position, keeping whatever else moved the node since the
// last step (start follows those moves).
[[gnu::always_inline]] inline Vec2 movedTo(Vec2& start, const Vec2& previous, const Vec2& current,
                                           const Vec2& delta, float t) {
    start += current - previous;
    return start + delta * t;
}
// RotateTo's start and the short way round.
inline void rotateToStart(float rotation, float end, float& start, float& diff) {
    start = std::fmod(rotation, 360.0f);
    diff = end - start;
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
}
// Progress of an interval after its elapsed time moved on.
inline float intervalProgress(float elapsed, float duration, float epsilon) {
    float t = duration <= epsilon ? 1.0f : elapsed / duration;
    if (elapsed + epsilon >= duration) t = 1.0f;
    return std::clamp(t, 0.0f, 1.0f);
}

// ---- ops ----

enum class Kind : uint8_t {
    MOVE_BY,
    MOVE_TO,  // followed by a DATA op holding the end point
    ROTATE_BY,
    ROTATE_TO,
    SCALE_TO,
    SCALE_BY,
    FADE,
    TINT_TO,
    TINT_BY,
    DELAY,
    SHOW,
    HIDE,
    PLACE,
    FLIP_X,
    FLIP_Y,
    EASE,
    SEQUENCE,
    SPAWN,
    REPEAT,
    REPEAT_FOREVER,
    DATA,
};

enum class Curve : uint8_t {
    BACK_IN,
    BACK_OUT,
    BACK_IN_OUT,
    EXPONENTIAL_IN,
    EXPONENTIAL_OUT,
    EXPONENTIAL_IN_OUT,
    SINE_IN,
    SINE_OUT,
    SINE_IN_OUT,
    QUARTIC_IN,
    QUARTIC_OUT,
    BOUNCE_OUT,
    BOUNCE_IN,
    POWER_IN,      // t ^ rate
    POWER_OUT,     // t ^ (1 / rate)
    POWER_IN_OUT,  // both halves
    ELASTIC_OUT,   // with a period
};
float applyCurve(Curve curve, float param, float t);

struct Op {
    Kind kind;
    Curve curve;     // EASE
    bool instant;    // an instant action (done after one step)
    bool flag;       // SEQUENCE: the current step is done; REPEAT: inner running; instants: done
    uint16_t size;   // ops in this subtree, itself included
    uint16_t count;  // SEQUENCE, SPAWN: children
    float duration;
    float start;  // as a step of a sequence: when it starts
    float elapsed;
    int32_t state;  // SEQUENCE: current step; REPEAT: completed; SPAWN: bits of the finished
    // Plain fields only, so ops copy as bytes.
    union Data {
        struct {
            float delta[2], start[2], previous[2];
        } move;
        struct {
            float delta, start, diff, end;
        } rotate;
        struct {
            float endX, endY, startX, startY, deltaX, deltaY;
        } scale;
        struct {
            uint8_t from, to;
        } fade;
        struct {
            int32_t delta[3];
            uint8_t from[3], to[3];
        } tint;
        struct {
            float point[2];  // PLACE; MOVE_TO's DATA op: the end
            bool flip;       // FLIP_X, FLIP_Y
        } instant;
        struct {
            float param;  // rate or period
        } ease;
        struct {
            uint32_t times;
        } repeat;
        struct {
            uint16_t cursor;  // ops from the sequence's own to its current step
        } sequence;
    } u;
};
static_assert(sizeof(Op) == 48, "ops stay small");

// Collects the ops of one action tree (Action::appendTo).
class Builder {
public:
    static constexpr size_t kMaxOps = 64;
    // Appends an op for the action (null for a DATA op) and gives its index;
    // refuses an object met before in the same tree (its state would be
    // shared) and trees of more than kMaxOps ops.
    bool open(const Action* action, Kind kind, float duration, size_t& index);
    // A child action: appends its ops, or refuses the whole tree.
    bool child(const Action* action);
    // Ends the op's subtree.
    void close(size_t index) { ops[index].size = static_cast<uint16_t>(ops.size() - index); }
    Op& at(size_t index) { return ops[index]; }
    std::vector<Op> ops;

private:
    std::vector<const Action*> seen_;
};

}  // namespace action_program
}  // namespace eng
