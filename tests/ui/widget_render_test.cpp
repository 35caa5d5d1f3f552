// Widgets with their pictures, drawn off-screen: button looks, title and
// child list, check box, text field with typed text, layout background and
// clipping of list items checked on saved PNGs.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

#include "engine/engine.h"
#include "engine/ui/ui.h"
#include "support/gallery/gallery_art.h"
#include "support/gallery/ui_gallery.h"
#include "support/scratch_files.h"
#include "ui_fixture.h"

using namespace eng;
using namespace eng::ui;
namespace art = gallery;
using uitest::Recorder;

namespace {

// The folder sits beside the binary directory and is made on demand. create_directories accepts
// one that already exists, so the function can be called before every save. The result ends in a
// slash because callers append a bare file name to it.
std::string outDir() {
    std::string dir = std::string(TARVOLIN_BIN_DIR) + "/../ui_png/";
    std::filesystem::create_directories(dir);
    return dir;
}

using test_support::solidPNG;

// Compares red, green and blue one by one and leaves alpha out. The channels widen to int before
// the subtraction, so a difference can go negative and abs works on it: with the default tolerance
// 249 matches 255, but 248 does not.
bool near(const Color4B& a, const Color4B& b, int tol = 6) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

std::string str(const Color4B& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Adds a 640 x 1136 off-screen renderer to the plain widget fixture, so a test can change a
// widget, call draw() and read pixels back with at(). The director gets a raw pointer to the
// renderer while this class owns it, which dictates the order in TearDown.
class WidgetRenderTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        renderer = OffscreenRenderer::create(640, 1136);
        // A fatal failure here makes the test framework skip the test body but still run TearDown,
        // so the tear-down must also work with a null renderer.
        ASSERT_TRUE(renderer);
        Director::getInstance()->setRenderer(renderer.get());
        art::registerGalleryArt();
        // solidPNG hands back the name under which the picture is loaded. The 100 x 60 size
        // matters: tests expect a button made from one of these to take exactly that size.
        red = solidPNG("red.png", 100, 60, Color4B(255, 0, 0, 255));
        green = solidPNG("green.png", 100, 60, Color4B(0, 255, 0, 255));
        blue = solidPNG("blue.png", 100, 60, Color4B(0, 0, 255, 255));
    }
    void TearDown() override {
        // The hook's state is static and would outlive the test, so a field left in focus here
        // could otherwise affect the next one.
        TextInputHook::reset();
        UiTest::TearDown();
        // The director has to let go of the raw pointer before renderer.reset() destroys the
        // object. The texture and frame caches are emptied in between, while the renderer still
        // exists.
        Director::getInstance()->setRenderer(nullptr);
        TextureCache::getInstance()->removeAllTextures();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        renderer.reset();
    }
    void draw() { Director::getInstance()->drawScene(true); }
    // Reads what the last draw() produced. After changing a widget, draw again first, or the
    // colour is that of the old picture.
    Color4B at(float x, float y) const { return renderer->getPixelAtWorld(Vec2(x, y)); }
    // The assertion returns from this helper alone. A failed save marks the test as failed, but
    // the test body carries on after the call.
    void save(const std::string& name) { ASSERT_TRUE(renderer->saveToPNG(outDir() + name)); }

    std::unique_ptr<OffscreenRenderer> renderer;
    std::string red, green, blue;
};

// Searches depth first and tests the node itself before its children, so the first match in child
// order wins. It walks getChildren(), which leaves out the protected children such as a button's
// pictures and title. Returns null when nothing matches.
Node* findByName(Node* n, const std::string& name) {
    if (n->getName() == name) return n;
    for (Node* c : n->getChildren())
        if (Node* f = findByName(c, name)) return f;
    return nullptr;
}

const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kBlack(0, 0, 0, 255);

}  // namespace

// ---- button ----

TEST_F(WidgetRenderTest, ButtonShowsItsPressedAndDisabledPictures) {
    auto b = Button::create(red, green, blue);
    ASSERT_TRUE(b);
    b->setPosition(Vec2(200, 200));
    // With zoom 0 the pressed picture keeps its normal scale, so the colour is the one thing that
    // changes between the draws.
    b->setZoomScale(0);
    scene->addChild(b);
    EXPECT_EQ(b->getContentSize(), Size(100, 60));
    draw();
    EXPECT_TRUE(near(at(200, 200), kRed)) << str(at(200, 200));
    // No frame is stepped between the touch and the draw: the pressed look must be in place as
    // soon as the touch begins.
    down(200, 200);
    draw();
    EXPECT_TRUE(near(at(200, 200), kGreen)) << str(at(200, 200));
    up(200, 200);
    b->setEnabled(false);
    draw();
    EXPECT_TRUE(near(at(200, 200), kBlue)) << str(at(200, 200));
    // Without a disabled picture the normal one is drawn in grey.
    b->loadTextureDisabled("");
    draw();
    Color4B g = at(200, 200);
    // Equal channels prove the red picture lost its hue, and the test for more than zero tells
    // grey from the black background, whose channels are equal too.
    EXPECT_TRUE(g.r == g.g && g.g == g.b && g.r > 0) << str(g);
}

TEST_F(WidgetRenderTest, ButtonClicksOnlyWhenTheTouchEndsOnIt) {
    auto b = Button::create(art::kButtonGreen, "", "", TextureResType::PLIST);
    b->setPosition(Vec2(320, 300));  // 240 x 80: x 200 to 440, y 260 to 340
    scene->addChild(b);
    Recorder rec;
    rec.attach(b);
    tap(320, 300);
    EXPECT_EQ(rec.clicks(), 1);
    down(320, 300);
    // x 500 lies 60 beyond the button's right edge at 440, so the touch that began on the button
    // has to finish as a cancel and add no click.
    move(500, 300);
    up(500, 300);
    EXPECT_EQ(rec.clicks(), 1);
    EXPECT_EQ(rec.log.back(), 'C');
    b->setEnabled(false);
    tap(320, 300);
    EXPECT_EQ(rec.clicks(), 1);
    b->setEnabled(true);
    // The holder stays at its default position, so the button keeps its world position under the
    // new parent and the same tap point still applies. Hiding the holder then checks that an
    // ancestor blocks the touch although the button itself is visible and enabled.
    auto holder = Layout::create();
    scene->addChild(holder);
    RefPtr<Button> keep = b;
    b->removeFromParent();
    holder->addChild(b);
    holder->setVisible(false);
    tap(320, 300);
    EXPECT_EQ(rec.clicks(), 1);
    holder->setVisible(true);
    tap(320, 300);
    EXPECT_EQ(rec.clicks(), 2);
}

TEST_F(WidgetRenderTest, ButtonChildListHoldsOnlyWhatTheGameAdded) {
    auto b = Button::create(art::kButtonGreen, art::kButtonGreenPressed, "", TextureResType::PLIST);
    b->setTitleText("PLAY");
    EXPECT_EQ(b->getChildrenCount(), 0u);
    // The disabled picture's name is empty, so no renderer is made for it and the list has no
    // fourth entry.
    EXPECT_EQ(b->getProtectedChildren().size(), 3u);  // normal, pressed, title
    auto icon = Sprite::createWithSpriteFrameName(art::kCheckTick);
    b->addChild(icon);
    ASSERT_EQ(b->getChildrenCount(), 1u);
    // Code that indexes the children must find its own icon at 0, whatever pictures and title the
    // button holds internally.
    EXPECT_EQ(b->getChildren()[0], icon.get());
}

TEST_F(WidgetRenderTest, ButtonTitleAndFieldLabelSitInTheWidgetsSpace) {
    auto panel = Node::create();
    panel->setPosition(Vec2(100, 200));
    // The scale of 2 and the offset make mistakes visible: a title placed in the wrong space, or
    // scaled twice, would miss the expected world point.
    panel->setScale(2);
    scene->addChild(panel);
    auto b = Button::create(art::kButtonGreen, "", "", TextureResType::PLIST);  // 240 x 80
    b->setPosition(Vec2(60, 40));
    b->setTitleText("PLAY");
    panel->addChild(b);
    Label* title = b->getTitleRenderer();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getParent(), b.get());
    EXPECT_EQ(title->getScene(), scene.get());
    // The title's anchor sits on the button's centre, in the world too:
    // the panel's corner plus twice the button's position.
    EXPECT_EQ(title->convertToWorldSpaceAR(Vec2::ZERO), Vec2(220, 280));
    // Back in the button's own space the panel's scale cancels out. The button's corner is at
    // world (-20, 200), so the title is at ((220 + 20) / 2, (280 - 200) / 2) = (120, 40), half of
    // 240 x 80.
    EXPECT_EQ(b->convertToNodeSpace(title->convertToWorldSpaceAR(Vec2::ZERO)), Vec2(120, 40));

    auto field = TextField::create("name", "", 24);
    field->setContentSize(Size(300, 50));
    // Anchored at its corner, the field starts exactly at its position, which keeps the expected
    // coordinates below free of half widths.
    field->setAnchorPoint(Vec2(0, 0));
    field->setPosition(Vec2(10, 300));
    panel->addChild(field);
    // The label is one of the field's protected children and is picked out by its type. If there
    // were several labels, the last would be taken.
    Label* label = nullptr;
    for (Node* n : field->getProtectedChildren())
        if (auto* l = dynamic_cast<Label*>(n)) label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), field.get());
    EXPECT_EQ(label->getScene(), scene.get());
    // Left-aligned text, a padding in from the field's left edge, centred
    // vertically: (100 + 2 * (10 + padding), 200 + 2 * (300 + 25)).
    Vec2 start = label->convertToWorldSpaceAR(Vec2::ZERO);
    EXPECT_FLOAT_EQ(start.y, 850);
    // The padding itself is not fixed by the test. The two bounds accept any value above 0 and
    // below 20, since the panel doubles it: 120 + 2 * 20 = 160.
    EXPECT_GT(start.x, 120);
    EXPECT_LT(start.x, 160);
}

TEST_F(WidgetRenderTest, ButtonPicturesCanBeLoadedAfterCreation) {
    auto b = Button::create();
    EXPECT_EQ(b->getContentSize(), Size(0, 0));
    b->loadTextureNormal(art::kButtonBlue, TextureResType::PLIST);
    EXPECT_TRUE(b->isNormalImageLoaded());
    EXPECT_EQ(b->getContentSize(), Size(240, 80));
    // A missing picture is reported through the loaded flag and must not stop the button from
    // taking another picture afterwards.
    b->loadTextureNormal("no_such_picture.png");
    EXPECT_FALSE(b->isNormalImageLoaded());
    b->loadTextures(red, "", "", TextureResType::LOCAL);
    // The size follows the new normal picture, from 240 x 80 to 100 x 60, and does not stick at
    // the first one loaded.
    EXPECT_EQ(b->getContentSize(), Size(100, 60));
    EXPECT_EQ(b->getNormalFile(), red);
}

TEST_F(WidgetRenderTest, ButtonGrowsByItsZoomWhilePressed) {
    auto b = Button::create(art::kButtonGreen, "", "", TextureResType::PLIST);
    b->setPosition(Vec2(320, 300));
    b->setTitleText("GO");
    scene->addChild(b);
    b->setZoomScale(0.025f);
    down(320, 300);
    // The pressed scale is 1 plus the zoom, set on the picture and the title alike. It is checked
    // without stepping a frame, so the change must be immediate and not an animation.
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getScale(), 1.025f);
    EXPECT_FLOAT_EQ(b->getTitleRenderer()->getScale(), 1.025f);
    up(320, 300);
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getScale(), 1.0f);
    b->setZoomScale(0);
    down(320, 300);
    EXPECT_FLOAT_EQ(b->getRendererNormal()->getScale(), 1.0f);
    up(320, 300);
}

TEST_F(WidgetRenderTest, ButtonTitleTakesTextFontSizeAndColour) {
    auto b = Button::create(art::kButtonGreen, "", "", TextureResType::PLIST);
    b->setPosition(Vec2(320, 300));
    scene->addChild(b);
    b->setTitleText("Package 3");
    b->setTitleFontSize(40);
    b->setTitleColor(Color3B(0, 0, 0));
    // The font name decides the kind of label: a .ttf file gives a TTF label and a plain name such
    // as Arial a system-font one. Switching in either direction must keep the text, and the size
    // set earlier must carry over to the TTF label.
    b->setTitleFontName("fonts/title.ttf");
    Label* title = b->getTitleRenderer();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Package 3");
    EXPECT_EQ(title->getLabelType(), Label::LabelType::TTF);
    EXPECT_FLOAT_EQ(title->getTTFConfig().fontSize, 40);
    b->setTitleFontName("Arial");
    EXPECT_EQ(b->getTitleRenderer()->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(b->getTitleRenderer()->getString(), "Package 3");
    EXPECT_EQ(b->getTitleText(), "Package 3");
    // The title is centred on the button and drawn in black.
    draw();
    bool dark = false;
    // Where the strokes fall depends on the font, so no single pixel can be named. The loop scans
    // up to 120 points across the button's middle and stops at the first dark one.
    for (float x = 260; x < 380 && !dark; x += 1) dark = at(x, 300).g < 60;
    EXPECT_TRUE(dark);
    // A button without pictures takes the size of its title.
    auto plain = Button::create();
    plain->setTitleText("Level 0");
    plain->setTitleFontSize(25);
    // Text metrics differ between fonts, so the size is checked against loose lower bounds instead
    // of exact values.
    EXPECT_GT(plain->getContentSize().width, 20);
    EXPECT_GT(plain->getContentSize().height, 10);
}

TEST_F(WidgetRenderTest, LookHooksRunAfterTheButtonsOwnLookInOrder) {
    // A game button that darkens itself while pressed, like an opacity button.
    struct DimButton : Button {
        std::string hooks;
        uint8_t restore = 255;
        void onPressStateChangedToNormal() override {
            Button::onPressStateChangedToNormal();
            hooks += "N";
            setOpacity(restore);
        }
        void onPressStateChangedToPressed() override {
            Button::onPressStateChangedToPressed();
            hooks += "P";
            // The opacity is saved before it is lowered. In the other order restore would hold 175
            // and the button would stay dim after the release.
            restore = getOpacity();
            setOpacity(static_cast<uint8_t>(getOpacity() - 80));
        }
        void onPressStateChangedToDisabled() override {
            Button::onPressStateChangedToDisabled();
            hooks += "D";
        }
    };
    // There is no create() for this local type, so the test takes over the reference that new
    // gives and calls init itself.
    auto b = RefPtr<DimButton>::adopt(new DimButton());
    ASSERT_TRUE(b->init(art::kButtonGreen, "", "", TextureResType::PLIST));
    b->setPosition(Vec2(320, 300));
    scene->addChild(b);
    // Drops any letters recorded while the button was being set up, so that the string checked at
    // the end starts with the press.
    b->hooks.clear();
    down(320, 300);
    EXPECT_EQ(b->getOpacity(), 175);
    // 255 - 80 = 175 must also reach the picture. This fails if the button's opacity does not
    // cascade to its protected renderers.
    EXPECT_EQ(b->getRendererNormal()->getDisplayedOpacity(), 175);
    up(320, 300);
    EXPECT_EQ(b->getOpacity(), 255);
    b->setEnabled(false);
    // One letter per look change: pressed, normal on release, then disabled. A hook that ran twice
    // for one change would show up as a doubled letter.
    EXPECT_EQ(b->hooks, "PND");
}

// ---- check box ----

TEST_F(WidgetRenderTest, CheckBoxClickSeesTheOldStateThenTheBoxFlips) {
    auto box = CheckBox::create(art::kCheckBackground, art::kCheckTick, TextureResType::PLIST);
    ASSERT_TRUE(box);
    box->setPosition(Vec2(100, 100));
    scene->addChild(box);
    std::vector<std::string> seen;
    box->addClickEventListener(
        [&](Ref* s) { seen.push_back(static_cast<CheckBox*>(s)->isSelected() ? "click:on" : "click:off"); });
    box->addEventListener([&](Ref*, CheckBox::EventType t) {
        seen.push_back(t == CheckBox::EventType::SELECTED ? "selected" : "unselected");
    });
    EXPECT_FALSE(box->getRendererFrontCross()->isVisible());
    tap(100, 100);
    EXPECT_TRUE(box->isSelected());
    EXPECT_TRUE(box->getRendererFrontCross()->isVisible());
    tap(100, 100);
    EXPECT_FALSE(box->isSelected());
    // The click listener runs before the flip and the state event after it. The first tap
    // therefore logs "click:off" and then "selected", so a click handler that needs the new state
    // has to invert isSelected().
    EXPECT_EQ(seen, (std::vector<std::string>{"click:off", "selected", "click:on", "unselected"}));
    box->setSelected(true);  // by program: no event
    EXPECT_EQ(seen.size(), 4u);
    // A swipe off the box changes nothing.
    down(100, 100);
    move(300, 300);
    up(300, 300);
    EXPECT_TRUE(box->isSelected());
}

// ---- text field ----

TEST_F(WidgetRenderTest, TextFieldReceivesTypedCharactersAndReportsTheEndOfEditing) {
    auto field = TextField::create("type here", "", 24);
    field->setContentSize(Size(300, 50));
    field->setPosition(Vec2(320, 600));
    field->setBackgroundImage(art::kFieldPlate, TextureResType::PLIST);
    field->setTextColor(Color4B(0, 0, 0, 255));
    scene->addChild(field);
    std::string events;
    field->addEventListener([&](Ref*, TextField::EventType t) {
        // Indexed by the numeric value of the event type, so the letters must stay in the enum's
        // order: attached, detached, inserted, deleted.
        static const char* names[] = {"A", "D", "I", "X"};
        events += names[static_cast<int>(t)];
    });
    // Typing before the field has focus goes nowhere.
    TextInputHook::deliverText("x");
    EXPECT_EQ(field->getString(), "");
    tap(320, 600);
    EXPECT_TRUE(field->isAttached());
    EXPECT_TRUE(TextInputHook::isActive());
    TextInputHook::deliverText("Lv");
    TextInputHook::deliverText("é1");
    EXPECT_EQ(field->getString(), "Lvé1");
    // The length counts characters, not bytes: "Lvé1" takes five bytes in UTF-8 because é needs
    // two. Deleting must likewise take both bytes of é at once.
    EXPECT_EQ(field->getStringLength(), 4);
    TextInputHook::deliverDelete();
    EXPECT_EQ(field->getString(), "Lvé");
    TextInputHook::deliverDelete();
    EXPECT_EQ(field->getString(), "Lv");
    draw();
    save("text_field.png");
    input()->keyPressed(KeyCode::KEY_ENTER);
    input()->keyReleased(KeyCode::KEY_ENTER);
    EXPECT_FALSE(field->isAttached());
    EXPECT_FALSE(TextInputHook::isActive());
    // An insert is reported per delivered text, not per character: "Lv" and "é1" give two I,
    // although four characters arrived. The two deletions give XX and Enter gives the D.
    EXPECT_EQ(events, "AIIXXD");
    TextInputHook::deliverText("zz");
    EXPECT_EQ(field->getString(), "Lv");
    // A tap elsewhere also ends editing.
    tap(320, 600);
    // y 100 is far below the field, which is centred on y 600 and 50 high.
    tap(320, 100);
    EXPECT_FALSE(field->isAttached());
    EXPECT_EQ(events, "AIIXXDAD");
    // So does the desktop's Return key.
    tap(320, 600);
    input()->keyPressed(KeyCode::KEY_RETURN);
    input()->keyReleased(KeyCode::KEY_RETURN);
    EXPECT_FALSE(field->isAttached());
    EXPECT_EQ(events, "AIIXXDADAD");
}

TEST_F(WidgetRenderTest, TextFieldKeepsToItsMaximumLengthAndInputMode) {
    auto field = TextField::create("", "", 20);
    field->setContentSize(Size(100, 40));
    field->setPosition(Vec2(200, 200));
    field->setMaxLength(3);
    field->setInputMode(TextField::InputMode::NUMERIC);
    scene->addChild(field);
    field->attachWithIME();
    TextInputHook::deliverText("-a1b23456");
    // The filter runs before the limit: '-', '1' and '2' are accepted, 'a' and 'b' are dropped
    // without using up room, and everything after the third accepted character is lost.
    EXPECT_EQ(field->getString(), "-12");
    field->setString("");
    TextInputHook::deliverText("9\n8");  // a line break ends editing
    // Characters ahead of the line break are kept and those behind it are dropped, so the 8 never
    // arrives.
    EXPECT_EQ(field->getString(), "9");
    EXPECT_FALSE(field->isAttached());
    field->setString("12345");
    // The limit also holds for text set by the program, which is cut to its first three
    // characters.
    EXPECT_EQ(field->getString(), "123");
    // Focus moves: a second field takes it, the first one ends editing.
    auto other = TextField::create("", "", 20);
    scene->addChild(other);
    field->attachWithIME();
    other->attachWithIME();
    EXPECT_FALSE(field->isAttached());
    EXPECT_EQ(TextField::getFocusedField(), other.get());
    other->removeFromParent();
    // Removing the focused field has to clear the shared focus pointer, or the next typed text
    // would go to a field that has left the scene.
    EXPECT_EQ(TextField::getFocusedField(), nullptr);
    TextInputHook::deliverText("1");  // no field: nothing happens
}

// ---- layout and clipping ----

TEST_F(WidgetRenderTest, LayoutDrawsItsBackgroundColourWithItsOpacity) {
    auto layout = Layout::create();
    layout->setContentSize(Size(200, 200));
    layout->setPosition(Vec2(100, 100));
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    layout->setBackGroundColor(Color3B(255, 255, 255));
    layout->setBackGroundColorOpacity(255);
    scene->addChild(layout);
    draw();
    EXPECT_TRUE(near(at(200, 200), Color4B(255, 255, 255, 255))) << str(at(200, 200));
    // The layout is placed by its lower left corner and covers 100 to 300 both ways, so (50, 50)
    // must still show the cleared background.
    EXPECT_TRUE(near(at(50, 50), kBlack));
    layout->setOpacity(128);
    draw();
    Color4B half = at(200, 200);
    // The layout's opacity multiplies the background's own: 255 * 255/255 * 128/255 = 128 over
    // black.
    EXPECT_NEAR(half.r, 128, 4) << str(half);
}

TEST_F(WidgetRenderTest, ListViewClipsItemsOutsideItsRectangle) {
    auto list = ListView::create();
    list->setContentSize(Size(300, 250));
    list->setPosition(Vec2(170, 400));  // x 170 to 470, y 400 to 650
    list->setItemsMargin(10);
    list->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    list->setBackGroundColor(Color3B(60, 60, 60));
    scene->addChild(list);
    for (int i = 0; i < 6; ++i) {
        // Items wider than the list: their ends must be cut at its sides.
        auto row = Button::create(i % 2 ? green : red);
        ASSERT_TRUE(row->getRendererNormal());
        row->setContentSize(Size(500, 80));
        // The 100 x 60 picture is scaled by hand to fill the row: 100 * 5 = 500 and 60 * 80/60 =
        // 80. The probes below count on rows exactly 80 high.
        row->getRendererNormal()->setScale(5, 80.0f / 60.0f);
        list->pushBackCustomItem(row);
    }
    // Six rows of 80 and five gaps of 10 make 530, more than the 250 shown. From the top, row 0
    // covers y 570 to 650, the gap 560 to 570, row 1 480 to 560, and row 2 starts at 470 and is
    // cut at 400.
    draw();
    save("list_view_clipping.png");
    // Inside: the first row (red) at the top, the gap shows the background.
    EXPECT_TRUE(near(at(320, 610), kRed)) << str(at(320, 610));
    EXPECT_TRUE(near(at(320, 565), Color4B(60, 60, 60, 255))) << str(at(320, 565));
    EXPECT_TRUE(near(at(320, 520), kGreen)) << str(at(320, 520));
    // Outside: the row's ends beyond the sides and the rows below the list.
    EXPECT_TRUE(near(at(160, 610), kBlack)) << str(at(160, 610));
    EXPECT_TRUE(near(at(480, 610), kBlack)) << str(at(480, 610));
    EXPECT_TRUE(near(at(320, 390), kBlack)) << str(at(320, 390));
    EXPECT_TRUE(near(at(320, 300), kBlack)) << str(at(320, 300));
    // Scrolled to the bottom, the last rows show inside and nothing spills.
    list->jumpToBottom();
    draw();
    save("list_view_clipping_bottom.png");
    // At the bottom the last row, index 5 and so green, covers y 400 to 480 with its middle at
    // 440. The row with index 3 reaches from 580 to 660 and must be cut at the list's top edge,
    // 650.
    EXPECT_TRUE(near(at(320, 440), kGreen)) << str(at(320, 440));
    EXPECT_TRUE(near(at(320, 660), kBlack)) << str(at(320, 660));
}

// ---- gallery ----

TEST_F(WidgetRenderTest, GalleryShowsEveryWidget) {
    auto shown = gallery::createGalleryScene();
    ASSERT_TRUE(shown);
    Director::getInstance()->replaceScene(shown);
    // Without these frames the picture would be taken in the middle of the transition.
    frames(40);  // past the scene fade
    draw();
    std::string path = outDir() + "ui_gallery.png";
    save("ui_gallery.png");
    // The name search that follows starts from the gallery scene, because the fixture's own scene
    // member still refers to the one that was replaced.
    EXPECT_TRUE(std::filesystem::exists(path));
    // Every kind of widget is in the scene.
    for (const char* name : {"button", "button_pressed", "button_disabled", "checkbox", "checkbox_on",
                             "textfield", "scrollview", "listview", "pageview", "layout", "image"})
        EXPECT_NE(findByName(shown.get(), name), nullptr) << name;
}
