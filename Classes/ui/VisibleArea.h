// The part of the design space the window shows (origin and size, from the
// director's resolution policy). Screens lay themselves out on it; when the
// window changes shape, the area changes with it and they lay out again.
#pragma once

#include "engine/base/geometry.h"
#include "engine/core/director.h"

struct VisibleArea {
    eng::Vec2 origin;
    eng::Size size;

    static VisibleArea current() {
        auto* director = eng::Director::getInstance();
        return {director->getVisibleOrigin(), director->getVisibleSize()};
    }
    eng::Vec2 centre() const { return origin + eng::Vec2(size.width / 2, size.height / 2); }
    bool operator==(const VisibleArea& o) const { return origin == o.origin && size == o.size; }
    bool operator!=(const VisibleArea& o) const { return !(*this == o); }
};
