// CheckBox: a two-state box drawn as a background picture with a tick
// picture over it while selected. A tap runs the widget's touch and click
// callbacks first, then flips the state and reports it (selected or
// unselected), so a click callback still sees the state before the click.
#pragma once

#include <string>

#include "engine/render/sprite.h"
#include "engine/ui/widget.h"

namespace eng::ui {

class CheckBox : public Widget {
public:
    enum class EventType { SELECTED, UNSELECTED };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    static RefPtr<CheckBox> create();
    static RefPtr<CheckBox> create(const std::string& backGround, const std::string& cross,
                                   TextureResType type = TextureResType::LOCAL);
    static RefPtr<CheckBox> create(const std::string& backGround, const std::string& backGroundSelected,
                                   const std::string& cross, const std::string& backGroundDisabled,
                                   const std::string& frontCrossDisabled,
                                   TextureResType type = TextureResType::LOCAL);
    CheckBox();
    bool init() override;
    virtual bool init(const std::string& backGround, const std::string& backGroundSelected,
                      const std::string& cross, const std::string& backGroundDisabled,
                      const std::string& frontCrossDisabled, TextureResType type);
    const char* getTypeName() const override { return "CheckBox"; }

    void loadTextureBackGround(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureBackGroundSelected(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureFrontCross(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureBackGroundDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureFrontCrossDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);

    // Changes the state without reporting it.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void addEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }

    Sprite* getRendererBackground() const { return bg_.get(); }
    Sprite* getRendererFrontCross() const { return cross_.get(); }

protected:
    void releaseUpEvent() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void load(RefPtr<Sprite>& slot, const std::string& name, TextureResType type, int z);
    void updateLayout();
    void showCross();

    RefPtr<Sprite> bg_, bgSelected_, cross_, bgDisabled_, crossDisabled_;
    bool selected_ = false;
    EventCallback eventCallback_;
};

}  // namespace eng::ui
