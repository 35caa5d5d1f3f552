// FileUtils' property lists (plist 1.0) with pugixml: one loader reads a
// document from a file or from memory into a Value tree of the wanted root
// kind; the writer turns a tree back into a document and replaces its file
// atomically. Documents are outside input: nesting is capped, and every
// refusal is logged once, naming the file when there is one.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <type_traits>
#include <pugixml.hpp>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"

namespace eng {
namespace {

// The root value is read at depth 0, so a value at depth 256 is still accepted and one at 257 is
// refused. PlistReader::read calls itself once per level, and this cap is what keeps a deeply
// nested document from exhausting the stack.
constexpr int kMaxPlistDepth = 256;

// ---- reading ----

std::string textOf(const pugi::xml_node& node) {
    // Text can be split over several nodes, because a CDATA section or a comment breaks it up:
    // a<![CDATA[<b>]]>c arrives as three pieces and is joined to "a<b>c". Only direct children
    // count; text inside a nested element is left out.
    std::string s;
    for (auto c : node.children()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) s += c.value();
    }
    return s;
}

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    // Blank-only text has to leave here, since b would be no valid start for substr. Otherwise b
    // and e are both inclusive: " 42\n" gives b = 1, e = 2 and a length of 2.
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The element's whole text, blanks around it aside and a leading '+'
// allowed, as one number of type T.
template <class T>
bool numberOf(const pugi::xml_node& node, T& out) {
    std::string t = trimmed(textOf(node));
    const char* b = t.data();
    const char* e = b + t.size();
    // std::from_chars takes a leading '-' but not a '+', so the plus is stepped over by hand.
    if (b < e && *b == '+') ++b;
    std::from_chars_result r;
    // Must be decided at compile time: the integer overloads of from_chars take no chars_format,
    // so the first call would not compile for long long.
    if constexpr (std::is_floating_point_v<T>)
        r = std::from_chars(b, e, out, std::chars_format::general);
    else
        r = std::from_chars(b, e, out);
    // Both tests are needed. Empty text and out-of-range numbers show up in ec, while "12abc"
    // parses without an error and is caught only because ptr stops before e.
    return r.ec == std::errc() && r.ptr == e;
}

// Reads one document by recursive descent. A false from any level is passed straight up, so one
// bad value refuses the whole document, and out is assigned only on the paths that return true.
// error keeps the first reason given, so use a fresh reader for each document.
struct PlistReader {
    std::string error;

    bool fail(const std::string& why) {
        if (error.empty()) error = why;
        return false;
    }

    bool read(const pugi::xml_node& node, Value& out, int depth) {
        if (depth > kMaxPlistDepth) return fail("nesting too deep");
        const char* name = node.name();
        if (std::strcmp(name, "dict") == 0) {
            ValueMap map;
            std::string key;
            bool haveKey = false;
            for (auto c : node.children()) {
                if (c.type() != pugi::node_element) continue;
                // Elements alternate between key and value, and haveKey says which is due. After a
                // key the next element is taken as its value whatever its name, so two <key>
                // elements in a row end in "unknown element <key>". Text lying between the
                // elements is ignored.
                if (!haveKey) {
                    if (std::strcmp(c.name(), "key") != 0) return fail("dict entry without key");
                    key = textOf(c);
                    haveKey = true;
                } else {
                    Value v;
                    if (!read(c, v, depth + 1)) return false;
                    // A key that occurs twice keeps its last value.
                    map[key] = std::move(v);
                    haveKey = false;
                }
            }
            if (haveKey) return fail("dict key without value");
            out = Value(std::move(map));
            return true;
        }
        if (std::strcmp(name, "array") == 0) {
            ValueVector vec;
            for (auto c : node.children()) {
                if (c.type() != pugi::node_element) continue;
                Value v;
                if (!read(c, v, depth + 1)) return false;
                vec.push_back(std::move(v));
            }
            out = Value(std::move(vec));
            return true;
        }
        // Dates and data blocks stay as their raw text: nothing is decoded or checked, and writing
        // the tree out again turns them into <string> elements.
        if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 ||
            std::strcmp(name, "data") == 0) {
            out = Value(textOf(node));
            return true;
        }
        if (std::strcmp(name, "integer") == 0) {
            long long v = 0;
            if (!numberOf(node, v)) return fail("bad integer");
            // The first type that holds the number wins: with a 32-bit int, 7 becomes an int,
            // 3000000000 an unsigned, and 5000000000 or -3000000000 a double. Doubles are exact
            // only up to 2^53, so larger integers may be rounded. A number beyond long long has
            // already failed as "bad integer".
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                out = Value(static_cast<int>(v));
            else if (v > 0 && v <= static_cast<long long>(std::numeric_limits<unsigned>::max()))
                out = Value(static_cast<unsigned>(v));
            else
                out = Value(static_cast<double>(v));
            return true;
        }
        if (std::strcmp(name, "real") == 0) {
            double v = 0;
            if (!numberOf(node, v)) return fail("bad real");
            out = Value(v);
            return true;
        }
        if (std::strcmp(name, "true") == 0) {
            out = Value(true);
            return true;
        }
        if (std::strcmp(name, "false") == 0) {
            out = Value(false);
            return true;
        }
        return fail(std::string("unknown element <") + name + ">");
    }
};

// Parses a whole plist document; the root value is left in out.
bool parsePlist(const char* data, size_t size, Value& out, std::string& error) {
    if (!data || size == 0) {
        error = "empty file";
        return false;
    }
    pugi::xml_document doc;
    // parse_ws_pcdata_single keeps blank text that is an element's only child, so <string>
    // </string> reads as two spaces; the default flags alone would drop it. Blanks between
    // elements still produce no nodes.
    auto res = doc.load_buffer(data, size, pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!res) {
        error = res.description();
        return false;
    }
    pugi::xml_node plist = doc.document_element();
    if (std::strcmp(plist.name(), "plist") != 0) {
        error = "root element is not <plist>";
        return false;
    }
    pugi::xml_node root;
    // The first child element is the root value; further elements beside it are ignored.
    for (auto c : plist.children()) {
        if (c.type() == pugi::node_element) {
            root = c;
            break;
        }
    }
    if (!root) {
        error = "empty <plist>";
        return false;
    }
    PlistReader reader;
    if (!reader.read(root, out, 0)) {
        error = reader.error;
        return false;
    }
    return true;
}

// ---- writing ----

void writeValue(pugi::xml_node parent, const Value& v);

// Entries without a value are left out together with their key. The rest are sorted by key through
// pointers, which avoids copying values and makes the text independent of the map's own iteration
// order.
void writeMap(pugi::xml_node parent, const ValueMap& map) {
    auto dict = parent.append_child("dict");
    std::vector<const ValueMap::value_type*> entries;
    entries.reserve(map.size());
    for (const auto& e : map) {
        if (!e.second.isNull()) entries.push_back(&e);
    }
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
    for (auto* e : entries) {
        dict.append_child("key").text().set(e->first.c_str());
        writeValue(dict, e->second);
    }
}

void writeVector(pugi::xml_node parent, const ValueVector& vec) {
    auto arr = parent.append_child("array");
    for (const auto& v : vec) writeValue(arr, v);
}

void writeValue(pugi::xml_node parent, const Value& v) {
    switch (v.getType()) {
        // Nulls in a map never get here, but those in an array do. The empty <string> holds the
        // place, so [1, null, 2] keeps three elements and the later indexes do not shift; it reads
        // back as an empty text, not as null.
        case Value::Type::NONE:
            parent.append_child("string");
            break;
        case Value::Type::BYTE:
        case Value::Type::INTEGER:
        case Value::Type::UNSIGNED:
            parent.append_child("integer").text().set(v.asString().c_str());
            break;
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            parent.append_child("real").text().set(v.asString().c_str());
            break;
        case Value::Type::BOOLEAN:
            parent.append_child(v.asBool() ? "true" : "false");
            break;
        case Value::Type::STRING:
            parent.append_child("string").text().set(v.asString().c_str());
            break;
        case Value::Type::VECTOR:
            writeVector(parent, v.asValueVector());
            break;
        case Value::Type::MAP:
            writeMap(parent, v.asValueMap());
            break;
    }
}

// pugixml may hand over the document in several chunks, hence the append.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

std::string plistDocument(const Value& root) {
    pugi::xml_document doc;
    // Nodes are saved in the order they are appended, so the doctype has to be added before
    // <plist>.
    auto dt = doc.append_child(pugi::node_doctype);
    dt.set_value(
        "plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    auto plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    writeValue(plist, root);
    StringWriter w;
    // pugixml's own XML declaration is switched off because both callers put one in front of this
    // text; otherwise it would appear twice.
    doc.save(w, "\t", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
    return w.out;
}

// ---- the one loader ----

// Where a document comes from: a file found through the search paths (name
// set), or bytes in memory.
struct Source {
    const std::string* name = nullptr;
    const char* data = nullptr;
    size_t size = 0;
};

// An empty error string is the mark of success throughout: each refusal sets a reason, and the
// result is then a null Value.
Value load(const FileUtils& files, const Source& source, Value::Type want, std::string* refusal = nullptr) {
    std::string path, text;
    const char* data = source.data;
    size_t size = source.size;
    if (source.name) {
        path = files.fullPathForFilename(*source.name);
        if (path.empty()) {
            logPrint(LogPriority::Warn, "FileUtils", "property list %s not found", source.name->c_str());
            if (refusal) *refusal = "not found";
            return Value();
        }
        text = files.getStringFromFile(path);
        // data points into text, which therefore has to live until parsePlist returns.
        data = text.data();
        size = text.size();
    }
    Value root;
    std::string error;
    // The root's kind is compared only after a successful parse, so a parse error is not replaced
    // by a message about the kind.
    if (parsePlist(data, size, root, error) && root.getType() != want)
        error = want == Value::Type::MAP ? "root is not a dict" : "root is not an array";
    // Written on success too, which clears a message the caller's string still held from an
    // earlier call.
    if (refusal) *refusal = error;
    if (error.empty()) return root;
    if (path.empty())
        logPrint(LogPriority::Warn, "FileUtils", "property list refused: %s", error.c_str());
    else
        logPrint(LogPriority::Warn, "FileUtils", "property list %s refused: %s", path.c_str(), error.c_str());
    return Value();
}

}  // namespace

ValueMap FileUtils::getValueMapFromFile(const std::string& name) const {
    // The Value returned by load lives until the end of this statement, so its map can be moved
    // out instead of copied.
    return std::move(load(*this, Source{&name}, Value::Type::MAP).asValueMap());
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& name) const {
    return std::move(load(*this, Source{&name}, Value::Type::VECTOR).asValueVector());
}

// error is empty after a successful load and holds the reason otherwise, so a caller can tell an
// empty dict from a refused document.
ValueMap FileUtils::getValueMapFromFile(const std::string& name, std::string& error) const {
    return std::move(load(*this, Source{&name}, Value::Type::MAP, &error).asValueMap());
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& name, std::string& error) const {
    return std::move(load(*this, Source{&name}, Value::Type::VECTOR, &error).asValueVector());
}

ValueMap FileUtils::getValueMapFromData(const char* data, size_t size) const {
    // The null name makes load take the bytes as given and skip the file search.
    return std::move(load(*this, Source{nullptr, data, size}, Value::Type::MAP).asValueMap());
}

ValueVector FileUtils::getValueVectorFromData(const char* data, size_t size) const {
    return std::move(load(*this, Source{nullptr, data, size}, Value::Type::VECTOR).asValueVector());
}

// ---- writing ----

std::string FileUtils::valueMapToPlistString(const ValueMap& map) const {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + plistDocument(Value(map));
}

std::string FileUtils::valueVectorToPlistString(const ValueVector& vec) const {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + plistDocument(Value(vec));
}

bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& fullPath) const {
    // The whole text is built in memory before the file is touched. The result is that of the
    // atomic write, so false means the failure was already logged there.
    return writeStringToFile(valueMapToPlistString(map), fullPath);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vec, const std::string& fullPath) const {
    return writeStringToFile(valueVectorToPlistString(vec), fullPath);
}

}  // namespace eng
