// Named frame animations read from small XML files: each file names the
// sprite sheets of its frames and defines animations (name, delay per frame,
// flips, frame names). Loaded animations go into the engine's animation cache
// under their names; effects ask for them by name.
#pragma once

#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/actions/action_interval.h"
#include "engine/platform/sax_parser.h"
#include "services/Singleton.h"

struct Anime {
    std::string name;
    float delay = 0;
    bool flipX = false;
    bool flipY = false;
    std::vector<std::string> spriteFrames;
};

class AnimationXmlHandler : public eng::SAXDelegator {
public:
    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* s, int len) override;

    int currentElement = 0;
    std::vector<std::string> plists;
    std::vector<Anime> animates;

    // Puts the text gathered for the current element where it belongs (also
    // run after the parse, so a file cut off inside an element keeps it).
    void takeText();

private:
    std::string pendingText_;
    bool hasPendingText_ = false;
};

class AnimationLoader : public Singleton<AnimationLoader> {
public:
    void loadAnimations(const std::string& path);
    void freeAnimations(const std::string& path);
    // Plays the cached animation once, keeping its last frame; null when unknown.
    eng::RefPtr<eng::ActionInterval> getAnimate(const std::string& name);
    // Flips as the animation says, then plays it; null when unknown.
    eng::RefPtr<eng::ActionInterval> getSequence(const std::string& name);
    // One sequence over the actions in order; null with fewer than two.
    static eng::RefPtr<eng::ActionInterval> createSequence(const std::vector<eng::RefPtr<eng::FiniteTimeAction>>& actions);
    static eng::RefPtr<eng::ActionInterval> createSequence(std::initializer_list<eng::FiniteTimeAction*> actions);

    std::map<std::string, Anime> nameToAnime;
    std::map<std::string, std::vector<std::string>> pathToPlists;
    std::map<std::string, std::set<std::string>> pathToAnimationNames;
};
