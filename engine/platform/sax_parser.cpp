// SAXParser: expat callbacks forwarded to the delegator.
#include "engine/platform/sax_parser.h"

#include <expat.h>

#include <limits>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"

namespace eng {
namespace {

// Feeds a whole document to expat in one call and passes its events on to the delegator. Both
// parse overloads end in parseDocument, which builds a context on its stack and registers it as
// expat's user data; the callbacks cast it back to reach the delegator. The delegator receives the
// SAXParser as its ctx argument, not this struct.
struct ParseContext {
    SAXParser* parser;
    SAXDelegator* delegator;
    XML_Parser xml;
    // Tells a deliberate stop from a syntax error, since XML_Parse reports failure for both.
    bool refusedEntities = false;
};

void XMLCALL onStart(void* user, const XML_Char* name, const XML_Char** atts) {
    auto* c = static_cast<ParseContext*>(user);
    if (c->delegator) c->delegator->startElement(c->parser, name, atts);
}

void XMLCALL onEnd(void* user, const XML_Char* name) {
    auto* c = static_cast<ParseContext*>(user);
    if (c->delegator) c->delegator->endElement(c->parser, name);
}

void XMLCALL onText(void* user, const XML_Char* s, int len) {
    auto* c = static_cast<ParseContext*>(user);
    if (c->delegator) c->delegator->textHandler(c->parser, s, len);
}

// Entity declarations are never needed by our files and are the way into
// entity-expansion attacks: stop at the first one.
void XMLCALL onEntityDecl(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                          const XML_Char*, const XML_Char*, const XML_Char*) {
    auto* c = static_cast<ParseContext*>(user);
    c->refusedEntities = true;
    // XML_FALSE makes the stop final rather than a pause, so XML_Parse returns an error.
    // Declarations stand in the doctype, ahead of the root element, so no startElement has been
    // delivered by then.
    XML_StopParser(c->xml, XML_FALSE);
}

}  // namespace

// A null or empty encoding selects "UTF-8". The value is only stored here, and the result is true
// in either case.
bool SAXParser::init(const char* encoding) {
    encoding_ = (encoding && *encoding) ? encoding : "UTF-8";
    return true;
}

bool SAXParser::parse(const std::string& filename) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
    if (path.empty()) {
        logPrint(LogPriority::Warn, "SAXParser", "xml file %s not found", filename.c_str());
        return false;
    }
    std::string data = FileUtils::getInstance()->getStringFromFile(path);
    return parseDocument(data.data(), data.size(), path);
}

bool SAXParser::parse(const char* xmlData, size_t size) {
    return parseDocument(xmlData, size, std::string());
}

bool SAXParser::parseDocument(const char* xmlData, size_t size, const std::string& source) {
    // "xml refused" for data in memory, "xml file <path> refused" for a file.
    const std::string what = source.empty() ? std::string("xml") : "xml file " + source;
    if (!xmlData || size == 0) {
        logPrint(LogPriority::Warn, "SAXParser", "%s refused: empty document", what.c_str());
        return false;
    }
    // XML_Parse takes its length as an int, so a size above 2147483647 would not survive the cast
    // below.
    if (size > static_cast<size_t>(std::numeric_limits<int>::max())) {
        logPrint(LogPriority::Warn, "SAXParser", "%s refused: document too large", what.c_str());
        return false;
    }
    XML_Parser xml = XML_ParserCreate(encoding_.c_str());
    if (!xml) return false;
    // The delegator pointer is copied, so a setDelegator call made from a callback takes effect
    // with the next parse.
    ParseContext ctx{this, delegator_, xml};
    XML_SetUserData(xml, &ctx);
    XML_SetElementHandler(xml, onStart, onEnd);
    XML_SetCharacterDataHandler(xml, onText);
    XML_SetEntityDeclHandler(xml, onEntityDecl);
    // XML_TRUE marks this as the last piece of input, which makes expat report an element left
    // open at the end as an error.
    bool ok = XML_Parse(xml, xmlData, static_cast<int>(size), XML_TRUE) == XML_STATUS_OK;
    // Tested before ok, because the stop also makes ok false and the general message would hide
    // the real reason.
    if (ctx.refusedEntities) {
        logPrint(LogPriority::Warn, "SAXParser", "%s refused: entity declarations are not accepted",
                 what.c_str());
        ok = false;
    } else if (!ok) {
        logPrint(LogPriority::Warn, "SAXParser", "%s refused at line %lu: %s", what.c_str(),
                 static_cast<unsigned long>(XML_GetCurrentLineNumber(xml)),
                 XML_ErrorString(XML_GetErrorCode(xml)));
    }
    // The line number and error code above are read from xml, so it is freed only after logging.
    XML_ParserFree(xml);
    return ok;
}

}  // namespace eng
