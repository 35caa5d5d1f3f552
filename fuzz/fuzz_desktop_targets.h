// Bodies of the fuzz targets for the desktop program's own parsers (script
// files, the stand-in host's JSON files), shared by the libFuzzer
// executables and the test that replays the seed corpora. Each takes raw
// bytes, must never crash, and answers false when an invariant breaks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/desktop/app/script.h"
#include "platform/desktop/host/HostFiles.h"
#include "platform/desktop/host/RoomWire.h"

namespace fuzzing {

// A script file: refused with a message naming its line, or read into
// commands whose times, counts and points are finite and in range.
inline bool scriptFile(const uint8_t* data, std::size_t size) {
    desktop::Script script;
    std::string error;
    if (!desktop::parseScript(std::string(reinterpret_cast<const char*>(data), size), script, error))
        return error.rfind("line ", 0) == 0;
    for (const auto& c : script.commands) {
        if (!std::isfinite(c.seconds) || c.seconds < 0 || c.frames < 0 || c.line < 1) return false;
        for (float v : {c.a.x, c.a.y, c.b.x, c.b.y})
            if (!std::isfinite(v)) return false;
    }
    return true;
}

// A host file: read as an object (or refused as an empty one); a score
// raised on it is at least the old and the new one (entries hidden behind
// a damaged first one may count), a lower one then changes nothing, and the
// file written back reads to the same score.
inline bool hostFiles(const uint8_t* data, std::size_t size) {
    namespace files = desktop_host::host_files;
    rapidjson::Document doc;
    files::parseObject(std::string(reinterpret_cast<const char*>(data), size), doc);
    if (!doc.IsObject()) return false;
    files::signedInOf(doc);
    long long before = files::scoreOf(doc, "classic", "tester");
    files::raiseScore(doc, "classic", "tester", 500);
    long long after = files::scoreOf(doc, "classic", "tester");
    if (after < std::max(before, 500LL)) return false;
    if (files::raiseScore(doc, "classic", "tester", 400) || files::scoreOf(doc, "classic", "tester") != after)
        return false;
    rapidjson::Document back;
    return files::parseObject(files::toJson(doc), back) && files::scoreOf(back, "classic", "tester") == after;
}

// A message off the online rooms' wire: refused with a reason, or read into
// an envelope that encodes back to a message that reads the same; read as a
// subject, one that parses is rebuilt from its parts; any body made into
// this player's own name is a name a peer may show.
inline bool roomWire(const uint8_t* data, std::size_t size) {
    namespace wire = desktop_host::room_wire;
    wire::Envelope e;
    const char* why = nullptr;
    if (!wire::decode(reinterpret_cast<const char*>(data), size, e, why)) {
        if (!why || !*why) return false;
    } else {
        std::string again = wire::encode(e);
        wire::Envelope back;
        if (!wire::decode(again.data(), again.size(), back, why) || back.kind != e.kind ||
            back.from != e.from || back.ref != e.ref || back.num != e.num || back.body != e.body ||
            wire::encode(back) != again)
            return false;
    }
    std::string name(reinterpret_cast<const char*>(data), size);
    // The same bytes as a subject: one that reads back is rebuilt exactly.
    const wire::Subjects lobby;
    wire::Route route;
    if (lobby.parse(name, route) &&
        (route.to.empty() ? lobby.match(route.from) : lobby.to(route.from, route.to, route.tail)) != name)
        return false;
    wire::isAcceptableName(name);
    return wire::isAcceptableName(wire::acceptableOwnName(name));
}

}  // namespace fuzzing
