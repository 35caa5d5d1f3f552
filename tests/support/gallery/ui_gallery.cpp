// The widget gallery scene.
#include "support/gallery/ui_gallery.h"

#include <string>

#include "engine/core/director.h"
#include "engine/render/label.h"
#include "engine/render/layer_color.h"
#include "support/gallery/gallery_art.h"
#include "engine/ui/ui.h"

namespace gallery {

using namespace eng;
using namespace eng::ui;

namespace {

// Text hangs from the left middle: the anchor (0, 0.5) puts the left edge on pos.x, so captions of
// any length line up on the same x. Z order 1 keeps the text above siblings added at the default
// order. pos is in the parent's own space, which is how the panel at the end can use small
// coordinates.
RefPtr<Label> caption(Node* parent, const std::string& text, Vec2 pos, float size = 26) {
    auto l = Label::createWithTTF(text, "fonts/headline.ttf", size, Size::ZERO, TextHAlignment::LEFT,
                                  TextVAlignment::CENTER);
    l->setAnchorPoint(Vec2(0, 0.5f));
    l->setPosition(pos);
    l->setTextColor(Color4B(230, 232, 255, 255));
    parent->addChild(l, 1);
    return l;
}

// The picture is just the normal look: the pressed picture is the green one whatever colour is
// passed, so the blue and red buttons share it. Pictures are looked up as sprite frames (PLIST),
// which have to be registered before this runs. The name lets outside code find the widget in the
// scene.
RefPtr<Button> button(Node* parent, const char* picture, const std::string& title, Vec2 pos,
                      const char* name) {
    auto b = Button::create(picture, gallery::kButtonGreenPressed, "", TextureResType::PLIST);
    b->setTitleText(title);
    b->setTitleFontName("fonts/headline.ttf");
    b->setTitleFontSize(30);
    b->setPosition(pos);
    b->setScale(0.7f);
    b->setName(name);
    parent->addChild(b);
    return b;
}

}  // namespace

// Sections are placed downwards from the window height H, while the last panel is placed upwards
// from the bottom. The page view starts at H - 1000 and the panel ends at 120, so a window lower
// than 1120 points makes them overlap.
RefPtr<Scene> createGalleryScene() {
    auto scene = Scene::create();
    if (!scene) return nullptr;
    // Has to come before the first widget, since the widgets below ask for these pictures by frame
    // name.
    gallery::registerGalleryArt();
    Size win = Director::getInstance()->getWinSize();
    float W = win.width, H = win.height;
    auto bg = LayerColor::create(Color4B(28, 26, 70, 255));
    // The low z order keeps the backdrop behind the widgets, whatever order they are added in.
    scene->addChild(bg, -10);

    caption(scene, "Widget gallery", Vec2(30, H - 50), 40);

    // ---- buttons: normal, pressed, disabled ----
    caption(scene, "Buttons", Vec2(30, H - 110));
    button(scene, gallery::kButtonGreen, "PLAY", Vec2(110, H - 170), "button");
    auto pressed = button(scene, gallery::kButtonBlue, "PRESSED", Vec2(W / 2, H - 170), "button_pressed");
    pressed->setZoomScale(0.05f);
    // Holds the pressed look without a touch, so a still picture can show it.
    pressed->setHighlighted(true);
    auto disabled = button(scene, gallery::kButtonRed, "OFF", Vec2(W - 110, H - 170), "button_disabled");
    disabled->setEnabled(false);

    // ---- check boxes and text fields ----
    caption(scene, "Check boxes and text fields", Vec2(30, H - 240));
    auto off = CheckBox::create(gallery::kCheckBackground, gallery::kCheckTick, TextureResType::PLIST);
    off->setPosition(Vec2(60, H - 300));
    off->setName("checkbox");
    scene->addChild(off);
    auto on = CheckBox::create(gallery::kCheckBackground, gallery::kCheckTick, TextureResType::PLIST);
    on->setPosition(Vec2(140, H - 300));
    on->setSelected(true);
    on->setName("checkbox_on");
    scene->addChild(on);
    // Left without text, so this field shows its placeholder, while the second one has text and no
    // placeholder.
    auto field = TextField::create("package", "", 24);
    field->setBackgroundImage(gallery::kFieldPlate, TextureResType::PLIST);
    field->setContentSize(Size(180, 50));
    field->setPlaceHolderColor(Color4B(140, 140, 160, 255));
    field->setTextColor(Color4B(20, 20, 40, 255));
    field->setPosition(Vec2(300, H - 300));
    field->setName("textfield");
    scene->addChild(field);
    auto filled = TextField::create("", "", 24);
    filled->setBackgroundImage(gallery::kFieldPlate, TextureResType::PLIST);
    filled->setContentSize(Size(140, 50));
    filled->setTextColor(Color4B(20, 20, 40, 255));
    filled->setString("12");
    filled->setPosition(Vec2(520, H - 300));
    filled->setName("textfield_filled");
    scene->addChild(filled);

    // ---- scroll view and list view side by side ----
    caption(scene, "Scroll view", Vec2(30, H - 370));
    caption(scene, "List view", Vec2(W / 2 + 10, H - 370));
    auto sv = ScrollView::create();
    sv->setContentSize(Size(W / 2 - 40, 300));
    sv->setPosition(Vec2(20, H - 700));
    sv->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    sv->setBackGroundColor(Color3B(12, 12, 40));
    sv->setBounceEnabled(true);
    // 560 points of content in a 300-point view leave 260 to scroll. The height is the row count
    // times the 70-point pitch, so it has to change together with the loop below.
    sv->setInnerContainerSize(Size(W / 2 - 40, 8 * 70));
    sv->setName("scrollview");
    for (int i = 0; i < 8; ++i) {
        const char* pics[] = {gallery::kButtonGreen, gallery::kButtonBlue, gallery::kButtonRed};
        // Three pictures in turn: row 3 is green again and row 7 is blue.
        auto row = Button::create(pics[i % 3], "", "", TextureResType::PLIST);
        row->setTitleText("Row " + std::to_string(i));
        row->setTitleFontSize(30);
        row->setScale(0.8f);
        // Positions count up from the container's bottom, so row 0 gets the highest y: 560 - 40 =
        // 520, then 70 less for each row, down to 30 for row 7.
        row->setPosition(Vec2((W / 2 - 40) / 2, 8 * 70 - 40 - 70 * i));
        // The last argument is the tag, so a row can be fetched by its index.
        sv->addChild(row, 0, i);
    }
    // Part way down, so the clipping at both edges shows.
    sv->jumpToPercentVertical(35);
    scene->addChild(sv);

    // The list places its own items, so the rows get no position. Seven rows of 56 with six
    // margins of 8 make 440 points, more than the 300-point view, so the list can scroll.
    auto list = ListView::create();
    list->setContentSize(Size(W / 2 - 40, 300));
    list->setPosition(Vec2(W / 2 + 20, H - 700));
    list->setItemsMargin(8);
    list->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    list->setBackGroundColor(Color3B(12, 12, 40));
    list->setName("listview");
    for (int i = 0; i < 7; ++i) {
        auto row = Layout::create();
        row->setContentSize(Size(W / 2 - 60, 56));
        row->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
        // The orange is painted by hand and does not follow the selection; index 1 has to match
        // the one passed to setCurSelectedIndex below.
        row->setBackGroundColor(i == 1 ? Color3B(240, 160, 40) : Color3B(70, 80, 150));
        row->setTouchEnabled(true);
        auto l = Label::createWithTTF("Language " + std::to_string(i), "fonts/headline.ttf", 26);
        l->setAnchorPoint(Vec2(0, 0.5f));
        // 28 is half the row height, which centres the text vertically.
        l->setPosition(Vec2(16, 28));
        row->addChild(l);
        list->pushBackCustomItem(row);
    }
    list->setCurSelectedIndex(1);
    scene->addChild(list);

    // ---- page view with its indicator ----
    caption(scene, "Page view", Vec2(30, H - 740));
    auto pv = PageView::create();
    pv->setContentSize(Size(W - 40, 240));
    pv->setPosition(Vec2(20, H - 1000));
    pv->setName("pageview");
    const Color3B pageColours[] = {Color3B(0, 114, 178), Color3B(0, 158, 115), Color3B(204, 121, 167)};
    for (int i = 0; i < 3; ++i) {
        auto page = Layout::create();
        // Same size as the view, so one page fills it.
        page->setContentSize(Size(W - 40, 240));
        page->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
        page->setBackGroundColor(pageColours[i]);
        auto l = Label::createWithTTF("Page " + std::to_string(i + 1), "fonts/headline.ttf", 48);
        // Above the page's middle (120), which leaves the lower part free for the indicator dots
        // at y 30.
        l->setPosition(Vec2((W - 40) / 2, 140));
        page->addChild(l);
        pv->addPage(page);
    }
    pv->setIndicatorEnabled(true);
    pv->setIndicatorPosition(Vec2((W - 40) / 2, 30));
    pv->setIndicatorIndexNodesTexture(gallery::kPageDot, TextureResType::PLIST);
    pv->setIndicatorSpaceBetweenIndexNodes(8);
    pv->setIndicatorIndexNodesScale(0.7f);
    pv->setIndicatorIndexNodesColor(Color3B::WHITE);
    pv->setIndicatorSelectedIndexColor(Color3B::WHITE);
    // Pages have to be added first, because a jump to an index out of range is ignored. The middle
    // page has a neighbour on both sides.
    pv->jumpToPage(1);
    scene->addChild(pv);

    // ---- layout with a translucent background and an image view ----
    auto panel = Layout::create();
    panel->setContentSize(Size(W - 40, 100));
    panel->setPosition(Vec2(20, 20));
    panel->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    panel->setBackGroundColor(Color3B(255, 255, 255));
    // 60 of 255, about a quarter opaque, so the dark backdrop shows through the white.
    panel->setBackGroundColorOpacity(60);
    panel->setName("layout");
    auto image = ImageView::create(gallery::kCheckTick, TextureResType::PLIST);
    image->setPosition(Vec2(50, 50));
    image->setName("image");
    panel->addChild(image);
    caption(panel, "Layout with colour and an image view", Vec2(100, 50), 24);
    scene->addChild(panel);
    return scene;
}

}  // namespace gallery
