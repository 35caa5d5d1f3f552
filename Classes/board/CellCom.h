// One tile: a sprite in one of the tile colours on its own small node. The
// same tile node first sits in a piece's view and then moves onto the board.
#pragma once

#include "board/BoardTypes.h"
#include "engine/core/component.h"
#include "services/EngineSeams.h"

class CellCom : public eng::Component {
public:
    static constexpr const char* COMPONENT_NAME = "CellCom";

    static eng::RefPtr<CellCom> create(CellColorType color);
    CellCom();

    virtual CellColorType getCellColorType() const { return cellColorType; }
    virtual void setCellColorType(CellColorType c) { cellColorType = c; }
    virtual bool getIsWrongSpr() const { return isWrongSpr; }
    virtual void setIsWrongSpr(bool w) { isWrongSpr = w; }

    // Shows the colour (0 hides the sprite); isWrongSpr tells whether it is
    // another colour than the tile's own.
    void reloadSprCell(CellColorType color);
    void changeSprWithCustomCellColorType(CellColorType color) { reloadSprCell(color); }
    void changeSprWithCurrentCellColorType() { reloadSprCell(cellColorType); }

    void onEnter() override;
    eng::Sprite* getTileSprite() const { return tileSprite; }

private:
    eng::Sprite* tileSprite = nullptr;  // child of the owner node
    CellColorType cellColorType = 0;
    bool isWrongSpr = false;
    CellColorType shownColor = 0;  // the colour the sprite's picture shows
};

// "tile_%d.png" with the given index.
std::string tileFrameName(int index);
