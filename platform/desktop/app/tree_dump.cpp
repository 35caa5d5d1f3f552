// Node-tree dump with RapidJSON.
#include "tree_dump.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/component.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/platform/file_utils.h"
#include "engine/render/label.h"
#include "engine/ui/button.h"
#include "engine/ui/check_box.h"
#include "engine/ui/page_view.h"
#include "engine/ui/text_field.h"
#include "engine/render/sprite.h"

namespace desktop {
namespace {

// Writes the running scene as indented JSON, one object for each node with its children nested
// inside. writeTreeDump fetches the scene and saves the text, treeToJson sets up the writer, and
// dumpNode recurses from the root. Describers registered from elsewhere add their own string
// fields to the nodes, so they must be registered before a dump is made. Their list lives inside a
// function, so it is built on first use and can be filled even during static initialisation.
std::vector<NodeDescriber>& describers() {
    static std::vector<NodeDescriber> d;
    return d;
}

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Passes the length along, so a string with a zero byte in it isn't cut short.
void str(Writer& w, const std::string& s) { w.String(s.data(), static_cast<rapidjson::SizeType>(s.size())); }

// Rounded to 1/100 point so dumps compare across runs without float noise.
double round2(double v) {
    // 12.3456 becomes 12.35; -0.001 rounds to negative zero, which compares equal to 0 and is
    // replaced by plain 0.
    double r = std::round(v * 100.0) / 100.0;
    return r == 0 ? 0.0 : r;  // no "-0"
}

// Writes one complete object and then recurses into the children. Keys come out in a fixed order,
// which keeps dumps comparable as text. Only the root, at depth 0, carries the screen fields.
void dumpNode(Writer& w, const eng::Node& n, int depth) {
    w.StartObject();
    if (depth == 0) {
        // What the window shows: the visible area in design points and the
        // window's size in pixels.
        auto* director = eng::Director::getInstance();
        const eng::Vec2 origin = director->getVisibleOrigin();
        const eng::Size visible = director->getVisibleSize(), frame = director->getFrameSize();
        w.Key("visibleArea");
        w.StartObject();
        w.Key("x");
        w.Double(round2(origin.x));
        w.Key("y");
        w.Double(round2(origin.y));
        w.Key("w");
        w.Double(round2(visible.width));
        w.Key("h");
        w.Double(round2(visible.height));
        w.EndObject();
        w.Key("window");
        w.StartObject();
        w.Key("w");
        w.Int(static_cast<int>(std::lround(frame.width)));
        w.Key("h");
        w.Int(static_cast<int>(std::lround(frame.height)));
        w.EndObject();
    }
    w.Key("type");
    str(w, n.getTypeName());
    w.Key("name");
    str(w, n.getName());
    w.Key("tag");
    w.Int(n.getTag());
    w.Key("z");
    w.Int(n.getLocalZOrder());
    eng::AffineTransform t = n.getNodeToWorldTransform();
    // x and y give the anchor point in world coordinates, not a corner of the node.
    eng::Vec2 anchor = t.apply(n.getAnchorPointInPoints());
    w.Key("x");
    w.Double(round2(anchor.x));
    w.Key("y");
    w.Double(round2(anchor.y));
    w.Key("w");
    // The length of the transformed x axis is the horizontal scale, whatever the rotation. A node
    // 100 wide, scaled by 2 and turned 90 degrees, has a = 0 and b = 2 up to sign, so w is 200.
    // The height uses the y axis (c, d) in the same way.
    w.Double(round2(n.getContentSize().width * std::sqrt(t.a * t.a + t.b * t.b)));
    w.Key("h");
    w.Double(round2(n.getContentSize().height * std::sqrt(t.c * t.c + t.d * t.d)));
    // Where (x, y) lies in the node's box, so a reader can rebuild the box.
    w.Key("ax");
    w.Double(round2(n.getAnchorPoint().x));
    w.Key("ay");
    w.Double(round2(n.getAnchorPoint().y));
    // The content rectangle's bounding box in world points.
    {
        const eng::Size& c = n.getContentSize();
        // Starts inverted, so the first corner sets both ends. All four corners are needed because
        // rotation can make any of them the outermost: a 100 by 20 node turned 90 degrees has a
        // box 20 wide and 100 high. The array holds the low x and y, then the high x and y.
        float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
        for (const eng::Vec2& corner : {eng::Vec2(0, 0), eng::Vec2(c.width, 0), eng::Vec2(0, c.height),
                                        eng::Vec2(c.width, c.height)}) {
            const eng::Vec2 p = t.apply(corner);
            lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y);
            hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y);
        }
        w.Key("box");
        w.StartArray();
        for (float v : {lo[0], lo[1], hi[0], hi[1]}) w.Double(round2(v));
        w.EndArray();
    }
    w.Key("visible");
    w.Bool(n.isVisible());
    w.Key("opacity");
    w.Int(n.getDisplayedOpacity());
    // The first matching type wins, so a class derived from one of these is written like its base.
    // A new type that derives from one listed here needs its test placed before the base's.
    if (auto* sprite = dynamic_cast<const eng::Sprite*>(&n)) {
        if (!sprite->getFrameName().empty()) {
            w.Key("frame");
            str(w, sprite->getFrameName());
        } else if (!sprite->getFileName().empty()) {
            w.Key("file");
            str(w, sprite->getFileName());
        }
    } else if (auto* label = dynamic_cast<const eng::Label*>(&n)) {
        w.Key("text");
        str(w, label->getString());
    } else if (auto* button = dynamic_cast<const eng::ui::Button*>(&n)) {
        w.Key("text");
        str(w, button->getTitleText());
    } else if (auto* field = dynamic_cast<const eng::ui::TextField*>(&n)) {
        w.Key("text");
        str(w, field->getString());
    } else if (auto* pages = dynamic_cast<const eng::ui::PageView*>(&n)) {
        w.Key("page");
        w.Int(static_cast<int>(pages->getCurrentPageIndex()));
    } else if (auto* box = dynamic_cast<const eng::ui::CheckBox*>(&n)) {
        w.Key("selected");
        w.Bool(box->isSelected());
    }
    // Runs in order of registration. Keys are written as given, so a describer should avoid the
    // names used here, or the object holds the same key twice.
    for (const auto& d : describers()) {
        for (const auto& [k, v] : d(n)) {
            w.Key(k.c_str());
            str(w, v);
        }
    }
    w.Key("components");
    w.StartArray();
    for (const auto& c : n.getComponents()) str(w, c->getName());
    w.EndArray();
    w.Key("children");
    w.StartArray();
    // Very deep trees are cut rather than overflowing the stack.
    if (depth < 200)
        for (const eng::Node* child : n.getChildren()) dumpNode(w, *child, depth + 1);
    // A node at the depth limit still gets its own fields and an empty children array, so the JSON
    // stays well formed.
    w.EndArray();
    w.EndObject();
}

}  // namespace

// Takes ownership of the describer, which stays registered until the program ends; adding the same
// one twice writes its fields twice.
void addNodeDescriber(NodeDescriber describer) { describers().push_back(std::move(describer)); }

// A null root gives the JSON value null, so a dump made before a scene runs can still be parsed.
std::string treeToJson(const eng::Node* root) {
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.SetIndent(' ', 1);
    if (root)
        dumpNode(w, *root, 0);
    else
        w.Null();
    return std::string(buf.GetString(), buf.GetSize()) + "\n";
}

bool writeTreeDump(const std::string& path) {
    std::string json = treeToJson(eng::Director::getInstance()->getRunningScene());
    bool ok = eng::FileUtils::getInstance()->writeStringToFile(json, path);
    if (!ok) eng::logPrint(eng::LogPriority::Error, "desktop", "tree dump %s not written", path.c_str());
    return ok;
}

}  // namespace desktop
