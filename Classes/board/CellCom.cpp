#include "board/CellCom.h"

#include <cstdio>

#include "services/Util.h"

std::string tileFrameName(int index) {
    char buf[32];
    snprintf(buf, sizeof buf, "tile_%d.png", index);
    return buf;
}

eng::RefPtr<CellCom> CellCom::create(CellColorType color) {
    auto c = eng::makeRef<CellCom>();
    if (c) c->cellColorType = color;
    return c;
}

CellCom::CellCom() {
    setName(COMPONENT_NAME);
}

void CellCom::onEnter() {
    changeSprWithCurrentCellColorType();
}

void CellCom::reloadSprCell(CellColorType color) {
    eng::Node* owner = getOwner();
    // The sprite may have been taken away with a removed child list.
    if (tileSprite && tileSprite->getParent() != owner) {
        tileSprite = nullptr;
        shownColor = 0;
    }
    if (!tileSprite && owner) {
        auto sprite = Util::createSprite(tileFrameName(0), eng::Vec2::ZERO);
        // A missing picture leaves the tile without a sprite.
        if (sprite) {
            owner->addChild(sprite);
            tileSprite = sprite;
            shownColor = 1;
        }
    }
    isWrongSpr = color != cellColorType;
    if (!tileSprite) return;
    if (color == 0) {
        tileSprite->setVisible(false);
        return;
    }
    tileSprite->setVisible(true);
    // A tile moving onto the board shows its colour again on entering the
    // scene; the picture lookup is skipped when it already shows it.
    if (color == shownColor) return;
    if (Util::changeTexture(tileSprite, tileFrameName(color - 1))) shownColor = color;
}
