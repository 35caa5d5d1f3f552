// Where a node stands on the window, for tests that tap or measure it.
#pragma once

#include "engine/core/node.h"

namespace test_support {

// The node's centre in world space (window points).
inline eng::Vec2 centreOf(const eng::Node* node) {
    const eng::Size& s = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
}

}  // namespace test_support
