// A small playable scene of the board alone: the classic board and a tray of
// three random pieces, a running score, new trays when the tray is used up and
// a restart after out of moves. Stands in for the gameplay scene on the
// desktop until that exists. Draws its own tile pictures when the sprite
// sheets are not loaded.
#pragma once

#include "board/TableCom.h"
#include "engine/core/scene.h"
#include "engine/render/label.h"

class BoardDemoScene : public eng::Scene {
public:
    static eng::RefPtr<BoardDemoScene> create();
    bool init() override;
    const char* getTypeName() const override { return "BoardDemoScene"; }

    TableCom* getTable() const { return table; }
    int getScore() const { return score; }
    bool isGameOver() const { return gameOver; }
    // Starts a new game: default board, new tray, score 0.
    void restart();

    // Registers generated tile, plate, strip and corner pictures as sprite
    // frames, for each name not already in the sprite-frame cache.
    static void ensureBoardFrames();

private:
    void refillTray(bool slideIn);
    void showScore();
    void onOutOfMoves();

    eng::RefPtr<TableCom> table;
    eng::RefPtr<eng::Label> scoreLabel;
    eng::RefPtr<eng::Label> messageLabel;
    int score = 0;
    bool gameOver = false;
};
