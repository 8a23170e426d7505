// Xerces-C behind VXMLReader: initialisation once per process, a SAX2 reader
// with external entities resolved to nothing, no external DTD, bounded
// entity expansion, and every Xerces exception turned into VE_XML_PARSE.
// Also the escaping writer VXMLWriter.
#include "platform/xml/VXMLReader.h"

#include "platform/core/VXMLEscape.h"

#include <memory>
#include <mutex>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "platform/core/VError.h"

namespace ovak {

namespace xml_detail {

namespace xc = XERCES_CPP_NAMESPACE;

// Turns a buffer of XML into calls on a VXMLEventHandler, and builds XML text. Parse starts
// Xerces, sets up a reader and gives it a Bridge, which notes the line, converts the names and
// values and passes each event on. A parse error is thrown out of the Bridge, through the reader,
// to the catch clauses of Parse, which hand it to PushParseError. The writer is separate: its
// calls share one text, a stack of open names and a flag for a start tag still lacking its ">".
// The size check backs the casts between XMLCh and UniChar below.
static_assert(sizeof(XMLCh) == sizeof(UniChar), "Xerces code units are UTF-16");

// The length is measured up to the terminator, so this takes only zero-terminated text; null gives
// an empty text.
VString ToVString(const XMLCh* inText)
{
    if (inText == nullptr)
        return VString();
    return VString(reinterpret_cast<const UniChar*>(inText), VIndex(xc::XMLString::stringLen(inText)));
}

// Xerces is initialised once and never terminated: parsers of other tasks
// may still be alive at exit.
bool EnsureXerces()
{
    static std::once_flag sOnce;
    static bool sReady = false;
    std::call_once(sOnce, [] {
        // Catching inside the lambda counts the call as done, so a failed start is remembered and
        // later calls answer false; an exception leaving it would make the next call try again.
        try {
            xc::XMLPlatformUtils::Initialize();
            sReady = true;
        } catch (...) {
            sReady = false;
        }
    });
    return sReady;
}

// Gives every external entity (and external DTD) an empty body: nothing is
// read from files or the network.
class NoEntityResolver : public xc::EntityResolver {
public:
    xc::InputSource* resolveEntity(const XMLCh* const, const XMLCh* const) override
    {
        // The buffer is static and the last argument false, so the source does not free it. The
        // source itself is made anew for each call because the parser deletes what it is given.
        static const XMLByte kNothing[1] = {0};
        return new xc::MemBufInputSource(kNothing, 0, "empty", false);
    }
};

class Bridge : public xc::DefaultHandler {
public:
    explicit Bridge(VXMLEventHandler& inHandler) : fHandler(inHandler) {}
    void setDocumentLocator(const xc::Locator* const inLocator) override { fLocator = inLocator; }

    // Only the qualified name is used: Parse turns namespace processing off, so a prefix stays
    // part of the name.
    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const inQName,
                      const xc::Attributes& inAttrs) override
    {
        // Once the handler reports a code, the events that follow are dropped here and in the two
        // methods below; Parse picks the code up after the reader returns.
        if (fHandler.GetHandlerError() != VE_OK)
            return;
        VXMLEventHandler::Attributes attrs;
        attrs.reserve(inAttrs.getLength());
        for (XMLSize_t i = 0; i < inAttrs.getLength(); ++i)
            attrs.emplace_back(ToVString(inAttrs.getQName(i)), ToVString(inAttrs.getValue(i)));
        NoteLine();
        fHandler.StartElement(ToVString(inQName), attrs);
    }
    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const inQName) override
    {
        if (fHandler.GetHandlerError() != VE_OK)
            return;
        NoteLine();
        fHandler.EndElement(ToVString(inQName));
    }
    void characters(const XMLCh* const inChars, const XMLSize_t inLength) override
    {
        if (fHandler.GetHandlerError() != VE_OK)
            return;
        NoteLine();
        // One run of text may arrive in several calls, so the handler has to join the pieces; the
        // length goes along with each.
        fHandler.Characters(reinterpret_cast<const UniChar*>(inChars), inLength);
    }
    // Throwing ends the parse at once, and recoverable errors are treated like fatal ones.
    void fatalError(const xc::SAXParseException& inError) override { throw inError; }
    void error(const xc::SAXParseException& inError) override { throw inError; }
    void warning(const xc::SAXParseException&) override {}

private:
    void NoteLine()
    {
        if (fLocator != nullptr)
            fHandler._SetCurrentLine(int64_t(fLocator->getLineNumber()));
    }

    VXMLEventHandler& fHandler;
    const xc::Locator* fLocator = nullptr;
};

VError PushParseError(const VString& inMessage, int64_t inLine)
{
    VString text;
    if (inLine > 0) {
        text.AppendCString("line ");
        text.AppendLong8(inLine);
        text.AppendCString(": ");
    }
    text.AppendString(inMessage);
    auto* err = new VErrorBase(VE_XML_PARSE);
    err->SetMessage(text);
    if (inLine > 0)
        err->SetLong("line", int32_t(inLine));
    _PushRetainedError(err);
    return VE_XML_PARSE;
}

}  // namespace xml_detail

VError VXMLReader::Parse(const void* inBytes, size_t inLength, VXMLEventHandler& ioHandler, const char* inSystemID)
{
    namespace xc = XERCES_CPP_NAMESPACE;
    using namespace xml_detail;
    if (!EnsureXerces())
        return PushParseError(VString("the XML library could not start"), 0);
    try {
        std::unique_ptr<xc::SAX2XMLReader> reader(xc::XMLReaderFactory::createXMLReader());
        reader->setFeature(xc::XMLUni::fgSAX2CoreValidation, false);
        reader->setFeature(xc::XMLUni::fgSAX2CoreNameSpaces, false);
        reader->setFeature(xc::XMLUni::fgXercesSchema, false);
        reader->setFeature(xc::XMLUni::fgXercesLoadExternalDTD, false);
        reader->setFeature(xc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
        // The reader is given only the addresses of this object, the resolver and the bridge, so
        // all three have to live until parse returns.
        xc::SecurityManager security;
        security.setEntityExpansionLimit(10000);
        reader->setProperty(xc::XMLUni::fgXercesSecurityManager, &security);
        NoEntityResolver resolver;
        reader->setEntityResolver(&resolver);
        Bridge bridge(ioHandler);
        reader->setContentHandler(&bridge);
        reader->setErrorHandler(&bridge);
        // The false leaves the bytes with the caller, who must keep them in place until Parse
        // returns.
        xc::MemBufInputSource source(static_cast<const XMLByte*>(inBytes), XMLSize_t(inLength),
                                     inSystemID == nullptr ? "memory" : inSystemID, false);
        reader->parse(source);
    } catch (const xc::SAXParseException& e) {
        return PushParseError(ToVString(e.getMessage()), int64_t(e.getLineNumber()));
    } catch (const xc::XMLException& e) {
        return PushParseError(ToVString(e.getMessage()), int64_t(e.getSrcLine()));
    } catch (const xc::OutOfMemoryException&) {
        // The Xerces class for this does not derive from XMLException, so it needs a clause of its
        // own.
        return PushParseError(VString("out of memory"), 0);
    } catch (const std::bad_alloc&) {
        return PushParseError(VString("out of memory"), 0);
    } catch (...) {
        return PushParseError(VString("unexpected failure of the XML reader"), 0);
    }
    return ioHandler.GetHandlerError();
}

// ---------------------------------------------------------------------------
// Writer

VXMLWriter::VXMLWriter(bool inWithDeclaration)
{
    if (inWithDeclaration)
        fText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
}

void VXMLWriter::AppendEscaped(const VString& inText, std::string& ioOut, bool inAttribute)
{
    AppendXMLEscaped(inText.ToStdString(), ioOut, inAttribute);
}

void VXMLWriter::_CloseStartTag()
{
    // The ">" is held back until a child starts, so that attributes can still be added and an
    // element without children can end in "/>".
    if (fStartTagOpen) {
        fText += ">\n";
        fStartTagOpen = false;
    }
}

void VXMLWriter::StartElement(const VString& inName)
{
    _CloseStartTag();
    fText.append(fOpen.size() * 1, '\t');
    std::string name;
    // The escaped form is what goes on the stack, so the end tag repeats the start tag's name
    // exactly.
    AppendEscaped(inName, name, true);
    fText += '<';
    fText += name;
    fOpen.push_back(name);
    fStartTagOpen = true;
}

void VXMLWriter::AddAttribute(const VString& inName, const VString& inValue)
{
    // Once a child has started or the element has ended, the attribute is dropped without an
    // error.
    if (!fStartTagOpen)
        return;
    fText += ' ';
    AppendEscaped(inName, fText, true);
    fText += "=\"";
    AppendEscaped(inValue, fText, true);
    fText += '"';
}

void VXMLWriter::EndElement()
{
    if (fOpen.empty())
        return;
    std::string name = fOpen.back();
    fOpen.pop_back();
    if (fStartTagOpen) {
        fText += "/>\n";
        fStartTagOpen = false;
        return;
    }
    // The name is already off the stack, so its size is again the depth the start tag was indented
    // by: a child of the root gets one tab in both places.
    fText.append(fOpen.size(), '\t');
    fText += "</" + name + ">\n";
}

}  // namespace ovak
