// Subjects, envelope and name checks of the desktop's online rooms.
#include "platform/desktop/host/RoomWire.h"

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace desktop_host::room_wire {

namespace {

// Turns subjects, envelopes and names into text and back. Subjects joins its prefix with dotted
// tokens and parse splits the same form again; encode and decode are the matching pair for
// messages. Both find a kind's word in this table by position, so its order must follow the Kind
// enumeration. The building side checks nothing except the lobby, so ids should already pass
// isClientId and isId; decode applies those checks, while parse looks at the shape of a subject
// alone. The one state kept between calls is newId's random engine, one per thread.
constexpr std::array<const char*, 12> kKindNames = {"seek",   "offer",    "confirm", "decline",
                                                    "invite", "withdraw", "accept",  "welcome",
                                                    "refuse", "msg",      "beat",    "bye"};

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Writes two digits per byte, high half first, so "A" (0x41) becomes "41". The loop variable is
// unsigned because a negative char would index before the digits.
std::string hexOf(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Decodes one UTF-8 code point at s[k]; false on any malformed sequence
// (overlong forms, surrogates, beyond U+10FFFF, cut short).
bool nextCodePoint(const std::string& s, size_t& k, uint32_t& cp) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = byte(k);
    size_t extra = 0;
    // Smallest code point that needs this many bytes. C0 80 decodes to 0, which is below 0x80, so
    // the overlong form is refused further down.
    uint32_t min = 0;
    if (c < 0x80) {
        cp = c;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F, extra = 1, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F, extra = 2, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07, extra = 3, min = 0x10000;
    } else {
        return false;
    }
    // k + extra is the index of the sequence's last byte, so it must lie inside the string before
    // the loop reads it.
    if (k + extra >= s.size()) return false;  // cut short
    for (size_t i = 1; i <= extra; ++i) {
        unsigned char n = byte(k + i);
        if ((n & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (n & 0x3F);
    }
    if (extra > 0 && cp < min) return false;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    // k moves only on success. A caller that wants to go on after a failure must step forward
    // itself, as acceptableOwnName does.
    k += extra + 1;
    return true;
}

bool isControl(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

}  // namespace

Subjects::Subjects(const std::string& lobby) : lobby_(lobby) {
    bool ok = !lobby.empty() && lobby.size() <= 64;
    // A dot would add a token to each subject, and a star or ">" is a NATS wildcard, so one such
    // character discards the whole lobby name.
    for (char c : lobby)
        ok = ok && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-');
    if (!ok) lobby_ = "main";
    prefix_ = std::string("tarvolin.") + kVersion + "." + lobby_ + ".";
}
std::string Subjects::match(const std::string& from) const {
    return prefix_ + "from." + from + ".match";
}
// In NATS a star stands for exactly one token, here the sender.
std::string Subjects::anyMatch() const {
    return match("*");
}
std::string Subjects::to(const std::string& from, const std::string& to, const std::string& tail) const {
    return prefix_ + "from." + from + ".to." + to + "." + tail;
}
std::string Subjects::toFromAny(const std::string& to, const std::string& tail) const {
    return this->to("*", to, tail);
}

// In lobby "main", "tarvolin.v1.main.from.ab.to.cd.ctl" leaves five tokens after the prefix and
// yields ab, cd and ctl; "from.ab.match" leaves three and an empty addressee. On false, out is
// untouched.
bool Subjects::parse(const std::string& subject, Route& out) const {
    if (subject.compare(0, prefix_.size(), prefix_) != 0) return false;
    std::vector<std::string> tokens;
    for (size_t k = prefix_.size();;) {
        size_t dot = subject.find('.', k);
        tokens.push_back(subject.substr(k, dot == std::string::npos ? std::string::npos : dot - k));
        // Refuses doubled and trailing dots, so no field of the route can come out empty where a
        // token was expected.
        if (tokens.back().empty()) return false;
        if (dot == std::string::npos) break;
        k = dot + 1;
    }
    if (tokens.size() < 3 || tokens[0] != "from") return false;
    if (tokens.size() == 3 && tokens[2] == "match") {
        out = {tokens[1], "", tokens[2]};
        return true;
    }
    if (tokens.size() != 5 || tokens[2] != "to") return false;
    out = {tokens[1], tokens[3], tokens[4]};
    return true;
}

std::string nameAddress(const std::string& name) {
    // Hex keeps any name a single subject token; the tilde, which no client
    // id has, keeps it apart from them.
    return "~" + hexOf(name);
}

const char* kindName(Kind kind) {
    return kKindNames[static_cast<size_t>(kind)];
}

std::string encode(const Envelope& e) {
    std::string out = kindName(e.kind);
    out += ' ';
    out += e.from;
    out += ' ';
    out += e.ref;
    out += ' ';
    out += std::to_string(e.num);
    out += '\n';
    out += e.body;
    return out;
}

// Use out only after true: the kind is stored before the ids and the number have been checked.
bool decode(const char* data, size_t length, Envelope& out, const char*& why) {
    why = nullptr;
    if (!data || length == 0) return why = "empty", false;
    if (length > kMaxPayload) return why = "oversize", false;
    const char* end = data + length;
    const char* eol = static_cast<const char*>(std::memchr(data, '\n', length));
    if (!eol) return why = "no header line", false;
    const char* p = data;
    // Takes the text up to the next space and skips just that one, so a doubled space makes the
    // following token empty and fails the header.
    auto token = [&](std::string& into) {
        const char* start = p;
        while (p < eol && *p != ' ') ++p;
        into.assign(start, p);
        if (p < eol) ++p;  // the single space
        return !into.empty();
    };
    std::string kind, from, ref, num;
    // p short of eol means a fifth field. A single space after NUM is already skipped by the last
    // token call, so it is looked for separately; four non-empty tokens guarantee that eol has a
    // byte before it.
    if (!token(kind) || !token(from) || !token(ref) || !token(num) || p != eol || eol[-1] == ' ')
        return why = "bad header", false;
    bool known = false;
    for (size_t k = 0; k < kKindNames.size(); ++k)
        if (kind == kKindNames[k]) {
            out.kind = static_cast<Kind>(k);
            known = true;
        }
    if (!known) return why = "unknown kind", false;
    if (!isClientId(from) || !isId(ref)) return why = "bad id", false;
    // Nineteen nines are still below 2^64, so the sum below cannot overflow.
    if (num.size() > 19) return why = "bad number", false;
    uint64_t n = 0;
    for (char c : num) {
        if (c < '0' || c > '9') return why = "bad number", false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    out.from = std::move(from);
    out.ref = std::move(ref);
    out.num = n;
    // The body starts after the first line feed and may be empty or hold more line feeds and zero
    // bytes.
    out.body.assign(eol + 1, end);
    return true;
}

bool isId(const std::string& text) {
    if (text.size() != kIdLength) return false;
    for (char c : text)
        if (!isHexDigit(c)) return false;
    return true;
}

bool isClientId(const std::string& text) {
    if (text.empty() || text.size() > kMaxClientId) return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

std::string newId() {
    // Seeded once on a thread's first call; a separate engine per thread needs no lock.
    static thread_local std::mt19937_64 engine{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    std::string bytes(kIdLength / 2, '\0');
    for (auto& b : bytes) b = static_cast<char>(engine() & 0xFF);
    return hexOf(bytes);
}

bool isAcceptableName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameBytes) return false;
    size_t chars = 0;
    for (size_t k = 0; k < name.size();) {
        uint32_t cp = 0;
        if (!nextCodePoint(name, k, cp) || isControl(cp)) return false;
        ++chars;
    }
    return chars <= kMaxNameChars;
}

std::string acceptableOwnName(const std::string& name) {
    std::string out;
    size_t chars = 0;
    for (size_t k = 0; k < name.size() && chars < kMaxNameChars;) {
        size_t start = k;
        uint32_t cp = 0;
        if (!nextCodePoint(name, k, cp)) {
            // nextCodePoint left k where it was, so without this step the loop would never end.
            ++k;  // a stray byte is dropped
            continue;
        }
        if (isControl(cp)) continue;
        // Stops before a code point that would pass the byte limit instead of splitting it. Four
        // bytes each, 32 code points fill 128 bytes exactly.
        if (out.size() + (k - start) > kMaxNameBytes) break;
        out.append(name, start, k - start);
        ++chars;
    }
    return out.empty() ? "Player" : out;
}

std::string loggableUrl(const std::string& url) {
    // scheme://[userinfo@]host...; a list of URLs is comma-separated.
    std::string out;
    size_t k = 0;
    // The bound includes the end so that an empty last entry, as after a trailing comma, still
    // gets its turn; the missing comma then ends the loop.
    while (k <= url.size()) {
        size_t comma = url.find(',', k);
        std::string one = url.substr(k, comma == std::string::npos ? std::string::npos : comma - k);
        size_t scheme = one.find("://");
        size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
        size_t at = one.find('@', hostStart);
        size_t slash = one.find('/', hostStart);
        if (at != std::string::npos && (slash == std::string::npos || at < slash))
            one = one.substr(0, hostStart) + "***@" + one.substr(at + 1);
        out += one;
        if (comma == std::string::npos) break;
        out += ',';
        k = comma + 1;
    }
    return out;
}

}  // namespace desktop_host::room_wire
