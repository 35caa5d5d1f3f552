// Runs the compact form of an action (action_program.h) on its node: the
// same start, step, update and stop as the action objects, op by op. Ctx
// gives the node and tells whether the run still goes on: a node setter may
// run game code that stops the action or destroys the node, and then the
// runner touches neither again. Only the action manager includes this.
#pragma once

#include "engine/actions/action.h"
#include "engine/actions/action_program.h"
#include "engine/core/node.h"

namespace eng::action_program {

template <class Ctx>
class Runner {
public:
    static constexpr float EPS = Action::TIME_EPSILON;

    Runner(Op* ops, Ctx& ctx) : ops_(ops), ctx_(ctx) {}

    // The action starts on the node (ActionX::startWithTarget).
    void start(Op* op) {
        Node* n = ctx_.target();
        op->elapsed = 0;
        switch (op->kind) {
            case Kind::MOVE_BY:
            case Kind::MOVE_TO:
                put(op->u.move.previous, n->getPosition());
                put(op->u.move.start, n->getPosition());
                if (op->kind == Kind::MOVE_TO)
                    put(op->u.move.delta, vec((op + 1)->u.instant.point) - n->getPosition());
                break;
            case Kind::ROTATE_BY:
                op->u.rotate.start = n->getRotation();
                break;
            case Kind::ROTATE_TO:
                rotateToStart(n->getRotation(), op->u.rotate.end, op->u.rotate.start, op->u.rotate.diff);
                break;
            case Kind::SCALE_TO:
            case Kind::SCALE_BY: {
                auto& s = op->u.scale;
                s.startX = n->getScaleX();
                s.startY = n->getScaleY();
                s.deltaX = op->kind == Kind::SCALE_TO ? s.endX - s.startX : s.startX * s.endX - s.startX;
                s.deltaY = op->kind == Kind::SCALE_TO ? s.endY - s.startY : s.startY * s.endY - s.startY;
                break;
            }
            case Kind::FADE:
                op->u.fade.from = n->getOpacity();
                break;
            case Kind::TINT_TO:
            case Kind::TINT_BY: {
                const Color3B& c = n->getColor();
                op->u.tint.from[0] = c.r;
                op->u.tint.from[1] = c.g;
                op->u.tint.from[2] = c.b;
                break;
            }
            case Kind::EASE:
            case Kind::REPEAT_FOREVER:
                start(op + 1);
                break;
            case Kind::SEQUENCE:
                op->state = -1;
                op->flag = false;
                break;
            case Kind::SPAWN:
                op->state = 0;
                for (Op* c = op + 1; c < op + op->size; c += c->size) start(c);
                break;
            case Kind::REPEAT:
                op->state = 0;
                start(op + 1);
                op->flag = true;
                break;
            default:
                break;
        }
        if (op->instant) op->flag = false;
    }

    // The action stops (ActionX::stop): composites stop the parts still running.
    void stop(Op* op) {
        switch (op->kind) {
            case Kind::EASE:
            case Kind::REPEAT_FOREVER:
                stop(op + 1);
                break;
            case Kind::SEQUENCE:
                if (op->state >= 0 && !op->flag && op->state < op->count) stop(child(op, op->state));
                op->state = -1;
                break;
            case Kind::SPAWN: {
                int i = 0;
                for (Op* c = op + 1; c < op + op->size; c += c->size, ++i)
                    if (!(op->state & (1 << i))) stop(c);
                op->state = (1 << op->count) - 1;
                break;
            }
            case Kind::REPEAT:
                if (op->flag) stop(op + 1);
                op->flag = false;
                break;
            default:
                break;
        }
    }

    // Progress t in [0, 1] (ActionX::update). False once the run was stopped
    // from inside.
    bool update(Op* op, float t) {
        Node* n = ctx_.target();
        switch (op->kind) {
            case Kind::MOVE_BY:
            case Kind::MOVE_TO: {
                auto& m = op->u.move;
                Vec2 start = vec(m.start);
                Vec2 np = movedTo(start, vec(m.previous), n->getPosition(), vec(m.delta), t);
                put(m.start, start);
                n->setPosition(np);
                put(m.previous, np);
                return ctx_.running();
            }
            case Kind::ROTATE_BY:
                n->setRotation(op->u.rotate.start + op->u.rotate.delta * t);
                return ctx_.running();
            case Kind::ROTATE_TO:
                n->setRotation(op->u.rotate.start + op->u.rotate.diff * t);
                return ctx_.running();
            case Kind::SCALE_TO:
            case Kind::SCALE_BY: {
                auto& s = op->u.scale;
                n->setScaleX(s.startX + s.deltaX * t);
                if (!ctx_.running()) return false;
                n->setScaleY(s.startY + s.deltaY * t);
                return ctx_.running();
            }
            case Kind::FADE:
                n->setOpacity(lerpByte(op->u.fade.from, op->u.fade.to, t));
                return ctx_.running();
            case Kind::TINT_TO: {
                auto& c = op->u.tint;
                n->setColor(Color3B(lerpByte(c.from[0], c.to[0], t), lerpByte(c.from[1], c.to[1], t),
                                    lerpByte(c.from[2], c.to[2], t)));
                return ctx_.running();
            }
            case Kind::TINT_BY: {
                auto& c = op->u.tint;
                n->setColor(Color3B(addClamped(c.from[0], c.delta[0], t),
                                    addClamped(c.from[1], c.delta[1], t),
                                    addClamped(c.from[2], c.delta[2], t)));
                return ctx_.running();
            }
            case Kind::SHOW:
                n->setVisible(true);
                return ctx_.running();
            case Kind::HIDE:
                n->setVisible(false);
                return ctx_.running();
            case Kind::PLACE:
                n->setPosition(vec(op->u.instant.point));
                return ctx_.running();
            case Kind::FLIP_X:
                n->setFlippedX(op->u.instant.flip);
                return ctx_.running();
            case Kind::FLIP_Y:
                n->setFlippedY(op->u.instant.flip);
                return ctx_.running();
            case Kind::EASE:
                return update(op + 1, t >= 1.0f ? 1.0f : applyCurve(op->curve, op->u.ease.param, t));
            case Kind::SEQUENCE:
                return updateSequence(op, t);
            case Kind::SPAWN:
                return updateSpawn(op, t);
            case Kind::REPEAT:
                return updateRepeat(op, t);
            default:
                return true;  // delays; repeat-forever only moves on when stepped
        }
    }

    // One frame of dt seconds for a stepped action (the top of a run, the
    // inside of a repeat-forever): ActionX::step.
    bool step(Op* op, float dt) {
        if (op->kind == Kind::REPEAT_FOREVER) return stepForever(op, dt);
        if (op->instant) {
            op->flag = true;
            return update(op, 1.0f);
        }
        op->elapsed += dt;
        return update(op, intervalProgress(op->elapsed, op->duration, EPS));
    }

    bool isDone(const Op* op) const {
        if (op->kind == Kind::REPEAT_FOREVER) return false;
        if (op->instant) return op->flag;
        return op->elapsed + EPS >= op->duration;
    }

private:
    static Op* child(Op* op, int index) {
        Op* c = op + 1;
        for (int i = 0; i < index; ++i) c += c->size;
        return c;
    }

    bool updateSequence(Op* op, float t) {
        float time = t * op->duration;
        bool atEnd = t >= 1.0f;
        int i = op->state < 0 ? 0 : op->state;
        for (Op* a = child(op, i); i < op->count; ++i, a += a->size) {
            float begin = a->start, d = a->duration;
            if (i > op->state) {
                if (!atEnd && time + EPS < begin) break;
                start(a);
                op->state = i;
                op->flag = false;
            }
            if (op->flag) continue;
            if (atEnd || time + EPS >= begin + d) {
                if (!update(a, 1.0f)) return false;
                stop(a);
                op->flag = true;
                continue;
            }
            return update(a, d > 0 ? (time - begin) / d : 1.0f);
        }
        return true;
    }

    bool updateSpawn(Op* op, float t) {
        float time = t * op->duration;
        int i = 0;
        for (Op* a = op + 1; a < op + op->size; a += a->size, ++i) {
            if (op->state & (1 << i)) continue;
            float d = a->duration;
            if (t >= 1.0f || time + EPS >= d) {
                if (!update(a, 1.0f)) return false;
                stop(a);
                op->state |= 1 << i;
            } else if (!update(a, time / d)) {
                return false;
            }
        }
        return true;
    }

    bool updateRepeat(Op* op, float t) {
        Op* inner = op + 1;
        float time = t * op->duration;
        float d = inner->duration;
        uint32_t times = op->u.repeat.times;
        while (static_cast<uint32_t>(op->state) < times) {
            float iterEnd = static_cast<float>(op->state + 1) * d;
            if (t >= 1.0f || time + EPS >= iterEnd) {
                if (!update(inner, 1.0f)) return false;
                stop(inner);
                op->flag = false;
                ++op->state;
                if (static_cast<uint32_t>(op->state) < times) {
                    start(inner);
                    op->flag = true;
                }
            } else {
                return update(inner, d > 0 ? (time - static_cast<float>(op->state) * d) / d : 1.0f);
            }
        }
        return true;
    }

    bool stepForever(Op* op, float dt) {
        Op* inner = op + 1;
        if (!step(inner, dt)) return false;
        if (isDone(inner)) {
            float d = inner->duration;
            float over = inner->elapsed - d;
            if (d > 0 && over > d) over = std::fmod(over, d);
            stop(inner);
            start(inner);
            if (over > EPS) return step(inner, over);
        }
        return true;
    }

    Op* ops_;
    Ctx& ctx_;
};

}  // namespace eng::action_program
