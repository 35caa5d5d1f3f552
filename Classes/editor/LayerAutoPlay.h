// The editor's check of a puzzle level: a full-screen popup that loads the
// level as the level store holds it and plays it by itself on an ordinary
// play table, one piece every 0.8 s at the piece's hint offset, then says
// whether the hints solve the level. A level passes when its pieces, taken
// in list order, each fit at their hint after the placements and clears
// before them, and the board holds no tile after the last one.
#pragma once

#include <string>

#include "board/TableCom.h"
#include "engine/render/label.h"
#include "ui/BasePopup.h"
#include "ui/ButtonOpacity.h"

class LayerAutoPlay : public BasePopup {
public:
    static constexpr const char* kScheduleKey = "schedule_auto_play";
    static constexpr float kTickSeconds = 0.8f;
    static constexpr float kMoveSeconds = 0.2f;
    static constexpr const char* kSuccess = "SUCCESS EDIT";
    static constexpr const char* kCannotPlace = "WRONG EDIT, CANT PLACE BLOCK";
    static constexpr const char* kCannotComplete = "WRONG EDIT, CANT COMPLETE LEVEL WITH HINT";
    static constexpr const char* kNoLevel = "NO SUCH LEVEL";
    static constexpr int kBlinkTag = 31;

    static eng::RefPtr<LayerAutoPlay> create();
    ~LayerAutoPlay() override;
    const char* getTypeName() const override { return "LayerAutoPlay"; }
    using BasePopup::show;
    // Hidden, on a black backdrop, with the play table and the three buttons.
    bool init() override;

    // The level's board and pieces on the table, at rest; the run, its count
    // and its message are left as they are.
    void loadLevel(int package, int level);
    void loadBoard();
    void loadBlocks();
    // "AUTO PLAY": a new run; the first piece moves 0.8 s after the press.
    void autoPlay();
    // "RESET": the run stops, the message hides, the level is reloaded.
    void resetCurrentPlay();
    // Moves the piece by its hint offset in 0.2 s, then places it there.
    void moveAndPlaceBlockToBoardWithHint(BlockCom* piece);
    // The result message, blinking; a new one replaces the blink of the last.
    void showWarningLabel(const std::string& text, const eng::Color3B& color);
    // "BACK": the run stops and the popup hides.
    void onBackClicked(eng::Ref* sender);

    virtual int getCurrentEditPackageId() const { return currentEditPackageId; }
    virtual void setCurrentEditPackageId(int id) { currentEditPackageId = id; }
    virtual int getCurrentEditLevelId() const { return currentEditLevelId; }
    virtual void setCurrentEditLevelId(int id) { currentEditLevelId = id; }

    TableCom* getTableCom() const { return tableCom; }
    eng::Label* getWarningLabel() const { return warningLabel; }
    int getPlacedBlockCount() const { return placedBlockCount; }
    bool isRunning() const;

private:
    void tick(float dt);

    TableCom* tableCom = nullptr;        // component of this popup
    eng::Label* warningLabel = nullptr;  // child, made with the first message
    int placedBlockCount = 0;
    std::string scheduleKey = kScheduleKey;
    int currentEditPackageId = 0;
    int currentEditLevelId = 0;
};
