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

// Keeps no state of its own beyond the context reference: progress lives in the ops, so the
// context must outlive the runner but a runner can be made afresh for each call. The first child
// of a composite is at op + 1 and the next one is found by adding the child's size. A false result
// means the run has ended, and callers return at once without reading the op or the node again.
template <class Ctx>
class Runner {
public:
    static constexpr float EPS = Action::TIME_EPSILON;

    explicit Runner(Ctx& ctx) : ctx_(ctx) {}

    // The action starts on the node (ActionX::startWithTarget).
    void start(Op* op) {
        op->elapsed = 0;
        // Relies on the order of Kind: the leaves come before EASE. A leaf kind added after it
        // would be handled as a composite here and in stop() and update().
        if (op->kind < Kind::EASE) return startLeaf(op);
        switch (op->kind) {
            case Kind::EASE:
            case Kind::REPEAT_FOREVER:
                start(op + 1);
                break;
            case Kind::SEQUENCE:
                // No child starts yet. updateSequence starts each one when its time comes, so it
                // reads the node as the earlier steps left it; -1 means none has started.
                op->state = -1;
                op->flag = false;
                op->u.sequence.cursor = 1;
                break;
            case Kind::SPAWN:
                op->state = 0;
                // The children start together, before any of them has been updated, so they all
                // read the same node values.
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
    }

    // The action stops (ActionX::stop): composites stop the parts still running.
    void stop(Op* op) {
        if (op->kind < Kind::EASE) return;  // leaves keep nothing running
        switch (op->kind) {
            case Kind::EASE:
            case Kind::REPEAT_FOREVER:
                stop(op + 1);
                break;
            case Kind::SEQUENCE:
                // Only a child that has started and not yet finished needs stopping; a finished
                // one was already stopped by updateSequence.
                if (op->state >= 0 && !op->flag && op->state < op->count) stop(op + op->u.sequence.cursor);
                op->state = -1;
                op->u.sequence.cursor = 1;
                break;
            case Kind::SPAWN: {
                int i = 0;
                for (Op* c = op + 1; c < op + op->size; c += c->size, ++i)
                    if (!(op->state & (1 << i))) stop(c);
                // Marks the children as finished, so a second stop() or a late update() passes
                // over them. Three children give (1 << 3) - 1 = 7, bits 0 to 2.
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
        // Easings reshape the progress of what they hold.
        while (op->kind == Kind::EASE) {
            // The curve is skipped at the end, so rounding in it cannot leave the node just short
            // of its final value. With nested easings the outermost is applied first.
            t = t >= 1.0f ? 1.0f : applyCurve(op->curve, op->u.ease.param, t);
            ++op;
        }
        if (op->kind < Kind::EASE) return updateLeaf(op, t);
        switch (op->kind) {
            case Kind::SEQUENCE:
                return updateSequence(op, t);
            case Kind::SPAWN:
                return updateSpawn(op, t);
            case Kind::REPEAT:
                return updateRepeat(op, t);
            default:
                return true;  // repeat-forever only moves on when stepped
        }
    }

    // One frame of dt seconds for a stepped action (the top of a run, the
    // inside of a repeat-forever): ActionX::step.
    [[gnu::always_inline]] bool step(Op* op, float dt) {
        if (op->kind == Kind::REPEAT_FOREVER) return stepForever(op, dt);
        return stepOnce(op, dt);
    }

    bool isDone(const Op* op) const {
        // Tested first because its own elapsed time is not advanced; stepForever moves the inner
        // action's time instead.
        if (op->kind == Kind::REPEAT_FOREVER) return false;
        if (op->instant) return op->flag;
        return op->elapsed + EPS >= op->duration;
    }

private:
    // Records the node's values at this moment as the base for later updates. Repeats call it
    // again for each round, so a relative tween continues from where the last round ended.
    [[gnu::always_inline]] void startLeaf(Op* op) {
        Node* n = ctx_.target();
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
                // From 350 to 10 degrees the raw difference is -340, which becomes +20, so the
                // node turns forward through 360 and not almost a full circle back.
                rotateToStart(n->getRotation(), op->u.rotate.end, op->u.rotate.start, op->u.rotate.diff);
                break;
            case Kind::SCALE_TO:
            case Kind::SCALE_BY: {
                auto& s = op->u.scale;
                s.startX = n->getScaleX();
                s.startY = n->getScaleY();
                // For SCALE_BY endX is a factor, for SCALE_TO the final scale. From scale 2 with
                // endX 1.5, SCALE_BY gives 2 * 1.5 - 2 = 1 and ends at 3, while SCALE_TO gives
                // -0.5 and ends at 1.5.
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
            default:
                break;
        }
        if (op->instant) op->flag = false;
    }

    [[gnu::always_inline]] bool updateLeaf(Op* op, float t) {
        Node* n = ctx_.target();
        switch (op->kind) {
            case Kind::MOVE_BY:
            case Kind::MOVE_TO: {
                auto& m = op->u.move;
                Vec2 start = vec(m.start);
                // The gap between the node's position and the one last written here is movement by
                // others, and it is added to start. With start 0 and delta 100, t = 0.5 writes 50;
                // if something pushes the node to 60, t = 0.6 moves start to 10 and writes 70, so
                // two moves on one node add up.
                const Vec2 np = movedTo(start, vec(m.previous), n->getPosition(), vec(m.delta), t);
                put(m.start, start);
                // Stored before the setter is called, because the op must not be touched once the
                // setter may have ended the run.
                put(m.previous, np);
                n->setPosition(np);
                break;
            }
            case Kind::ROTATE_BY:
                n->setRotation(op->u.rotate.start + op->u.rotate.delta * t);
                break;
            case Kind::ROTATE_TO:
                n->setRotation(op->u.rotate.start + op->u.rotate.diff * t);
                break;
            case Kind::SCALE_TO:
            case Kind::SCALE_BY: {
                auto& s = op->u.scale;
                n->setScaleX(s.startX + s.deltaX * t);
                // The first setter may have ended the run, and then the node may be gone before
                // the second one.
                if (!ctx_.running()) return false;
                n->setScaleY(s.startY + s.deltaY * t);
                break;
            }
            case Kind::FADE:
                n->setOpacity(lerpByte(op->u.fade.from, op->u.fade.to, t));
                break;
            case Kind::TINT_TO: {
                auto& c = op->u.tint;
                n->setColor(Color3B(lerpByte(c.from[0], c.to[0], t), lerpByte(c.from[1], c.to[1], t),
                                    lerpByte(c.from[2], c.to[2], t)));
                break;
            }
            case Kind::TINT_BY: {
                auto& c = op->u.tint;
                // Each channel is clamped to a byte: 200 with a delta of 100 ends at 255 and does
                // not wrap.
                n->setColor(Color3B(addClamped(c.from[0], c.delta[0], t),
                                    addClamped(c.from[1], c.delta[1], t),
                                    addClamped(c.from[2], c.delta[2], t)));
                break;
            }
            case Kind::SHOW:
                n->setVisible(true);
                break;
            case Kind::HIDE:
                n->setVisible(false);
                break;
            case Kind::PLACE:
                n->setPosition(vec(op->u.instant.point));
                break;
            case Kind::FLIP_X:
                n->setFlippedX(op->u.instant.flip);
                break;
            case Kind::FLIP_Y:
                n->setFlippedY(op->u.instant.flip);
                break;
            default:
                // No setter ran, so the run cannot have ended here and the context need not be
                // asked.
                return true;  // a delay
        }
        return ctx_.running();
    }

    // ActionInterval::step (or ActionInstant::step) of an action that is
    // not a repeat-forever; leaves and sequences of leaves are handled in
    // line, as they make up most running actions.
    [[gnu::always_inline]] bool stepOnce(Op* op, float dt) {
        if (op->instant) {
            // Set before the update, since the op may be off limits after it.
            op->flag = true;
            return update(op, 1.0f);
        }
        // Not capped at the duration: stepForever reads the excess to carry it into the next
        // round.
        op->elapsed += dt;
        const float t = intervalProgress(op->elapsed, op->duration, EPS);
        if (op->kind < Kind::EASE) return updateLeaf(op, t);
        if (op->kind == Kind::SEQUENCE) return updateSequence(op, t);
        return update(op, t);
    }

    [[gnu::always_inline]] bool updateChild(Op* op, float t) {
        return op->kind < Kind::EASE ? updateLeaf(op, t) : update(op, t);
    }

    // A repeat-forever of a repeat-forever, stepped the general way.
    [[gnu::noinline]] bool stepNested(Op* op, float dt) {
        Op* inner = op + 1;
        if (!stepForever(inner, dt)) return false;
        return true;  // the inner one is never done
    }

    // One call may finish several steps. With steps of 1 s and 2 s, t = 0.5 gives time 1.5: the
    // first is updated to 1.0 and stopped, then the second starts and gets (1.5 - 1) / 2 = 0.25.
    [[gnu::always_inline]] bool updateSequence(Op* op, float t) {
        float time = t * op->duration;
        bool atEnd = t >= 1.0f;
        // The current step (or the first) and where it lies.
        int i = op->state < 0 ? 0 : op->state;
        for (Op* a = op + op->u.sequence.cursor; i < op->count; ++i, a += a->size) {
            float begin = a->start, d = a->duration;
            if (i > op->state) {
                // At the end the start times are ignored, so rounding cannot leave a last step
                // unstarted.
                if (!atEnd && time + EPS < begin) break;
                if (a->kind < Kind::EASE) {
                    a->elapsed = 0;
                    startLeaf(a);
                } else {
                    start(a);
                }
                // Recorded before the child is updated, so a stop() arriving from inside that
                // update finds the right child.
                op->state = i;
                op->u.sequence.cursor = static_cast<uint16_t>(a - op);
                op->flag = false;
            }
            // A finished step is not updated again while the sequence waits for the next one to
            // begin.
            if (op->flag) continue;
            if (atEnd || time + EPS >= begin + d) {
                // The step reaches its exact end before the next one starts and reads the node.
                if (!updateChild(a, 1.0f)) return false;
                stop(a);
                op->flag = true;
                continue;
            }
            return updateChild(a, d > 0 ? (time - begin) / d : 1.0f);
        }
        return true;
    }

    // Children run side by side on the same time, each finishing once and then skipped through its
    // bit. With lengths 1 s and 2 s in a 2 s spawn, t = 0.5 gives time 1: the first ends and sets
    // bit 0, the second gets 0.5.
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

    // Rounds that fit into the elapsed time are finished one by one, even several in a call. With
    // four rounds of 0.5 s, t = 0.6 gives time 1.2: two rounds complete, and the third gets (1.2 -
    // 1.0) / 0.5 = 0.4.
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
                // Cleared while no round is running, so stop() does not stop the inner action
                // twice; it stays clear after the last round.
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

    // Carries the time beyond the end of a round into the next, so the loop does not drift with
    // the frame rate. With a 1 s inner action at 0.9 and dt 0.3, it ends at 1.2, restarts and is
    // stepped by 0.2 in the same frame.
    [[gnu::always_inline]] bool stepForever(Op* op, float dt) {
        Op* inner = op + 1;
        if (inner->kind == Kind::REPEAT_FOREVER) return stepNested(op, dt);
        if (!stepOnce(inner, dt)) return false;
        if (isDone(inner)) {
            float d = inner->duration;
            // Must be read before start() resets elapsed to 0. An instant inner action never
            // advances elapsed, so it has no excess and runs once per frame.
            float over = inner->elapsed - d;
            // After a very long frame the whole rounds in the excess are dropped, not played: 2.5
            // s over a 1 s action leaves 0.5.
            if (d > 0 && over > d) over = std::fmod(over, d);
            stop(inner);
            start(inner);
            if (over > EPS) return stepOnce(inner, over);
        }
        return true;
    }

    Ctx& ctx_;
};

}  // namespace eng::action_program
