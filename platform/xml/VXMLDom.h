// The DOM side of the XML layer, over Xerces-C: starting the library, texts
// between Xerces and VString, XML 1.0 name checks, supported encodings, the
// load-and-save parser with the layer's safety settings (bounded entity
// expansion, default entity resolution off), serialisation, element paths
// (VXmlPrefs), element and attribute creation (IXMLDomWrapper) and value
// bags read from and written to DOM elements; and for the SAX commands, the
// progressive SAX parser with the same safety settings and the formatter
// that transcodes written text into a document's encoding.
// Thread rule: a DOM document and its parser belong to one task.
#pragma once

#include <string>
#include <vector>

#include <memory>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>

#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"

namespace ovak {

class VValueBag;

namespace xc = XERCES_CPP_NAMESPACE;

// Entities expanded in one parse before the parser stops with an error.
constexpr XMLSize_t kXMLEntityExpansionLimit = 10000;
// Characters of internal entity text expanded in one parse before the
// parser stops with the same error: a few large entities referenced many
// times stay under the count yet build gigabytes.
constexpr XMLSize_t kXMLEntityExpansionSizeLimit = 10 * 1024 * 1024;

// The size limit of the parsers made from now on (the setting; 0 restores
// the default). Thread rule: any task; a parse keeps the limit it began with.
void XMLSetEntityExpansionSizeLimit(XMLSize_t inCharacters);
XMLSize_t XMLGetEntityExpansionSizeLimit();

// Starts Xerces once per process (never terminated); false when it cannot.
bool XMLEnsureStarted();
VString XMLToVString(const XMLCh* inText);

// A zero-terminated Xerces copy of a text, alive as long as the object.
class StXMLText {
public:
    explicit StXMLText(const VString& inText);
    const XMLCh* Get() const { return reinterpret_cast<const XMLCh*>(fText.c_str()); }
    operator const XMLCh*() const { return Get(); }

private:
    std::u16string fText;
};

// True when the whole text is an XML 1.0 Name.
bool XMLIsValidName(const VString& inName);

namespace XML8ZUtils {
// True when the XML library can write text in that encoding.
bool isSupportedEncoding(const VString& inEncoding);
}  // namespace XML8ZUtils

// A load-and-save parser in synchronous mode with the layer's settings:
// the security manager (entity expansion bounded by
// kXMLEntityExpansionLimit, and by the size limit above), namespaces and entities on, validation and
// external DTD loading off, an error handler that stops at the first error
// and, unless inAllowExternalEntities, the parser's default resolution of
// external entities disabled and a resolver that gives every external
// entity an empty body. Callers may install their own handler and
// resolver. The caller releases the parser.
// Null when Xerces cannot start.
xc::DOMLSParser* XMLCreateLSParser(bool inAllowExternalEntities);

// A SAX parser for progressive parsing (parseFirst / parseNext) with the
// same safety settings: the security manager, no validation, no external
// DTD and, unless inAllowExternalEntities, default entity resolution off and
// every external entity given an empty body. The caller installs its
// handlers and deletes the parser. Null when Xerces cannot start.
xc::SAXParser* XMLCreateProgressiveSAXParser(bool inAllowExternalEntities);

// A SAX2 reader with the same safety settings and external entities never
// fetched: the security manager, no validation, no external DTD, default
// entity resolution off and every external entity given an empty body. The
// caller sets its features and handlers and deletes the reader. Null when
// Xerces cannot start.
xc::SAX2XMLReader* XMLCreateSAX2Reader();

// A formatter that writes into inTarget in the named encoding (XML 1.0,
// no escaping until the caller asks for it per call, characters the
// encoding cannot hold written as character references). Null when the
// encoding is unknown to the library.
std::unique_ptr<xc::XMLFormatter> XMLCreateFormatter(const VString& inEncoding, xc::XMLFormatTarget* inTarget);

// An input over the UTF-16 characters of a text (system identifier "Blob").
xc::DOMLSInput* XMLCreateTextInput(const VString& inText);
// An input over bytes that the caller keeps alive during the parse.
xc::DOMLSInput* XMLCreateBytesInput(const void* inBytes, size_t inLength, const char* inSystemID = "Blob");

// Serialises a node: the document node, or the document's element, writes
// the whole document with its XML declaration; any other node is written
// alone. Bytes in the named encoding (UTF-8 when empty). False on failure.
bool XMLSerializeToBytes(xc::DOMNode* inNode, bool inIndent, const VString& inEncoding, std::string& outBytes);
// The same as UTF-16 text; a declaration names "UTF-16".
bool XMLSerializeToText(xc::DOMNode* inNode, bool inIndent, VString& outText);

// A record kept as one element with a child element a field, whose text is
// the field's value. Subclasses name the fields (from 1) and hold the values.
class VXmlComplexNode : public VObject {
public:
    VXmlComplexNode(const VString& inNodeName, uint32_t inFieldCount) : fNodeName(inNodeName), fFieldCount(inFieldCount)
    {}
    ~VXmlComplexNode() override = default;
    // A new, empty node of the same class.
    virtual VXmlComplexNode* CreateInstance() const = 0;
    virtual void GetFieldName(uint32_t inIndex, VString& outName) const = 0;
    virtual void GetFieldValue(uint32_t inIndex, VString& outValue) const = 0;
    virtual void SetFieldValue(uint32_t inIndex, const VString& inValue) = 0;
    const VString& GetNodeName() const { return fNodeName; }
    uint32_t GetFieldCount() const { return fFieldCount; }

private:
    VString fNodeName;
    uint32_t fFieldCount;
};

// Element paths and serialisation over one DOM document.
class VXmlPrefs {
public:
    VXmlPrefs() = default;
    ~VXmlPrefs();
    VXmlPrefs(const VXmlPrefs&) = delete;
    VXmlPrefs& operator=(const VXmlPrefs&) = delete;
    // Attaches the wrapper to a document it does not own (null detaches).
    void InitFromXercesDoc(xc::DOMDocument* inDocument) { fDocument = inDocument; }
    xc::DOMDocument* GetDocument() const { return fDocument; }

    // Resolves an element path from inStart: the first step names inStart
    // itself, later steps its child elements; "[n]" picks the n-th child of
    // that name (from 1), the first without it; a leading "/" changes
    // nothing. A step without prefix compares with the local name, one with
    // a prefix with the qualified name. With inCreate, missing elements are
    // appended (enough of them for "[n]"); with inCreateLast the last step
    // always appends a new element (after empty ones when "[n]" asks for
    // more). Null when the path leads nowhere.
    xc::DOMElement* FindNode(xc::DOMElement* inStart, const VString& inPath, bool inCreate, bool inCreateLast) const;
    // Every element matched by the last step (all of that name, or the one
    // that "[n]" picks).
    void FindNodes(xc::DOMElement* inStart, const VString& inPath, std::vector<xc::DOMElement*>& outNodes) const;

    // Serialises inNode (the whole document for null or the document's
    // element) into outText when given, else into the wrapper's output bytes.
    bool SerializeInXml(bool inIndent, xc::DOMNode* inNode, VString* outText, const VString& inEncoding);
    const std::string& GetOutput() const { return fOutput; }

    // The settings store over the document (VXmlPrefs.cpp). Parsing keeps
    // the parser and its document until Clear or destruction; a parse error
    // leaves an empty store and its message, ending with the line and
    // column, in GetLastError. Null or empty text empties the store.
    void Clear();
    [[nodiscard]] bool InitFromXml(const char* inText, bool inValidate = false);
    [[nodiscard]] bool InitFromXml(const void* inBytes, size_t inLength, bool inValidate = false);
    const VString& GetLastError() const { return fLastError; }
    // The namespace of the root element when the store makes a document.
    void SetGlobalCreationNamespace(const char* inNamespace);

    // Values by slash path from the document element ("/Root/A/B[2]"; the
    // leading "/" is optional). Setters create the missing elements, and the
    // document itself when the store is empty; a first step that is not the
    // root's name answers false and changes nothing.
    bool GetNodeText(const VString& inPath, VString& outText) const;
    bool SetNodeText(const VString& inPath, const VString& inText);
    bool GetNodeLong(const VString& inPath, int32_t& outValue) const;
    bool SetNodeLong(const VString& inPath, int32_t inValue);
    // "true" and "false" in any case; other texts answer false.
    bool GetNodeBool(const VString& inPath, bool& outValue) const;
    bool SetNodeBool(const VString& inPath, bool inValue);
    // A time of day (or a duration below a day) as a date-time text whose
    // time part is read back: hours, minutes and seconds.
    bool GetNodeHour(const VString& inPath, VDuration& outTimeOfDay) const;
    bool SetNodeHour(const VString& inPath, const VDuration& inTimeOfDay);
    // P/ItemsCount and P/Item1 ... P/ItemN; a shorter list written removes
    // the surplus items with their indentation.
    bool GetNodeArrayText(const VString& inPath, std::vector<VString>& outTexts) const;
    bool GetNodeArrayLong(const VString& inPath, std::vector<int32_t>& outValues) const;
    bool SetNodeArrayText(const VString& inPath, const std::vector<VString>& inTexts);
    // A complex node at a path: reading sets each field whose element holds
    // a text (true when one did); writing creates what is missing.
    bool GetComplexNode(const VString& inPath, VXmlComplexNode& ioNode) const;
    bool SetComplexNode(const VString& inPath, const VXmlComplexNode& inNode);
    // Repeated complex nodes P/I[1], P/I[2], ...: reading makes instances of
    // the prototype while they read (false, and the array empty, when none
    // does); writing names the items after the first node, skips empty
    // entries (their place still counts) and leaves items beyond the array.
    bool GetNodeArrayComplexNode(const VString& inPath, const VString& inItemName, const VXmlComplexNode& inPrototype,
                                 std::vector<std::unique_ptr<VXmlComplexNode>>& outNodes) const;
    bool SetNodeArrayComplexNode(const VString& inPath, const std::vector<std::unique_ptr<VXmlComplexNode>>& inNodes);

    // The store bound to a file: a missing file gives an empty store and
    // true; saving writes only when the bytes differ (an empty document
    // deletes the file). Files are written through a temporary and a rename.
    void SetFile(const VFilePath& inFile) { fFile = inFile; }
    const VFilePath& GetFile() const { return fFile; }
    [[nodiscard]] bool InitFromXmlFile(bool inValidate = false);
    [[nodiscard]] bool SaveOnDisk();

private:
    xc::DOMElement* _FindFromRoot(const VString& inPath, bool inCreate);

    xc::DOMDocument* fDocument = nullptr;
    std::string fOutput;
    xc::DOMLSParser* fParser = nullptr;   // owns fDocument when set
    xc::DOMErrorHandler* fErrorHandler = nullptr;
    bool fOwnsDocument = false;   // a document the store made
    VString fLastError;
    VString fCreationNamespace;
    VFilePath fFile;
};

class IXMLDomWrapper {
public:
    // Makes an element named inName for the document, in the namespace its
    // prefix (or the default namespace) has at inParent. Null on failure.
    static xc::DOMElement* CreateElement(xc::DOMDocument* inDocument, xc::DOMElement* inParent, const VString& inName);
    // Sets an attribute; outIsID tells whether it is an identifier attribute
    // ("id" or "xml:id"). False when the DOM refuses it.
    static bool SetNodeElementAttribute(xc::DOMElement* inElement, const VString& inName, const VString& inValue,
                                        bool inUnused, bool& outIsID);
};

// The element's attributes become the bag's, its child elements its
// elements (recursively).
void ReadBagFromDomXML(xc::DOMNode* inNode, VValueBag& outBag);
// The bag's attributes and elements are written into the element.
void WriteBagToDomXML(const VValueBag& inBag, xc::DOMElement* inElement);

}  // namespace ovak
