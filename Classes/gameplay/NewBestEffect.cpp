/*
 * Places one outlined label near the top of the visible area and lets a single action sequence
 * animate and remove it, so the caller keeps no pointer and has nothing to clean up.
 */
#include "gameplay/NewBestEffect.h"

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/core/director.h"
#include "engine/render/label.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/Util.h"

void runNewBestEffect(eng::Node* scene) {
    if (!scene) return;
    const eng::Vec2 origin = eng::Director::getInstance()->getVisibleOrigin();
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const float x = origin.x + visible.width / 2;
    eng::RefPtr<eng::Label> label =
        Util::createLabel(eng::Vec2(x, origin.y + visible.height - 500),
                          MultiLanguageManager::getInstance()->getCurrentLanguageFontFile(),
                          LanguageManager::getInstance()->getStringForKey("scenegameplay_newhighscore"), 52);
    if (!label) return;
    label->setTextColor(eng::Color4B(255, 255, 255, 255));
    label->enableOutline(eng::Color4B(70, 174, 255, 255), 2);
    scene->addChild(label, 1000);
    // The steps run in turn: 0.4 + 0.7 + 0.5 + 0.5 = 2.1 s. RemoveSelf must stay last, since it
    // takes the label out of the scene. The move keeps x and changes only the height.
    label->runAction(eng::Sequence::create(
        eng::ScaleTo::create(0.4f, 1.2f),
        eng::MoveTo::create(0.7f, eng::Vec2(x, origin.y + visible.height - 400)),
        eng::DelayTime::create(0.5f), eng::FadeOut::create(0.5f), eng::RemoveSelf::create()));
}
