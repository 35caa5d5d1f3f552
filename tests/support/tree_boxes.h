// Boxes of the nodes a player sees, read back from the desktop program's
// node-tree dump (the JSON of `tree` in scripts), for tests that check what
// overlaps on a screen.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace test_support {

struct DumpedBox {
    std::string type, text, frame;
    double left = 0, bottom = 0, right = 0, top = 0;
    // The node and every node above it are visible.
    bool shown = true;

    // The two boxes share an area (touching edges do not count).
    bool overlaps(const DumpedBox& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
    double width() const { return right - left; }
    double height() const { return top - bottom; }
};

namespace detail {
inline void collectBoxes(const rapidjson::Value& n, bool parentShown, std::vector<DumpedBox>& out) {
    if (!n.IsObject()) return;
    DumpedBox b;
    b.type = n["type"].GetString();
    if (n.HasMember("text")) b.text = n["text"].GetString();
    if (n.HasMember("frame")) b.frame = n["frame"].GetString();
    const double x = n["x"].GetDouble(), y = n["y"].GetDouble();
    const double w = n["w"].GetDouble(), h = n["h"].GetDouble();
    const double ax = n["ax"].GetDouble(), ay = n["ay"].GetDouble();
    b.left = x - ax * w;
    b.right = b.left + w;
    b.bottom = y - ay * h;
    b.top = b.bottom + h;
    b.shown = parentShown && n["visible"].GetBool() && n["opacity"].GetInt() > 0;
    out.push_back(b);
    for (const auto& c : n["children"].GetArray()) collectBoxes(c, b.shown, out);
}
}  // namespace detail

// Every node of the dump, parents before their children; empty when the
// text is not a dump.
inline std::vector<DumpedBox> boxesOfDump(const std::string& json) {
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    std::vector<DumpedBox> out;
    if (doc.HasParseError()) return out;
    detail::collectBoxes(doc, true, out);
    return out;
}

// The shown nodes that show the text (labels) or the picture (sprites).
inline std::vector<DumpedBox> shownWithText(const std::vector<DumpedBox>& boxes, const std::string& text) {
    std::vector<DumpedBox> out;
    for (const auto& b : boxes)
        if (b.shown && b.type == "Label" && b.text == text) out.push_back(b);
    return out;
}
inline std::vector<DumpedBox> shownWithFrame(const std::vector<DumpedBox>& boxes, const std::string& frame) {
    std::vector<DumpedBox> out;
    for (const auto& b : boxes)
        if (b.shown && b.frame == frame) out.push_back(b);
    return out;
}

}  // namespace test_support
