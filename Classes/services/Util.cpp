#include "services/Util.h"

eng::RefPtr<eng::Sprite> Util::createSprite(const std::string& name, const eng::Vec2& pos) {
    if (name.empty()) return nullptr;
    eng::RefPtr<eng::Sprite> sprite;
    if (getTextureResType(name) == 0)
        sprite = eng::Sprite::create(name);
    else
        sprite = eng::Sprite::createWithSpriteFrameName(name);
    if (!sprite) return nullptr;
    sprite->setPosition(pos);
    return sprite;
}

int Util::getTextureResType(const std::string& name) {
    return eng::FileUtils::getInstance()->isFileExist(name) ? 0 : 1;
}

bool Util::changeTexture(eng::Sprite* sprite, const std::string& name) {
    if (!sprite || name.empty()) return false;
    if (getTextureResType(name) == 0) {
        return sprite->setTexture(name);
    }
    return sprite->setSpriteFrame(name);
}

eng::EventListenerKeyboard* Util::registerKeyBack(eng::Node* node, std::function<void()> callback) {
    if (!node) return nullptr;
    auto listener = eng::EventListenerKeyboard::create();
    listener->onKeyReleased = [callback](eng::KeyCode code, eng::Event*) {
        if (code == eng::KeyCode::KEY_BACK && callback) callback();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                               node);
    return listener;
}

eng::RefPtr<eng::Sprite> ResourcesUtils::createColorSprite(const eng::Rect& rect, const eng::Color3B& color,
                                                           const eng::Vec2& pos) {
    auto sprite = eng::Sprite::create();
    if (!sprite) return nullptr;
    sprite->setTextureRect(rect);
    sprite->setColor(color);
    sprite->setPosition(pos);
    return sprite;
}
