// Page view indicator: index nodes in a row, the current one marked.
#include "engine/ui/page_view_indicator.h"

#include "engine/base/log.h"
#include "engine/ui/ui_images.h"

namespace eng::ui {

RefPtr<PageViewIndicator> PageViewIndicator::create() {
    return makeRef<PageViewIndicator>();
}

bool PageViewIndicator::init() {
    setCascadeOpacityEnabled(true);
    return true;
}

RefPtr<Node> PageViewIndicator::makeIndexNode() const {
    RefPtr<Node> n = detail::makeImageNode(texture_, texType_);
    // Without a picture the dot is a small plain square.
    if (!n) n = detail::makePlainNode(Size(12, 12));
    return n;
}

void PageViewIndicator::reset(size_t pageCount) {
    // With an unchanged count the existing nodes are kept and just laid out again, so repeated
    // calls don't recreate children. A first call with 0 also ends here, before any marker exists,
    // which is why the code below tests current_ for null.
    if (pageCount == count_ && nodes_.size() == count_) {
        arrange();
        return;
    }
    count_ = pageCount;
    rebuild();
}

void PageViewIndicator::rebuild() {
    for (Node* n : nodes_) removeChild(n, true);
    nodes_.clear();
    if (current_) removeChild(current_, true);
    current_ = nullptr;
    for (size_t i = 0; i < count_; ++i) {
        RefPtr<Node> n = makeIndexNode();
        n->setColor(nodeColor_);
        n->setOpacity(nodeOpacity_);
        addChild(n.get(), 0);
        nodes_.push_back(n.get());
    }
    RefPtr<Node> cur = makeIndexNode();
    cur->setColor(selectedColor_);
    addChild(cur.get(), 1);
    current_ = cur.get();
    arrange();
    // The new marker has no place yet, so the remembered index is applied again. If the row has
    // become too short for it, the marker is hidden.
    indicate(indicated_);
}

void PageViewIndicator::arrange() {
    // Leaving early also keeps size() - 1 below from wrapping around in unsigned arithmetic.
    if (nodes_.empty()) {
        if (current_) current_->setVisible(false);
        return;
    }
    float w = nodes_[0]->getContentSize().width * scale_;
    float step = w + space_;
    // Measured from first centre to last centre. Three nodes 12 wide with a space of 23 give a
    // step of 35 and a total of 70, so they sit at -35, 0 and 35.
    float total = step * static_cast<float>(nodes_.size() - 1);
    for (size_t i = 0; i < nodes_.size(); ++i) {
        nodes_[i]->setScale(scale_);
        nodes_[i]->setPosition(Vec2(-total / 2 + step * static_cast<float>(i), 0));
    }
    if (current_) current_->setScale(scale_);
}

void PageViewIndicator::indicate(ssize_t index) {
    // Stored before any check, so an index set while there is no marker takes effect at the next
    // rebuild.
    indicated_ = index;
    if (!current_) return;
    if (index < 0 || index >= static_cast<ssize_t>(nodes_.size())) {
        current_->setVisible(false);
        return;
    }
    current_->setVisible(true);
    current_->setPosition(nodes_[static_cast<size_t>(index)]->getPosition());
}

void PageViewIndicator::setSpaceBetweenIndexNodes(float space) {
    space_ = space;
    arrange();
    // arrange moves the index nodes but not the marker, which has to follow its node here.
    indicate(indicated_);
}

void PageViewIndicator::setIndexNodesScale(float scale) {
    scale_ = scale;
    arrange();
    indicate(indicated_);
}

void PageViewIndicator::setIndexNodesTexture(const std::string& name, TextureResType type) {
    texture_ = name;
    texType_ = type;
    rebuild();
}

void PageViewIndicator::setIndexNodesColor(const Color3B& color) {
    nodeColor_ = color;
    for (Node* n : nodes_) n->setColor(color);
}

void PageViewIndicator::setSelectedIndexColor(const Color3B& color) {
    selectedColor_ = color;
    if (current_) current_->setColor(color);
}

void PageViewIndicator::setIndexNodesOpacity(uint8_t opacity) {
    nodeOpacity_ = opacity;
    for (Node* n : nodes_) n->setOpacity(opacity);
}

}  // namespace eng::ui
