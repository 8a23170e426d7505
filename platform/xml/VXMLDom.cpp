// Xerces-C DOM behind VXMLDom.h: the load-and-save parser with the layer's
// safety settings, serialisation, element paths, element and attribute
// creation, and value bags over DOM elements. Every Xerces exception stays
// inside: the functions answer null or false.
#include "platform/xml/VXMLDom.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/framework/XMLEntityDecl.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/parsers/DOMLSParserImpl.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLChar.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/dom/DOMError.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "platform/core/VValueBag.h"
#include "platform/core/VValues.h"

namespace ovak {

namespace xml_detail {
bool EnsureXerces();
VString ToVString(const XMLCh* inText);
}  // namespace xml_detail

bool XMLEnsureStarted() { return xml_detail::EnsureXerces(); }

VString XMLToVString(const XMLCh* inText) { return xml_detail::ToVString(inText); }

// The length is passed along, so a zero character inside the text does not end the copy here.
// Xerces calls that take a bare pointer still stop at the first zero.
StXMLText::StXMLText(const VString& inText)
    : fText(reinterpret_cast<const char16_t*>(inText.GetCPointer()), size_t(inText.GetLength()))
{
}

// Tests the XML 1.0 Name rule, in which a colon is a name character, so "a:b" passes while "1a"
// and "a b" do not. CreateElement relies on this test to refuse names before it reaches the DOM.
bool XMLIsValidName(const VString& inName)
{
    if (inName.GetLength() == 0)
        return false;
    return xc::XMLChar1_0::isValidName(reinterpret_cast<const XMLCh*>(inName.GetCPointer()),
                                       XMLSize_t(inName.GetLength()));
}

// Finds out by trying: the encoding is supported when the transcoding service can build a
// transcoder for it. The service exists only once Xerces has started, hence the start check first.
// The transcoder is thrown away at once.
bool XML8ZUtils::isSupportedEncoding(const VString& inEncoding)
{
    if (inEncoding.GetLength() == 0 || !XMLEnsureStarted())
        return false;
    try {
        xc::XMLTransService::Codes code = xc::XMLTransService::Ok;
        StXMLText name(inEncoding);
        std::unique_ptr<xc::XMLTranscoder> transcoder(
            xc::XMLPlatformUtils::fgTransService->makeNewTranscoderFor(name, code, 1024));
        return transcoder != nullptr && code == xc::XMLTransService::Ok;
    } catch (...) {
        return false;
    }
}

namespace {

// Atomic because one thread may set the limit while parses on other threads read it.
std::atomic<XMLSize_t> sExpansionSizeLimit{kXMLEntityExpansionSizeLimit};

}   // namespace

// Zero brings back the default and does not mean "no limit". A parse already running keeps the
// limit it read when its document began.
void XMLSetEntityExpansionSizeLimit(XMLSize_t inCharacters)
{
    sExpansionSizeLimit.store(inCharacters == 0 ? kXMLEntityExpansionSizeLimit : inCharacters);
}

XMLSize_t XMLGetEntityExpansionSizeLimit() { return sExpansionSizeLimit.load(); }

namespace {

// The characters of internal entity text one parse has expanded. The
// parser tells each expansion before it scans the entity's text, nested
// ones included, so the sum of the replacement texts bounds what the
// document grows to. External entities bring their own bytes, not counted.
class ExpansionCounter {
public:
    void Reset()
    {
        fExpanded = 0;
        fLimit = XMLGetEntityExpansionSizeLimit();
    }
    // True once the expansion takes the document past the limit.
    bool Add(const xc::XMLEntityDecl& inEntity)
    {
        // The sum is an upper bound, since the references inside an entity's text are counted too.
        // With b = "xxxx" and a = "&b;&b;", one &a; adds 6 + 4 + 4 = 14, although it produces 8
        // characters.
        fExpanded += inEntity.isExternal() ? 0 : inEntity.getValueLen();
        // Reaching the limit exactly is still allowed. With a limit of 10 and an entity of 5
        // characters, two references pass and the third (15) is refused.
        return fExpanded > fLimit;
    }
    std::string LimitText() const { return std::to_string(fLimit); }

private:
    XMLSize_t fExpanded = 0;
    XMLSize_t fLimit = kXMLEntityExpansionSizeLimit;
};

// The parsers of the layer with the counter. Past the limit the parser's
// own expansion-limit error goes to the error handlers, and the parse ends
// there: the scanner takes the thrown error code as its first fatal error,
// whatever a handler answered.
class BoundedDOMParser : public xc::DOMLSParserImpl {
public:
    // Xerces calls this at the start of each document, so a parser used again starts from zero and
    // picks up the current limit. The base call must stay, because it clears the parser's own
    // state.
    void resetDocument() override
    {
        fCounter.Reset();
        xc::DOMLSParserImpl::resetDocument();
    }
    void startEntityReference(const xc::XMLEntityDecl& inEntity) override
    {
        // The count comes before the base call, so an entity that crosses the limit is refused
        // before its reference is handed on to the DOM builder.
        if (fCounter.Add(inEntity)) {
            getScanner()->emitError(xc::XMLErrs::EntityExpansionLimitExceeded, fCounter.LimitText().c_str());
            throw xc::XMLErrs::EntityExpansionLimitExceeded;
        }
        xc::DOMLSParserImpl::startEntityReference(inEntity);
    }

private:
    ExpansionCounter fCounter;
};

class BoundedSAXParser : public xc::SAXParser {
public:
    void resetDocument() override
    {
        fCounter.Reset();
        xc::SAXParser::resetDocument();
    }
    void startEntityReference(const xc::XMLEntityDecl& inEntity) override
    {
        if (fCounter.Add(inEntity)) {
            // This parser shows its scanner only as const, but reporting an error changes the
            // scanner. The cast is allowed because the scanner object itself is not const.
            const_cast<xc::XMLScanner&>(getScanner())
                .emitError(xc::XMLErrs::EntityExpansionLimitExceeded, fCounter.LimitText().c_str());
            throw xc::XMLErrs::EntityExpansionLimitExceeded;
        }
        xc::SAXParser::startEntityReference(inEntity);
    }

private:
    ExpansionCounter fCounter;
};

class BoundedSAX2Reader : public xc::SAX2XMLReaderImpl {
public:
    void resetDocument() override
    {
        fCounter.Reset();
        xc::SAX2XMLReaderImpl::resetDocument();
    }
    void startEntityReference(const xc::XMLEntityDecl& inEntity) override
    {
        if (fCounter.Add(inEntity)) {
            // This reader does not show its scanner: the error goes to the
            // handlers through the reader's own reporter.
            const std::string text = "The entities of the document expand to more than " + fCounter.LimitText() +
                                     " characters; this is the limit imposed by the application.";
            StXMLText message{VString(text.c_str())};
            static const XMLCh kNone[] = {0};
            // Empty identifiers and position 0, 0: the handler gets the message without a place in
            // the document.
            error(xc::XMLErrs::EntityExpansionLimitExceeded, xc::XMLUni::fgXMLErrDomain,
                  xc::XMLErrorReporter::ErrType_Fatal, message, kNone, kNone, 0, 0);
            throw xc::XMLErrs::EntityExpansionLimitExceeded;
        }
        xc::SAX2XMLReaderImpl::startEntityReference(inEntity);
    }

private:
    ExpansionCounter fCounter;
};

// One security manager for every DOM parser: it only carries limits.
xc::SecurityManager* xmldom_Security()
{
    static xc::SecurityManager* sManager = [] {
        auto* manager = new xc::SecurityManager();
        // This limit bounds how many expansions a parse may make, while ExpansionCounter bounds
        // how much text they add up to. Both are needed: a few large entities pass a count, and
        // many tiny ones pass a size.
        manager->setEntityExpansionLimit(kXMLEntityExpansionLimit);
        return manager;
    }();
    return sManager;
}

// Until a caller installs its own, errors and fatal errors stop the parse
// (an entity expansion over the limit is such an error).
class StopOnErrors : public xc::DOMErrorHandler {
public:
    bool handleError(const xc::DOMError& inError) override
    {
        // True tells the parser to go on, so warnings pass, while errors and fatal errors end the
        // parse.
        return inError.getSeverity() == xc::DOMError::DOM_SEVERITY_WARNING;
    }
};

// Until a caller installs its own, every external entity and DTD has an
// empty body: nothing is read from files or the network.
class EmptyEntities : public xc::XMLEntityResolver {
public:
    xc::InputSource* resolveEntity(xc::XMLResourceIdentifier*) override
    {
        static const XMLByte kNothing[1] = {0};
        // An empty source is returned and not null, because null means "not resolved" and hands
        // the entity back to the parser's default handling. The parser deletes the source. The
        // bytes are static, so the source must not adopt them (false).
        return new xc::MemBufInputSource(kNothing, 0, "empty", false);
    }
};

// The same for SAX2 readers.
class EmptySAXEntities : public xc::EntityResolver {
public:
    xc::InputSource* resolveEntity(const XMLCh* const, const XMLCh* const) override
    {
        static const XMLByte kNothing[1] = {0};
        return new xc::MemBufInputSource(kNothing, 0, "empty", false);
    }
};

const XMLCh kLS[] = {'L', 'S', 0};
const XMLCh kCore[] = {'C', 'o', 'r', 'e', 0};

}   // namespace

// Returns a parser that the caller owns and gives back with release(), or null when Xerces cannot
// start or a setting is refused. inAllowExternalEntities changes two things below: whether default
// resolution is disabled and whether the empty resolver is installed.
xc::DOMLSParser* XMLCreateLSParser(bool inAllowExternalEntities)
{
    if (!XMLEnsureStarted())
        return nullptr;
    try {
        xc::DOMLSParser* parser = new BoundedDOMParser();
        xc::DOMConfiguration* config = parser->getDomConfig();
        config->setParameter(xc::XMLUni::fgXercesSecurityManager, xmldom_Security());
        config->setParameter(xc::XMLUni::fgDOMNamespaces, true);
        // Entity references stay in the tree as nodes of their own, so text that comes from an
        // entity sits below such a node and is not merged into the text around it.
        config->setParameter(xc::XMLUni::fgDOMEntities, true);
        config->setParameter(xc::XMLUni::fgDOMValidate, false);
        // Xerces heeds this setting only while validation is off, so it depends on the line above.
        // It holds even when external entities are allowed.
        config->setParameter(xc::XMLUni::fgXercesLoadExternalDTD, false);
        config->setParameter(xc::XMLUni::fgXercesDisableDefaultEntityResolution, !inAllowExternalEntities);
        static StopOnErrors sStop;
        // setParameter takes an untyped pointer and Xerces casts it back to the interface type, so
        // the cast to exactly that interface must come first. The handler is static because the
        // parser keeps the bare pointer, and it can be shared because it has no state.
        config->setParameter(xc::XMLUni::fgDOMErrorHandler, static_cast<xc::DOMErrorHandler*>(&sStop));
        if (!inAllowExternalEntities) {
            static EmptyEntities sEmpty;
            config->setParameter(xc::XMLUni::fgXercesEntityResolver, static_cast<xc::XMLEntityResolver*>(&sEmpty));
        }
        return parser;
    } catch (...) {
        return nullptr;
    }
}

// The same limits for SAX2, with no choice about external entities: default resolution is off and
// the empty resolver is installed for each reader. The caller deletes the reader.
xc::SAX2XMLReader* XMLCreateSAX2Reader()
{
    if (!XMLEnsureStarted())
        return nullptr;
    try {
        // Held by a unique_ptr until the setup is complete, so a setting that throws does not leak
        // the reader.
        std::unique_ptr<xc::SAX2XMLReader> reader(new BoundedSAX2Reader());
        reader->setProperty(xc::XMLUni::fgXercesSecurityManager, xmldom_Security());
        reader->setFeature(xc::XMLUni::fgSAX2CoreValidation, false);
        reader->setFeature(xc::XMLUni::fgXercesLoadExternalDTD, false);
        reader->setFeature(xc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
        static EmptySAXEntities sEmpty;
        reader->setEntityResolver(&sEmpty);
        return reader.release();
    } catch (...) {
        return nullptr;
    }
}

// The SAX1 counterpart of XMLCreateLSParser, with the same choice about external entities. No
// error handler is installed here, so that is left to the caller. The caller deletes the parser.
xc::SAXParser* XMLCreateProgressiveSAXParser(bool inAllowExternalEntities)
{
    if (!XMLEnsureStarted())
        return nullptr;
    try {
        auto parser = std::make_unique<BoundedSAXParser>();
        parser->setSecurityManager(xmldom_Security());
        // Also needed for setLoadExternalDTD(false) below, which Xerces ignores when it validates.
        parser->setValidationScheme(xc::SAXParser::Val_Never);
        parser->setDoNamespaces(true);
        parser->setDoSchema(false);
        parser->setLoadExternalDTD(false);
        parser->setDisableDefaultEntityResolution(!inAllowExternalEntities);
        if (!inAllowExternalEntities) {
            static EmptyEntities sEmpty;
            parser->setXMLEntityResolver(&sEmpty);
        }
        return parser.release();
    } catch (...) {
        return nullptr;
    }
}

// The formatter writes to inTarget without owning it, so the target must outlive it. An encoding
// Xerces does not know makes the constructor throw, and the answer is null.
std::unique_ptr<xc::XMLFormatter> XMLCreateFormatter(const VString& inEncoding, xc::XMLFormatTarget* inTarget)
{
    if (inTarget == nullptr || inEncoding.GetLength() == 0 || !XMLEnsureStarted())
        return nullptr;
    try {
        static const XMLCh kVersion[] = {'1', '.', '0', 0};
        StXMLText encoding(inEncoding);
        // NoEscapes: markup characters such as "<" go out as they are, so the caller escapes them
        // or picks another mode for the call. UnRep_CharRef: a character the encoding lacks
        // becomes a reference, so an e with an acute accent in US-ASCII is written as "&#xE9;".
        return std::make_unique<xc::XMLFormatter>(encoding.Get(), kVersion, inTarget, xc::XMLFormatter::NoEscapes,
                                                  xc::XMLFormatter::UnRep_CharRef);
    } catch (...) {
        return nullptr;
    }
}

xc::DOMLSInput* XMLCreateTextInput(const VString& inText)
{
    if (!XMLEnsureStarted())
        return nullptr;
    // The characters are copied: the input outlives no caller's text.
    const XMLSize_t bytes = XMLSize_t(inText.GetLength()) * 2;
    // Two bytes more than the text needs, so even an empty text gets a real buffer. For 3
    // characters, 8 bytes are allocated and 6 are given to the source.
    auto* copy = new XMLByte[bytes + 2];
    if (bytes > 0)
        std::memcpy(copy, inText.GetCPointer(), bytes);
    // With true the source takes the buffer over and frees it with delete[], which is why it is
    // allocated with new[]. The wrapper in turn owns the source, so releasing the returned input
    // frees all three.
    auto* source = new xc::MemBufInputSource(copy, bytes, "Blob", true);
    // An encoding set on the source overrides the one the document declares. Text that starts with
    // a declaration of encoding="UTF-8" is still read as the UTF-16 it is held in.
    source->setEncoding(xc::XMLUni::fgUTF16EncodingString);
    return new xc::Wrapper4InputSource(source, true);
}

// Unlike XMLCreateTextInput, this does not copy: inBytes must stay valid and unchanged until the
// parse is over. No encoding is set, so the parser finds it from the byte order mark or the
// declaration.
xc::DOMLSInput* XMLCreateBytesInput(const void* inBytes, size_t inLength, const char* inSystemID)
{
    if (!XMLEnsureStarted())
        return nullptr;
    static const XMLByte kNothing[1] = {0};
    // With length 0 inBytes may be null, so a static byte stands in for it and the source gets a
    // real pointer.
    auto* source = new xc::MemBufInputSource(inLength > 0 ? static_cast<const XMLByte*>(inBytes) : kNothing,
                                             XMLSize_t(inLength), inSystemID, false);
    return new xc::Wrapper4InputSource(source, true);
}

namespace {

// The node that is written: the document for its element.
xc::DOMNode* xmldom_SerializedNode(xc::DOMNode* inNode, bool& outWholeDocument)
{
    outWholeDocument = false;
    if (inNode == nullptr)
        return nullptr;
    if (inNode->getNodeType() == xc::DOMNode::DOCUMENT_NODE) {
        outWholeDocument = true;
        return inNode;
    }
    xc::DOMDocument* doc = inNode->getOwnerDocument();
    // For the root element the whole document is written, so comments, processing instructions and
    // the document type outside the root come along. Any other element, or one not attached to a
    // document's root, is written alone.
    if (doc != nullptr && doc->getDocumentElement() == inNode) {
        outWholeDocument = true;
        return doc;
    }
    return inNode;
}

// Xerces DOM objects are given back with release(), not delete, so the unique_ptrs need these
// deleters.
struct SerializerRelease {
    void operator()(xc::DOMLSSerializer* s) const { s->release(); }
};
struct OutputRelease {
    void operator()(xc::DOMLSOutput* o) const { o->release(); }
};

std::unique_ptr<xc::DOMLSSerializer, SerializerRelease> xmldom_Serializer(bool inIndent, bool inDeclaration)
{
    xc::DOMImplementation* impl = xc::DOMImplementationRegistry::getDOMImplementation(kLS);
    std::unique_ptr<xc::DOMLSSerializer, SerializerRelease> serializer(
        static_cast<xc::DOMImplementationLS*>(impl)->createLSSerializer());
    xc::DOMConfiguration* config = serializer->getDomConfig();
    // Setting a parameter the serializer does not support throws, so it is asked first. Without
    // this check the whole serialisation would fail over a matter of layout.
    if (config->canSetParameter(xc::XMLUni::fgDOMWRTFormatPrettyPrint, inIndent))
        config->setParameter(xc::XMLUni::fgDOMWRTFormatPrettyPrint, inIndent);
    config->setParameter(xc::XMLUni::fgDOMXMLDeclaration, inDeclaration);
    return serializer;
}

}  // namespace

// On each false answer outBytes is empty, so a caller cannot mistake earlier or partial bytes for
// a result. The XML declaration is written only when the whole document is, since it would be
// wrong before a fragment.
bool XMLSerializeToBytes(xc::DOMNode* inNode, bool inIndent, const VString& inEncoding, std::string& outBytes)
{
    outBytes.clear();
    if (inNode == nullptr || !XMLEnsureStarted())
        return false;
    try {
        bool whole = false;
        xc::DOMNode* node = xmldom_SerializedNode(inNode, whole);
        auto serializer = xmldom_Serializer(inIndent, whole);
        xc::DOMImplementation* impl = xc::DOMImplementationRegistry::getDOMImplementation(kLS);
        std::unique_ptr<xc::DOMLSOutput, OutputRelease> output(
            static_cast<xc::DOMImplementationLS*>(impl)->createLSOutput());
        xc::MemBufFormatTarget target;
        output->setByteStream(&target);
        // An empty inEncoding means UTF-8. The same name also goes into the declaration, which
        // keeps it in step with the bytes.
        StXMLText encoding(inEncoding.GetLength() > 0 ? inEncoding : VString("UTF-8"));
        output->setEncoding(encoding);
        if (!serializer->write(node, output.get()))
            return false;
        // The bytes belong to the target and go away with it at the end of this block, so they are
        // copied out here.
        outBytes.assign(reinterpret_cast<const char*>(target.getRawBuffer()), size_t(target.getLen()));
        return true;
    } catch (...) {
        outBytes.clear();
        return false;
    }
}

bool XMLSerializeToText(xc::DOMNode* inNode, bool inIndent, VString& outText)
{
    outText.Clear();
    if (inNode == nullptr || !XMLEnsureStarted())
        return false;
    try {
        bool whole = false;
        xc::DOMNode* node = xmldom_SerializedNode(inNode, whole);
        auto serializer = xmldom_Serializer(inIndent, whole);
        // Writing to a string is done in UTF-16, so a declaration in this text names UTF-16. Use
        // XMLSerializeToBytes when the text is to be stored in another encoding.
        XMLCh* text = serializer->writeToString(node);
        if (text == nullptr)
            return false;
        outText = XMLToVString(text);
        // The string belongs to the caller of writeToString, and it was allocated by Xerces, so
        // Xerces must free it.
        xc::XMLString::release(&text);
        return true;
    } catch (...) {
        outText.Clear();
        return false;
    }
}

// ---------------------------------------------------------------------------
// Element paths

namespace {

// One step of a path: "b[2]" gives the name "b" and index 2, and plain "b" gives index 0. FindNode
// reads 0 as the first such child, while FindNodes reads it as all of them in its last step.
struct PathStep {
    VString fName;
    int32_t fIndex = 0;   // 0: none given
};

// Splits a path into steps ("//" reads as "/", a trailing "/" adds
// nothing); false when an index is not a number of at least 1.
bool xmldom_SplitPath(const VString& inPath, std::vector<PathStep>& outSteps)
{
    outSteps.clear();
    const UniChar* p = inPath.GetCPointer();
    VIndex n = inPath.GetLength();
    VIndex i = (n > 0 && p[0] == '/') ? 1 : 0;
    while (i < n) {
        if (p[i] == '/') {
            ++i;
            continue;
        }
        VIndex end = i;
        while (end < n && p[end] != '/')
            ++end;
        PathStep step;
        VIndex nameEnd = end;
        for (VIndex k = i; k < end; ++k) {
            if (p[k] == '[') {
                nameEnd = k;
                int64_t value = 0;
                VIndex d = k + 1;
                bool digits = false;
                while (d < end && p[d] >= '0' && p[d] <= '9') {
                    value = value * 10 + (p[d] - '0');
                    // Checked after each digit, so the value is at most 0x7FFFFFFF before the next
                    // multiplication by 10. The 64-bit sum cannot overflow, and the cast to
                    // int32_t below loses nothing.
                    if (value > 0x7FFFFFFF)
                        return false;
                    digits = true;
                    ++d;
                }
                // Refuses "b[]", "b[x]", "b[0]" and "b[2" with no closing bracket. One bad step
                // fails the whole path.
                if (!digits || d >= end || p[d] != ']' || value < 1)
                    return false;
                step.fIndex = int32_t(value);
                break;
            }
        }
        step.fName = VString(p + i, nameEnd - i);
        if (step.fName.GetLength() == 0)
            return false;
        outSteps.push_back(step);
        i = end + 1;
    }
    // "" and "/" give no steps and answer false, so after true a caller may use steps[0] without a
    // check.
    return !outSteps.empty();
}

bool xmldom_NameMatches(const xc::DOMNode* inNode, const VString& inName)
{
    StXMLText name(inName);
    bool prefixed = false;
    for (VIndex k = 0; k < inName.GetLength(); ++k)
        prefixed = prefixed || inName.GetCPointer()[k] == ':';
    // A name with a prefix is compared with the name as written, so "x:b" matches that prefix
    // whatever URI it stands for. A name without one is compared with the local name, so "b" also
    // matches an element written "x:b".
    const XMLCh* own = prefixed ? inNode->getNodeName() : inNode->getLocalName();
    // Elements made without a namespace, as CreateElement does when it finds none, have no local
    // name, so their plain node name is compared instead.
    if (own == nullptr)
        own = inNode->getNodeName();
    return xc::XMLString::equals(own, name.Get());
}

// The n-th child element of that name, or null; outCount is how many there are.
xc::DOMElement* xmldom_NthChild(xc::DOMElement* inParent, const VString& inName, int32_t inIndex, int32_t& outCount)
{
    // The loop does not stop at the match, because callers need the full count to know how many
    // elements to add. Index 0 matches nothing and so only counts. For children a, b, a, index 2
    // of "a" gives the last one and a count of 2.
    outCount = 0;
    xc::DOMElement* found = nullptr;
    for (xc::DOMNode* c = inParent->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (c->getNodeType() == xc::DOMNode::ELEMENT_NODE && xmldom_NameMatches(c, inName)) {
            ++outCount;
            if (outCount == inIndex)
                found = static_cast<xc::DOMElement*>(c);
        }
    }
    return found;
}

}  // namespace

// Walks down from inStart, whose own name must match the first step, so a path begins with the
// start element and not with its child. inCreate adds missing elements on the way; inCreateLast
// appends a new last element even when one exists. When a later step fails, elements already added
// stay in the tree.
xc::DOMElement* VXmlPrefs::FindNode(xc::DOMElement* inStart, const VString& inPath, bool inCreate,
                                    bool inCreateLast) const
{
    if (inStart == nullptr)
        return nullptr;
    std::vector<PathStep> steps;
    if (!xmldom_SplitPath(inPath, steps))
        return nullptr;
    try {
        if (!xmldom_NameMatches(inStart, steps[0].fName))
            return nullptr;
        xc::DOMElement* current = inStart;
        xc::DOMDocument* doc = inStart->getOwnerDocument();
        for (size_t s = 1; s < steps.size(); ++s) {
            const PathStep& step = steps[s];
            const int32_t index = step.fIndex > 0 ? step.fIndex : 1;
            int32_t count = 0;
            const bool last = s + 1 == steps.size();
            if (last && inCreateLast) {
                (void)xmldom_NthChild(current, step.fName, 0, count);
                // Fills up with empty elements so that the new one gets the wanted index. For
                // "b[4]" with one b present, two empty ones are added and the element made below
                // is the fourth. When enough exist already, nothing is filled and the new one
                // simply goes last.
                while (inCreate && step.fIndex > 0 && count < step.fIndex - 1) {
                    xc::DOMElement* empty = IXMLDomWrapper::CreateElement(doc, current, step.fName);
                    if (empty == nullptr)
                        return nullptr;
                    current->appendChild(empty);
                    ++count;
                }
                xc::DOMElement* made = IXMLDomWrapper::CreateElement(doc, current, step.fName);
                if (made == nullptr)
                    return nullptr;
                current->appendChild(made);
                return made;
            }
            xc::DOMElement* next = xmldom_NthChild(current, step.fName, index, count);
            // A null result means there are fewer than index children of that name, so counting up
            // from count reaches index. For "b[3]" with one b, the second is added as a filler and
            // the third becomes the next step.
            while (next == nullptr && inCreate) {
                xc::DOMElement* made = IXMLDomWrapper::CreateElement(doc, current, step.fName);
                if (made == nullptr)
                    return nullptr;
                current->appendChild(made);
                if (++count == index)
                    next = made;
            }
            if (next == nullptr)
                return nullptr;
            current = next;
        }
        return current;
    } catch (...) {
        return nullptr;
    }
}

// Collects the matches of the last step under one parent; it does not branch at earlier steps. For
// "a/b[2]/c" it gives the c children of the second b. A bad path, a missing parent or an exception
// leaves outNodes empty.
void VXmlPrefs::FindNodes(xc::DOMElement* inStart, const VString& inPath, std::vector<xc::DOMElement*>& outNodes) const
{
    outNodes.clear();
    if (inStart == nullptr)
        return;
    std::vector<PathStep> steps;
    if (!xmldom_SplitPath(inPath, steps))
        return;
    try {
        if (steps.size() == 1) {
            if (xmldom_NameMatches(inStart, steps[0].fName))
                outNodes.push_back(inStart);
            return;
        }
        // Every step but the last picks one element.
        VString head;
        // Puts the path together again without its last step, indexes included, so that FindNode
        // can do the walk: "a/b[2]/c" becomes "a/b[2]". Steps without an index stay without one
        // and mean the first child there.
        for (size_t s = 0; s + 1 < steps.size(); ++s) {
            if (s > 0)
                head.AppendCString("/");
            head.AppendString(steps[s].fName);
            if (steps[s].fIndex > 0) {
                head.AppendCString("[");
                head.AppendLong8(steps[s].fIndex);
                head.AppendCString("]");
            }
        }
        // Both create flags are false, so a search does not change the document.
        xc::DOMElement* parent = FindNode(inStart, head, false, false);
        if (parent == nullptr)
            return;
        const PathStep& last = steps.back();
        int32_t count = 0;
        for (xc::DOMNode* c = parent->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
            if (c->getNodeType() == xc::DOMNode::ELEMENT_NODE && xmldom_NameMatches(c, last.fName)) {
                ++count;
                // With index 0 each child of that name is taken, in document order; otherwise just
                // the one whose running count equals the index.
                if (last.fIndex == 0 || last.fIndex == count)
                    outNodes.push_back(static_cast<xc::DOMElement*>(c));
            }
        }
    } catch (...) {
        outNodes.clear();
    }
}

// A null inNode means the document held in fDocument. With outText the result goes there and
// inEncoding plays no part. Without it the bytes go to fOutput, replacing those of the call
// before.
bool VXmlPrefs::SerializeInXml(bool inIndent, xc::DOMNode* inNode, VString* outText, const VString& inEncoding)
{
    xc::DOMNode* node = inNode;
    if (node == nullptr)
        node = fDocument;
    if (node == nullptr)
        return false;
    if (outText != nullptr)
        return XMLSerializeToText(node, inIndent, *outText);
    return XMLSerializeToBytes(node, inIndent, inEncoding, fOutput);
}

// ---------------------------------------------------------------------------
// Elements and attributes

namespace {

// The namespace standard ties the prefixes "xml" and "xmlns" to these two URIs. The DOM raises an
// error when such a prefix comes with any other URI, so the texts must stay exact.
const XMLCh kXMLNamespace[] = {'h', 't', 't', 'p', ':', '/', '/', 'w', 'w', 'w', '.', 'w', '3', '.', 'o', 'r', 'g',
                               '/', 'X', 'M', 'L', '/', '1', '9', '9', '8', '/', 'n', 'a', 'm', 'e', 's', 'p', 'a',
                               'c', 'e', 0};
const XMLCh kXMLNSNamespace[] = {'h', 't', 't', 'p', ':', '/', '/', 'w', 'w', 'w', '.', 'w', '3', '.', 'o', 'r',
                                 'g', '/', '2', '0', '0', '0', '/', 'x', 'm', 'l', 'n', 's', '/', 0};

}  // namespace

// Creates the element but does not insert it; the caller appends it. inParent serves only to look
// up the namespace the name would have at that place. Null comes back for an invalid name as well
// as for a null document.
xc::DOMElement* IXMLDomWrapper::CreateElement(xc::DOMDocument* inDocument, xc::DOMElement* inParent,
                                              const VString& inName)
{
    if (inDocument == nullptr || !XMLIsValidName(inName))
        return nullptr;
    try {
        StXMLText name(inName);
        int colon = xc::XMLString::indexOf(name.Get(), xc::chColon);
        const XMLCh* ns = nullptr;
        if (inParent != nullptr) {
            if (colon > 0) {
                // The prefix is copied because the lookup needs text that ends in a zero, and
                // inside the name it is followed by the colon. For "x:b" the copy is "x".
                std::u16string prefix(reinterpret_cast<const char16_t*>(name.Get()), size_t(colon));
                ns = inParent->lookupNamespaceURI(reinterpret_cast<const XMLCh*>(prefix.c_str()));
            } else {
                // A null prefix asks for the default namespace in force at the parent, so an
                // unprefixed child joins the namespace its siblings would have when read from a
                // file.
                ns = inParent->lookupNamespaceURI(nullptr);
            }
        }
        // A prefix that is not declared at the parent does not fail: the element is made without a
        // namespace and keeps the full name, prefix included.
        if (ns != nullptr && *ns != 0)
            return inDocument->createElementNS(ns, name);
        return inDocument->createElement(name);
    } catch (...) {
        return nullptr;
    }
}

// Sets or replaces one attribute. A name the DOM refuses throws inside and gives false. outIsID
// only reports that the name is an identifier's; the attribute is not registered as one with the
// DOM here.
bool IXMLDomWrapper::SetNodeElementAttribute(xc::DOMElement* inElement, const VString& inName, const VString& inValue,
                                             bool, bool& outIsID)
{
    outIsID = false;
    if (inElement == nullptr || inName.GetLength() == 0)
        return false;
    try {
        StXMLText name(inName);
        StXMLText value(inValue);
        // Namespace declarations must carry their own namespace, because the lookup in
        // CreateElement recognises them by it. The character after "xmlns" is checked so that a
        // name like "xmlnsfoo" remains an ordinary attribute; index 5 is at worst the closing
        // zero.
        if (xc::XMLString::startsWith(name.Get(), xc::XMLUni::fgXMLNSString) &&
            (name.Get()[5] == 0 || name.Get()[5] == xc::chColon))
            inElement->setAttributeNS(kXMLNSNamespace, name, value);
        else if (xc::XMLString::startsWith(name.Get(), xc::XMLUni::fgXMLString) && name.Get()[3] == xc::chColon)
            inElement->setAttributeNS(kXMLNamespace, name, value);
        else
            inElement->setAttribute(name, value);
        outIsID = inName.EqualToStringRaw(VString("id")) || inName.EqualToStringRaw(VString("xml:id"));
        return true;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Value bags

void ReadBagFromDomXML(xc::DOMNode* inNode, VValueBag& outBag)
{
    // Only elements are read. Attributes become strings and child elements become child bags,
    // while text, comments and other nodes are left out. outBag is not cleared first, so the
    // caller passes an empty one to get just this element.
    if (inNode == nullptr || inNode->getNodeType() != xc::DOMNode::ELEMENT_NODE)
        return;
    xc::DOMNamedNodeMap* attributes = inNode->getAttributes();
    for (XMLSize_t i = 0; attributes != nullptr && i < attributes->getLength(); ++i) {
        xc::DOMNode* a = attributes->item(i);
        // Kept in a variable because the key refers to these bytes and does not own them; a
        // temporary string would be gone before SetString used the key.
        std::string name = XMLToVString(a->getNodeName()).ToStdString();
        (void)outBag.SetString(VValueBag::StKey(name.data(), name.size()), XMLToVString(a->getNodeValue()));
    }
    for (xc::DOMNode* c = inNode->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (c->getNodeType() != xc::DOMNode::ELEMENT_NODE)
            continue;
        VRefPtr<VValueBag> child = AdoptRef(new VValueBag());
        // The child is filled completely before it is added. The recursion goes as deep as the
        // elements are nested.
        ReadBagFromDomXML(c, *child);
        std::string name = XMLToVString(c->getNodeName()).ToStdString();
        (void)outBag.AddElement(VValueBag::StKey(name.data(), name.size()), child.Get());
    }
}

// The reverse of ReadBagFromDomXML: adds the bag's content to an element the caller has made,
// leaving children already there in place. Attributes go first, so that namespace declarations
// among them are in force when the children are created below.
void WriteBagToDomXML(const VValueBag& inBag, xc::DOMElement* inElement)
{
    if (inElement == nullptr)
        return;
    VString name, text;
    for (VIndex i = 1; i <= inBag.GetAttributesCount(); ++i) {
        const VValueSingle* value = inBag.GetNthAttribute(i, &name);
        // Cleared for each attribute, so a null value is written as empty text and not as the
        // value of the attribute before it.
        text.Clear();
        if (value != nullptr)
            value->GetString(text);
        bool isID = false;
        (void)IXMLDomWrapper::SetNodeElementAttribute(inElement, name, text, false, isID);
    }
    for (VIndex i = 1; i <= inBag.GetElementNamesCount(); ++i) {
        const VBagArray* list = inBag.GetNthElementNames(i, &name);
        for (VIndex k = 1; list != nullptr && k <= list->GetCount(); ++k) {
            xc::DOMElement* child =
                IXMLDomWrapper::CreateElement(inElement->getOwnerDocument(), inElement, name);
            // A bag name that is not a valid XML name gives no element. That child is left out
            // with all it contains, and the others are still written.
            if (child == nullptr)
                continue;
            // Attached before it is filled: the namespace lookup for deeper elements climbs
            // through the parents, and from a detached child it would not reach the declarations
            // above.
            inElement->appendChild(child);
            WriteBagToDomXML(*list->GetNth(k), child);
        }
    }
}

}  // namespace ovak
