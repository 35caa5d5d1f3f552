/*
 * Turns animation XML into cached engine animations and hands out actions that play them. The
 * parser drives AnimationXmlHandler, which sorts element text by a numeric code into sheet names
 * and Anime records. loadAnimations then registers the sheets before it builds animations, because
 * frames are looked up by name. It also remembers what each path brought in, so that
 * freeAnimations can undo one load. getSequence draws on two stores: the engine cache for the
 * frames and nameToAnime for the flips.
 */
#include "Lib/AnimationLoader.h"

#include <cctype>
#include <charconv>
#include <cstring>

#include "engine/actions/action_instant.h"
#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/render/animation.h"
#include "engine/render/sprite_frame_cache.h"

namespace {
// The code is the position in the table plus one, so "delay" gives 4 and an unlisted tag gives 0.
// The handler compares with these numbers directly; reordering the table would send text to the
// wrong fields.
int elementCode(const char* name) {
    static const char* names[] = {"plist", "animation", "name", "delay", "flipX", "flipY", "spriteFrame"};
    for (int i = 0; i < 7; ++i)
        if (std::strcmp(name, names[i]) == 0) return i + 1;
    return 0;
}

// The delay of an animation: leading blanks skipped, then the longest
// beginning that forms a decimal number (sign, digits, a fraction, an
// exponent). Anything else - hex, "nan", "inf", no number - gives 0, so a
// damaged file can never make an endless or undefined frame time.
float leadingDecimal(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // The sign is stepped over here and put back at the return, since std::from_chars accepts no
    // leading plus.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t start = i;
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, while "." or "-" alone
    // ends here.
    if (digits == 0) return 0;
    size_t end = i;
    // An exponent counts only when a digit follows it. "1e-2" is taken whole and gives 0.01;
    // "0.1e+" stops before the e and gives 0.1.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        size_t expStart = j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        if (j > expStart) end = j;
    }
    float value = 0;
    auto result = std::from_chars(text.data() + start, text.data() + end, value, std::chars_format::general);
    // A number too large for a float, such as "1e99", is reported as out of range and becomes 0 as
    // well.
    if (result.ec != std::errc()) return 0;
    return negative ? -value : value;
}
}  // namespace

// ---- XML reading ----

void AnimationXmlHandler::startElement(void*, const char* name, const char**) {
    // Gathered text belongs to the element that was open until now, so it must be stored before
    // currentElement changes.
    takeText();
    currentElement = elementCode(name);
    // The record is opened at the start tag; the fields that follow fill the last record in the
    // list.
    if (currentElement == 2) animates.emplace_back();
}

void AnimationXmlHandler::endElement(void*, const char*) {
    takeText();
    // Open elements are not stacked: after an end tag the code is 0 even inside a parent, so the
    // blanks between tags are ignored.
    currentElement = 0;
}

void AnimationXmlHandler::textHandler(void*, const char* s, int len) {
    if (currentElement == 0 || currentElement == 2 || len <= 0) return;
    // The parser may hand one element's text over in pieces (at line
    // breaks and character references); it is taken whole when the next
    // element starts or this one ends.
    pendingText_.append(s, static_cast<size_t>(len));
    hasPendingText_ = true;
}

void AnimationXmlHandler::takeText() {
    if (!hasPendingText_) return;
    std::string text;
    // The swap leaves the buffer empty for the next element whichever way this method returns.
    text.swap(pendingText_);
    hasPendingText_ = false;
    if (currentElement == 0 || currentElement == 2) return;
    if (currentElement == 1) {
        plists.push_back(text);
        return;
    }
    // Fields that come before the first animation have no record to fill.
    if (animates.empty()) return;
    // A repeated name, delay or flip replaces the earlier one, while sprite frames add up in file
    // order, which becomes the playing order.
    Anime& a = animates.back();
    switch (currentElement) {
        case 3: a.name = text; break;
        case 4: a.delay = leadingDecimal(text); break;
        // The match is exact: "True" or " true" with a blank counts as false.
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
    handler.takeText();

    auto* frames = eng::SpriteFrameCache::getInstance();
    // Sheet names are resolved against the XML file's own place, not against the path argument.
    for (const std::string& plist : handler.plists)
        frames->addSpriteFramesWithFile(fu->fullPathFromRelativeFile(plist, full));

    for (const Anime& a : handler.animates) {
        std::vector<eng::SpriteFrame*> list;
        // Frames the cache does not know are left out, so the animation gets shorter instead of
        // failing as a whole.
        for (const std::string& f : a.spriteFrames)
            if (eng::SpriteFrame* frame = frames->getSpriteFrameByName(f)) list.push_back(frame);
        auto animation = eng::Animation::createWithSpriteFrames(list, a.delay, 1);
        eng::log(">>>>>>>>>>>>>>>>>>>>>>> %s", a.name.c_str());
        if (animation) eng::AnimationCache::getInstance()->addAnimation(animation, a.name);
    }
    std::set<std::string> names;
    for (const Anime& a : handler.animates) {
        // When a name occurs twice, the later record replaces the earlier one, and the set lists
        // the name once.
        nameToAnime[a.name] = a;
        names.insert(a.name);
    }
    // The key is the path as passed in, not the resolved one, so freeAnimations must be given the
    // same string.
    pathToPlists[path] = handler.plists;
    pathToAnimationNames[path] = names;
}

void AnimationLoader::freeAnimations(const std::string& path) {
    auto* fu = eng::FileUtils::getInstance();
    std::string full = fu->fullPathForFilename(path);
    auto pit = pathToPlists.find(path);
    if (pit != pathToPlists.end()) {
        // Paths are resolved just as they were for loading, so the sheet cache is asked for the
        // same files it was given.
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
    // A cached animation without a record plays with the default record, both flips off.
    Anime record;
    auto it = nameToAnime.find(name);
    if (it != nameToAnime.end()) record = it->second;
    // The flips are instant and come first, so the sprite is turned before the first frame shows.
    // They run even when false, which clears a flip left by an earlier animation.
    return createSequence({eng::FlipX::create(record.flipX).get(), eng::FlipY::create(record.flipY).get(),
                           eng::Animate::create(animation).get()});
}

eng::RefPtr<eng::ActionInterval> AnimationLoader::createSequence(
    const std::vector<eng::RefPtr<eng::FiniteTimeAction>>& actions) {
    if (actions.size() < 2) return nullptr;
    eng::RefPtr<eng::FiniteTimeAction> acc = actions[0];
    // Pairs are nested from the left: a, b, c becomes Sequence(Sequence(a, b), c). A null anywhere
    // in the list makes the whole result null.
    for (size_t i = 1; i < actions.size(); ++i) {
        if (!acc || !actions[i]) return nullptr;
        acc = eng::Sequence::create(acc, actions[i]);
    }
    // The cast holds because the loop ran at least once, so acc is a Sequence. A single action
    // could be an instant one, which is why fewer than two are refused.
    return eng::RefPtr<eng::ActionInterval>(static_cast<eng::ActionInterval*>(acc.get()));
}

eng::RefPtr<eng::ActionInterval> AnimationLoader::createSequence(std::initializer_list<eng::FiniteTimeAction*> actions) {
    std::vector<eng::RefPtr<eng::FiniteTimeAction>> list;
    for (auto* a : actions) list.emplace_back(a);
    return createSequence(list);
}
