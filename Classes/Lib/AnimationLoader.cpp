#include "Lib/AnimationLoader.h"

#include <cstdlib>
#include <cstring>

#include "engine/actions/action_instant.h"
#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/render/animation.h"
#include "engine/render/sprite_frame_cache.h"

namespace {
int elementCode(const char* name) {
    static const char* names[] = {"plist", "animation", "name", "delay", "flipX", "flipY", "spriteFrame"};
    for (int i = 0; i < 7; ++i)
        if (std::strcmp(name, names[i]) == 0) return i + 1;
    return 0;
}
}  // namespace

// ---- XML reading ----

void AnimationXmlHandler::startElement(void*, const char* name, const char**) {
    currentElement = elementCode(name);
    if (currentElement == 2) animates.emplace_back();
}

void AnimationXmlHandler::endElement(void*, const char*) { currentElement = 0; }

void AnimationXmlHandler::textHandler(void*, const char* s, int len) {
    if (currentElement == 0 || currentElement == 2 || len < 0) return;
    std::string text(s, static_cast<size_t>(len));
    if (currentElement == 1) {
        plists.push_back(text);
        return;
    }
    // Fields that come before the first animation have no record to fill.
    if (animates.empty()) return;
    Anime& a = animates.back();
    switch (currentElement) {
        case 3: a.name = text; break;
        case 4: a.delay = std::strtof(text.c_str(), nullptr); break;
        case 5: a.flipX = text == "true"; break;
        case 6: a.flipY = text == "true"; break;
        case 7: a.spriteFrames.push_back(text); break;
        default: break;
    }
}

// ---- loading ----

void AnimationLoader::loadAnimations(const std::string& path) {
    auto* fu = eng::FileUtils::getInstance();
    std::string full = fu->fullPathForFilename(path);
    AnimationXmlHandler handler;
    eng::SAXParser parser;
    if (!parser.init("UTF-8")) return;
    parser.setDelegator(&handler);
    parser.parse(full);

    auto* frames = eng::SpriteFrameCache::getInstance();
    for (const std::string& plist : handler.plists)
        frames->addSpriteFramesWithFile(fu->fullPathFromRelativeFile(plist, full));

    for (const Anime& a : handler.animates) {
        std::vector<eng::SpriteFrame*> list;
        for (const std::string& f : a.spriteFrames)
            if (eng::SpriteFrame* frame = frames->getSpriteFrameByName(f)) list.push_back(frame);
        auto animation = eng::Animation::createWithSpriteFrames(list, a.delay, 1);
        eng::log(">>>>>>>>>>>>>>>>>>>>>>> %s", a.name.c_str());
        if (animation) eng::AnimationCache::getInstance()->addAnimation(animation, a.name);
    }
    std::set<std::string> names;
    for (const Anime& a : handler.animates) {
        nameToAnime[a.name] = a;
        names.insert(a.name);
    }
    pathToPlists[path] = handler.plists;
    pathToAnimationNames[path] = names;
}

void AnimationLoader::freeAnimations(const std::string& path) {
    auto* fu = eng::FileUtils::getInstance();
    std::string full = fu->fullPathForFilename(path);
    auto pit = pathToPlists.find(path);
    if (pit != pathToPlists.end()) {
        for (const std::string& plist : pit->second)
            eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(fu->fullPathFromRelativeFile(plist, full));
        pathToPlists.erase(pit);
    }
    auto nit = pathToAnimationNames.find(path);
    if (nit != pathToAnimationNames.end()) {
        for (const std::string& name : nit->second) {
            eng::AnimationCache::getInstance()->removeAnimation(name);
            nameToAnime.erase(name);
        }
        pathToAnimationNames.erase(nit);
    }
}

eng::RefPtr<eng::ActionInterval> AnimationLoader::getAnimate(const std::string& name) {
    eng::Animation* animation = eng::AnimationCache::getInstance()->getAnimation(name);
    if (!animation) return nullptr;
    return eng::Animate::create(animation);
}

eng::RefPtr<eng::ActionInterval> AnimationLoader::getSequence(const std::string& name) {
    eng::Animation* animation = eng::AnimationCache::getInstance()->getAnimation(name);
    if (!animation) return nullptr;
    Anime record;
    auto it = nameToAnime.find(name);
    if (it != nameToAnime.end()) record = it->second;
    return createSequence({eng::FlipX::create(record.flipX).get(), eng::FlipY::create(record.flipY).get(),
                           eng::Animate::create(animation).get()});
}

eng::RefPtr<eng::ActionInterval> AnimationLoader::createSequence(
    const std::vector<eng::RefPtr<eng::FiniteTimeAction>>& actions) {
    if (actions.size() < 2) return nullptr;
    eng::RefPtr<eng::FiniteTimeAction> acc = actions[0];
    for (size_t i = 1; i < actions.size(); ++i) {
        if (!acc || !actions[i]) return nullptr;
        acc = eng::Sequence::create(acc, actions[i]);
    }
    return eng::RefPtr<eng::ActionInterval>(static_cast<eng::ActionInterval*>(acc.get()));
}

eng::RefPtr<eng::ActionInterval> AnimationLoader::createSequence(std::initializer_list<eng::FiniteTimeAction*> actions) {
    std::vector<eng::RefPtr<eng::FiniteTimeAction>> list;
    for (auto* a : actions) list.emplace_back(a);
    return createSequence(list);
}
