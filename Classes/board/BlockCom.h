// One tray piece: its grid (non-zero cells are tiles, placed from row 0,
// column 0 of table space), the tile view, the translucent drop preview and
// the puzzle hint tiles. Also makes the nine generated piece shapes.
#pragma once

#include <map>

#include "board/CellCom.h"
#include "board/GridCom.h"
#include "engine/core/node.h"

class BlockCom : public GridCom {
public:
    static constexpr const char* COMPONENT_NAME = "BlockCom";

    // A new 19 x 10 grid holding the shape in the colour at (row0, col0),
    // turned clockwise; negative turns draw 0 to 3 from the shared random
    // engine. Null for a shape outside 2 to 10.
    static TableMatrix* createTableMatrixForBlock(int shape, CellColorType color, int row0, int col0,
                                                  int turns);
    static eng::RefPtr<BlockCom> create(TableMatrix* matrix);

    BlockCom();
    ~BlockCom() override;
    // Cells that name no tile colour (a damaged tray slot or level file)
    // are dropped from the piece, as the board takes them for empty cells.
    bool init(TableMatrix* matrix) override;

    virtual eng::Vec2 getStartPosOwner() const { return startPosOwner; }
    virtual void setStartPosOwner(const eng::Vec2& p) { startPosOwner = p; }
    virtual bool getIsReadyToRelease() const { return isReadyToRelease; }
    virtual void setIsReadyToRelease(bool r) { isReadyToRelease = r; }
    virtual int getBlockScore() const { return blockScore; }
    virtual void setBlockScore(int s) { blockScore = s; }
    virtual int getId() const { return id; }
    virtual void setId(int i) { id = i; }
    virtual int getNumberAvailableCell() const { return numberAvailableCell; }
    virtual void setNumberAvailableCell(int n) { numberAvailableCell = n; }
    virtual eng::Vec2 getHintAddtion() const { return hintAddtion; }
    virtual void setHintAddtion(const eng::Vec2& p) { hintAddtion = p; }
    virtual bool getIsOnlyAvailableInHintAddition() const { return isOnlyAvailableInHintAddition; }
    virtual void setIsOnlyAvailableInHintAddition(bool b) { isOnlyAvailableInHintAddition = b; }

    // Rebuilds tiles, cell map, preview copies and the two counts. The piece
    // node must already be a child of the table's node.
    void reloadBlocksUIAndCalculateBlockScore();
    // Takes the grid (frees the old one), drops cells that name no colour,
    // recomputes the box, rebuilds.
    void changeMatrix(TableMatrix* matrix);
    void addOrRemoveCell(int row, int col, CellColorType value);
    // The piece's colour: the value at the left point of the box.
    CellColorType getRepresentCellType() const;
    // Opacity 100 when dimmed, else 255.
    void blurRenderer(bool blur);
    // Stops the node's actions and moves it to its tray place in 0.15 s.
    void moveBackBlock(int actionTag);
    void showShadowRenderAtPos(int row, int col);
    void hideShadow();
    void removeShadow();
    void removeRenderer();
    void createHint(eng::Node* parent);
    void showHint(bool keep);
    void hideHint();

    eng::Node* getRenderer() const { return renderer; }
    eng::Node* getShadowRender() const { return shadowRender; }
    eng::Node* getHintNode() const { return hintNode; }
    using CellMap = std::map<eng::Vec2, CellCom*, PointLess>;
    CellMap& getCells() { return cells; }
    // Middle of the bounding box (row, column), fractions kept.
    float middleRow() const { return botCoordinate.y + (topCoordinate.y - botCoordinate.y) / 2; }
    float middleCol() const { return leftCoordinate.x + (rightCoordinate.x - leftCoordinate.x) / 2; }

private:
    eng::RefPtr<eng::Node> renderer;
    eng::RefPtr<eng::Node> shadowRender;
    eng::RefPtr<eng::Node> hintNode;
    CellMap cells;
    eng::Vec2 startPosOwner;
    bool isReadyToRelease = false;
    int blockScore = 0;
    int id = 0;
    int numberAvailableCell = 0;
    eng::Vec2 hintAddtion;
    bool isOnlyAvailableInHintAddition = false;
};
