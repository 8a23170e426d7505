// The XML layer's reader and writer: VXMLReader feeds the elements of a
// document to an VXMLEventHandler (SAX style, through Xerces-C, with external
// entities and DTD loading off); VXMLWriter builds escaped UTF-8 XML text.
// Value bags and preference files read and write their XML form here.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VTypes.h"

namespace ovak {

// Receives the events of one parse. Thread rule: called on the parsing task.
class VXMLEventHandler {
public:
    using Attributes = std::vector<std::pair<VString, VString>>;
    virtual ~VXMLEventHandler() = default;
    virtual void StartElement(const VString& inName, const Attributes& inAttributes) = 0;
    virtual void EndElement(const VString& inName) = 0;
    virtual void Characters(const UniChar* inText, size_t inLength) {}
    // A handler that returns a code here stops the parse: the parse then
    // returns that code (the handler pushes its own error).
    [[nodiscard]] virtual VError GetHandlerError() const { return VE_OK; }
    // The line of the document (1 for the first) where the event being
    // handled ends: for StartElement, the line of the start tag's ">".
    // 0 when the reader cannot tell.
    int64_t GetCurrentLine() const { return fCurrentLine; }
    // Set by the reader before each event.
    void _SetCurrentLine(int64_t inLine) { fCurrentLine = inLine; }

private:
    int64_t fCurrentLine = 0;
};

class VXMLReader {
public:
    // Parses a whole document held in memory. On a syntax or Xerces error,
    // pushes VE_XML_PARSE (message with the line, "line" in the error bag)
    // and returns it.
    [[nodiscard]] static VError Parse(const void* inBytes, size_t inLength, VXMLEventHandler& ioHandler,
                                      const char* inSystemID = "memory");
};

// Builds an XML document as UTF-8 text, one element at a time.
class VXMLWriter {
public:
    explicit VXMLWriter(bool inWithDeclaration = true);
    void StartElement(const VString& inName);
    // Only between StartElement and the element's first child or end.
    void AddAttribute(const VString& inName, const VString& inValue);
    void EndElement();
    const std::string& GetText() const { return fText; }

    // Appends inText escaped for XML (attribute values also escape quotes
    // and line ends).
    static void AppendEscaped(const VString& inText, std::string& ioOut, bool inAttribute);

private:
    void _CloseStartTag();

    std::string fText;
    std::vector<std::string> fOpen;
    bool fStartTagOpen = false;
};

}  // namespace ovak
