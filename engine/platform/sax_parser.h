// An event-driven XML reader on expat: the delegator hears the start of each
// element (with its attributes), its end and its text, in document order.
#pragma once

#include <cstddef>
#include <string>

namespace eng {

class SAXDelegator {
public:
    virtual ~SAXDelegator() = default;
    // atts: name, value, name, value, ..., nullptr.
    virtual void startElement(void* ctx, const char* name, const char** atts) = 0;
    virtual void endElement(void* ctx, const char* name) = 0;
    // Text of an element, possibly in several pieces; not null-terminated.
    virtual void textHandler(void* ctx, const char* s, int len) = 0;
};

class SAXParser {
public:
    SAXParser() = default;
    // encoding: the document's encoding when it does not declare one
    // ("UTF-8" when null).
    bool init(const char* encoding);
    void setDelegator(SAXDelegator* delegator) { delegator_ = delegator; }
    // Parses a file found through FileUtils. false, with a log line, when the
    // file is missing or not well-formed XML (events already delivered stay
    // delivered); the line names the file. Documents that declare entities
    // are refused.
    bool parse(const std::string& filename);
    bool parse(const char* xmlData, size_t size);

private:
    // source names the document in log lines ("" for data in memory).
    bool parseDocument(const char* xmlData, size_t size, const std::string& source);

    std::string encoding_ = "UTF-8";
    SAXDelegator* delegator_ = nullptr;
};

}  // namespace eng
