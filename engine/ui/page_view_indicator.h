// The page view's indicator: one index node (a small picture) per page in a
// centred row, the current page marked by a node of its own drawn over its
// index node in the selected colour.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/ui/widget.h"

namespace eng::ui {

class PageViewIndicator : public Node {
public:
    static RefPtr<PageViewIndicator> create();
    bool init() override;
    const char* getTypeName() const override { return "PageViewIndicator"; }

    // Rebuilds the row for this many pages.
    void reset(size_t pageCount);
    // Marks a page; -1 marks none.
    void indicate(ssize_t index);

    void setSpaceBetweenIndexNodes(float space);
    float getSpaceBetweenIndexNodes() const { return space_; }
    void setIndexNodesScale(float scale);
    float getIndexNodesScale() const { return scale_; }
    // Empty name: a plain round-cornered dot of the built-in size.
    void setIndexNodesTexture(const std::string& name, TextureResType type);
    void setIndexNodesColor(const Color3B& color);
    const Color3B& getIndexNodesColor() const { return nodeColor_; }
    void setSelectedIndexColor(const Color3B& color);
    const Color3B& getSelectedIndexColor() const { return selectedColor_; }
    void setIndexNodesOpacity(uint8_t opacity);

    const std::vector<Node*>& getIndexNodes() const { return nodes_; }
    Node* getCurrentIndexNode() const { return current_; }
    ssize_t getIndicatedIndex() const { return indicated_; }

private:
    RefPtr<Node> makeIndexNode() const;
    void rebuild();
    void arrange();

    std::vector<Node*> nodes_;  // children
    Node* current_ = nullptr;   // child
    size_t count_ = 0;
    ssize_t indicated_ = -1;
    float space_ = 23;
    float scale_ = 1;
    std::string texture_;
    TextureResType texType_ = TextureResType::LOCAL;
    Color3B nodeColor_ = Color3B::WHITE;
    Color3B selectedColor_ = Color3B(100, 100, 255);
    uint8_t nodeOpacity_ = 76;
};

}  // namespace eng::ui
