// The XML manager of a language process and its settings: the registry of
// the DOM documents a process parsed or created, the element references
// that name their nodes, the conversions between language values and XML
// text, and the operations every XML command shares (errors, name and path
// checks, attribute arrays).
//
// Element references are texts of 32 uppercase hexadecimal characters: the
// document's identity, then the node's. Identities are 64-bit numbers the
// manager hands out once and never reuses, looked up in its own tables, so a
// stale, foreign or made-up reference never reaches a node.
// Thread rule: a manager and its documents belong to one process's task.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include <xercesc/dom/DOM.hpp>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/xml/VXMLDom.h"
#include "values/calling/Runtime8zLink.h"

template <int N>
struct champvar_template;
class VDataSource;
class VDBLanguageContext_interpreted;

namespace ovak {

class VParamVariableHold;
class VXMLMgr;
class XML8ZDoc;
class XML8ZSaxReader;
class XML8ZSaxWriter;

// Kinds of values written as XML text.
enum eXMLEncoding : int32_t { eXMLEncoding_Escaped = 1, eXMLEncoding_Raw = 2 };
using eXMLDateEncoding = int32_t;
using eXMLTimeEncoding = int32_t;

class VXMLSettings : public VObject {
public:
    VString fEncoding{"UTF-8"};
    bool fIndent = true;
    bool fStandalone = false;
    int32_t fStringEncoding = eXMLEncoding_Escaped;
    eXMLDateEncoding fDateEncoding = 1;
    eXMLTimeEncoding fTimeEncoding = 1;
    bool fBinaryDataURI = false;
    bool fPictureAsPNG = true;
    bool fNameDiacritical = true;
};

// Error codes of the XML commands.
enum : int32_t {
    kXMLErr_SAXException = -9937,
    kXMLErr_Parse = -9935,
    kXMLErr_SAXFatal = -9934,
    kXMLErr_SAXError = -9933,
    kXMLErr_NoAttributeAtIndex = -9931,
    kXMLErr_NoAttributeNamed = -9930,
    kXMLErr_ChildIndex = -9929,
    kXMLErr_NoChildNamed = -9928,
    kXMLErr_UnknownDocument = -9927,
    kXMLErr_BadReference = -9926,
    kXMLErr_PathLeadsNowhere = -9925,
    kXMLErr_BadAttributeName = -9923,
    kXMLErr_AttributeWithoutValue = -9922,
    kXMLErr_NotAtStart = -9921,
    kXMLErr_NoEvent = -9920,
    kXMLErr_BadOption = -9919,
    kXMLErr_BadName = -9918,
    kXMLErr_BadArray = -9917,
    kXMLErr_NoOpenElement = -9916,
    kXMLErr_NoDocument = -9915,
    kXMLErr_DOM = -9760,
    kXMLErr_Memory = -108,
    kXMLErr_CannotWrite = -45,
    kXMLErr_WriteFailed = -36,
};

// The detail of a parser's message: the message, the line and the column.
VString XMLParserMessage(const VString& inMessage, int64_t inLine, int64_t inColumn);

// The parse's error handler: keeps the last message and raises the parser's
// errors and fatal errors as -9935 on the block that parses.
class DOM8ZImplErrorHandler : public xc::DOMErrorHandler {
public:
    bool handleError(const xc::DOMError& inError) override;

    calcblock* fBlock = nullptr;
    VString fMessage;
    int32_t fLine = 0;
    int32_t fColumn = 0;
    int32_t fSeverity = 0;   // the DOM severity plus one; 0 when nothing was reported
};

// The slots of a document's recorded nodes by node: open addressing over a
// power-of-two table, so that a look touches one line of memory (a node-based
// hash map took a bucket and a node per look, both cache misses in a walk
// over a large document). Slots count from 1; 0 means absent.
class XMLNodeSlotTable {
public:
    uint32_t Find(const void* inNode) const;
    // The node must be absent.
    void Insert(const void* inNode, uint32_t inSlot);
    // The node's slot; when absent, the node is inserted with inSlot, which
    // is answered.
    uint32_t FindOrInsert(const void* inNode, uint32_t inSlot);
    // The node's slot, which it no longer has, or 0.
    uint32_t Erase(const void* inNode);
    void Clear();

private:
    struct Entry {
        const void* fNode;
        uint32_t fSlot;
    };
    size_t _Home(const void* inNode) const;
    void _Grow();

    std::vector<Entry> fEntries;   // empty, or a power of two of them
    size_t fCount = 0;
};

// One registered DOM document.
class XML8ZDoc : public VObject {
public:
    XML8ZDoc(VXMLMgr* inManager, uint64_t inID, xc::DOMLSParser* inParser, xc::DOMDocument* inDocument,
             xc::DOMNode* inRoot, DOM8ZImplErrorHandler* inErrorHandler);
    ~XML8ZDoc() override;

    // Hands the document over to the caller, who then owns it (and
    // normally unregisters the record): the parser that built it gives it
    // up and is released; the record keeps no document, root or node, so
    // no reference to it resolves any more. Null when it had none.
    xc::DOMDocument* ForgetDocument();
    // Forgets a node (and with inRecursive everything below it) before it
    // leaves the document: its reference stops being honoured and its
    // identifier attribute is removed. The root is forgotten too.
    void Unregister(xc::DOMNode* inNode, bool inRecursive);
    // The DOM replaced a node by another (a renamed element can be a new
    // node): its reference now names the new one.
    void ReplaceNode(xc::DOMNode* inOld, xc::DOMNode* inNew);
    // The element whose identifier attribute has that value, or null.
    xc::DOMElement* GetNodeElementById(const VString& inID);
    void BuildMapNodeId();

    // The identity of a node, recorded on first use (0 for null).
    uint64_t RecordNode(xc::DOMNode* inNode);
    xc::DOMNode* FindNode(uint64_t inID) const;
    bool IsRecorded(xc::DOMNode* inNode) const { return inNode != nullptr && fNodes.Find(inNode) != 0; }

    uint64_t GetID() const { return fID; }
    VXMLMgr* GetManager() const { return fManager; }

    VXMLSettings fSettings;
    VString fDocTypePublicID;
    VString fDocTypeSystemID;
    VString fDocTypeName;
    VString fXMLVersion;
    VString fDocumentURI;
    xc::DOMLSParser* fParser = nullptr;
    xc::DOMDocument* fDocument = nullptr;
    xc::DOMNode* fRoot = nullptr;
    std::unique_ptr<VXmlPrefs> fPrefs;
    std::unique_ptr<DOM8ZImplErrorHandler> fErrorHandler;
    calcblock* fCurrentBlock = nullptr;
    bool fIdMapDirty = true;

private:
    void _Forget(xc::DOMNode* inNode);
    // The slot of a node identity of this document (from 1), or 0.
    size_t _Slot(uint64_t inID) const;

    VXMLMgr* fManager;
    uint64_t fID;
    // A node's identity holds the document's number in its high half and the
    // node's slot in its low half: a reference resolves with one look into
    // the slots, and a slot whose node went stays empty for good.
    XMLNodeSlotTable fNodes;
    std::vector<xc::DOMNode*> fNodeSlots;
    // The slot of the node a reference named last (0 before any).
    mutable size_t fNearSlot = 0;
};

class VXMLMgr : public VObject, public IRefCountable {
public:
    VXMLMgr();
    ~VXMLMgr() override;

    // The manager and settings of the calling process (made on first use);
    // null without a language context.
    static VXMLMgr* Get(runtime8zLink* inLink);
    // The same for a process the caller has looked up.
    static VXMLMgr* Get(VDBLanguageContext_interpreted* inContext);
    static VXMLSettings* GetProcessSettings(runtime8zLink* inLink);

    XML8ZDoc* RegisterDOM(xc::DOMLSParser* inParser, xc::DOMDocument* inDocument, xc::DOMNode* inRoot,
                          DOM8ZImplErrorHandler* inErrorHandler);
    void UnRegisterDOM(XML8ZDoc* inDocument);
    XML8ZDoc* FindDocument(uint64_t inID) const;
    bool IsRegistered(const XML8ZDoc* inDocument) const;
    size_t CountDocuments() const { return fDocuments.size(); }
    // A fresh identity, never handed out before by any manager of the
    // application, so that a reference of one process names nothing in another.
    static uint64_t NewID();

    bool fAllowExternalEntities = false;

    // SAX writers and readers by document reference number. GetSaxWriter
    // answers the writer of parameter 1's document, creating it (and
    // writing its prologue) in inEncoding when there is none; null with
    // outError set when it cannot be had.
    XML8ZSaxWriter* GetSaxWriter(runtime8zLink* inLink, const VString& inEncoding, int32_t& outError);
    // A new writer for an open, empty document at position 0; -9915, -9921
    // or -9919 otherwise. A writer already registered under the number is
    // replaced.
    XML8ZSaxWriter* CreateSaxWriter(runtime8zLink* inLink, int32_t inReference, const VXMLSettings& inSettings,
                                    int32_t& outError);
    XML8ZSaxWriter* FindSaxWriter(int32_t inReference) const;
    void UnRegisterSaxWriter(int32_t inReference);
    // A new, initialised reader for the document, or null.
    XML8ZSaxReader* RegisterSaxReader(runtime8zLink* inLink, int32_t inReference);
    XML8ZSaxReader* GetSaxReader(int32_t inReference) const;
    void UnRegisterSaxReader(int32_t inReference);

    // Raises an XML language error (list 93, entry inIndex: 1 for parser
    // errors, 2 for the others) with an optional detail.
    static void XML8ZError(calcblock* inBlock, int inIndex, int32_t inCode, const VString* inDetail = nullptr);
    static bool IsValidElementName(const VString& inName) { return XMLIsValidName(inName); }
    // Checks an element path; outIsPath tells whether the text is a path
    // at all (holds "/" or "[") rather than a plain name, which passes.
    static bool IsValidPath(const VString& inPath, bool* outIsPath);
    // Writes names into array parameter inFirst and values into inFirst + 1
    // (when the command has them); false after raising -9917.
    static bool GetXMLAttributesParameters(std::span<const VString> inNames, std::span<const VString> inValues,
                                           int inFirst, runtime8zLink* inLink);

    // Value cells to XML text and back.
    static bool CvToText(const champvar_template<256>& inValue, VString& outText, bool inWithHeader,
                         const VXMLSettings& inSettings, bool inBinaryAsText);
    static bool GetXMLTextParam(runtime8zLink* inLink, int inNumber, VString& outText, bool inWithHeader,
                                const VXMLSettings& inSettings, bool inBinaryAsText);
    static void SetTextParam(const VString& inText, VDataSource* inSource);
    // The same for a target whose current kind the caller has read.
    static void SetTextParam(const VString& inText, VDataSource* inSource, uint8_t inKind);
    static void SetTextParam(const VString& inText, runtime8zLink* inLink, int inNumber);
    // Stores the text into a variable that holds text or nothing yet, in
    // its own cell, as SetTextParam would; false, with nothing done, for any
    // other target (the caller then goes through SetTextParam).
    static bool StoreTextInPlace(const VString& inText, VDataSource* inSource);
    // The same for a parameter's variable held for the command.
    static bool StoreTextInPlace(const VString& inText, VParamVariableHold& ioHeld);

private:
    std::map<uint64_t, XML8ZDoc*> fDocuments;
    // The document found last (null once it is unregistered).
    mutable XML8ZDoc* fLastDocument = nullptr;
    std::map<int32_t, std::unique_ptr<XML8ZSaxWriter>> fSaxWriters;
    std::map<int32_t, std::unique_ptr<XML8ZSaxReader>> fSaxReaders;
};

// The text of the line being executed (empty when none).
void GetLineMethod(runtime8zLink* inLink, VString& outText);

// References.
constexpr int kXMLReferenceLength = 32;
void BuildNodeRef(XML8ZDoc* inDocument, xc::DOMNode* inNode, VString& outText);
void ReturnNodeRef(runtime8zLink* inLink, XML8ZDoc* inDocument, xc::DOMNode* inNode);
// The only way back from a text to a node: null results for anything that
// names no recorded node of a document registered with inManager.
void ExtractNodeInfoFromReference(const VString& inText, XML8ZDoc*& outDocument, xc::DOMNode** outNode,
                                  bool inConvertDocument, VXMLMgr* inManager);
bool IsValidDOMNodeReference(const VString& inText, VXMLMgr* inManager);

// Value bags over elements, for the import and export settings.
VValueBag* CreateBagFromDOMNode(const VString& inText, VXMLMgr* inManager);
bool WriteBagToDOMNode(const VString& inText, const VValueBag* inBag, VXMLMgr* inManager);

// Resolves a command's reference parameter and binds its document to the
// command's block for the command's duration.
class StUseXML8ZDoc {
public:
    // Parameter 1; no error when it names nothing.
    StUseXML8ZDoc(runtime8zLink* inLink, bool inConvertDocument);
    // Parameter n into outNode; -9926 when it names no recorded node.
    StUseXML8ZDoc(runtime8zLink* inLink, xc::DOMNode*& outNode, int inNumber, bool inConvertDocument);
    // Parameter n must name an element (a document reference stands for its
    // root); -9926 otherwise.
    StUseXML8ZDoc(runtime8zLink* inLink, xc::DOMElement*& outElement, int inNumber);
    ~StUseXML8ZDoc();
    StUseXML8ZDoc(const StUseXML8ZDoc&) = delete;
    StUseXML8ZDoc& operator=(const StUseXML8ZDoc&) = delete;

    XML8ZDoc* GetDoc() const { return fDoc; }
    xc::DOMNode* GetNode() const { return fNode; }
    // Sets the calling process's OK variable.
    void SetOK(bool inOK) const;

private:
    xc::DOMNode* _UseDocAndExtractNode(runtime8zLink* inLink, int inNumber, bool inConvertDocument);

    VDBLanguageContext_interpreted* fProcess = nullptr;
    XML8ZDoc* fDoc = nullptr;
    xc::DOMNode* fNode = nullptr;
    // The reference parameter could not be read: its read raised the error.
    bool fReadFailed = false;
};

// Installs the handlers of the XML commands in the language's tables
// (before the language initializes).
void InstallXMLCommands();

}  // namespace ovak
