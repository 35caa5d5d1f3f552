// The running scene's node tree as JSON: one object per node with its type,
// name, tag, z, world position of the anchor point, world size, the anchor
// point within the node's box, visibility,
// displayed opacity, component names, children, and for some node types a
// "frame", "file" or "text" given by registered describers.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {
class Node;
}

namespace desktop {

// Adds fields to a node's object (such as "text" for a button's title);
// answers the pairs for nodes of its kind and nothing for others. Sprites
// ("frame" or "file") and labels ("text") are described without one.
using NodeDescriber = std::function<std::vector<std::pair<std::string, std::string>>(const eng::Node&)>;
void addNodeDescriber(NodeDescriber describer);

std::string treeToJson(const eng::Node* root);
// The running scene (or null when none runs) into a file; false on failure.
bool writeTreeDump(const std::string& path);

}  // namespace desktop
