// The SAX side of the language's XML: a writer per open document that the
// SAX write commands append to one piece at a time (open elements, depth,
// whether the last start tag still waits for its ">"), and a reader per open
// document that parses it progressively and queues what it meets as events
// for the SAX read commands. Both work on the open documents of the process
// by reference number and are kept by the process's XML manager.
// Thread rule: a writer or reader belongs to the process whose XML manager
// holds it; only that process's commands use it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include <xercesc/framework/XMLDocumentHandler.hpp>
#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/framework/XMLPScanToken.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/BinInputStream.hpp>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "soap/VXMLMgr.h"
#include "values/calling/Runtime8zLink.h"

namespace ovak {

class V8ZFileManager;
class VFileDesc;
class XML8ZSaxWriter;

// The reference number of parameter n (a time value, or a number).
int32_t GetXMLDocumentReference(runtime8zLink* inLink, int inNumber);
// The open document of a reference number in the calling process's table.
VFileDesc* GetXMLOpenDocument(runtime8zLink* inLink, int32_t inReference);
// Whether the number still names that document in the table: the same
// descriptor of the same file (a descriptor made anew may take a freed
// one's address).
bool IsSameXMLOpenDocument(const V8ZFileManager* inFiles, int32_t inReference, const VFileDesc* inFile,
                           const VString& inPath);

// IsSameXMLOpenDocument that remembers its last yes: the table it looked in
// and the table's change stamp then. While both stay, the number still
// names the same document and the look-up is not made again.
class XMLOpenDocumentCheck {
public:
    bool IsSame(const V8ZFileManager* inFiles, int32_t inReference, const VFileDesc* inFile, const VString& inPath);

private:
    const V8ZFileManager* fFiles = nullptr;
    uint64_t fStamp = 0;
};

// Appends the formatter's bytes at the writer's document position.
class MyXMLFormatTarget : public xc::XMLFormatTarget {
public:
    explicit MyXMLFormatTarget(XML8ZSaxWriter* inWriter) : fWriter(inWriter) {}
    void writeChars(const XMLByte* const inBytes, const XMLSize_t inCount, xc::XMLFormatter* const) override;

    XML8ZSaxWriter* fWriter;
};

class XML8ZSaxWriter : public VObject {
public:
    // fOK is false when no formatter can be built for the encoding.
    XML8ZSaxWriter(int32_t inDocRef, const VXMLSettings& inSettings);
    ~XML8ZSaxWriter() override;
    XML8ZSaxWriter(const XML8ZSaxWriter&) = delete;
    XML8ZSaxWriter& operator=(const XML8ZSaxWriter&) = delete;

    // Binds the writer to a command (null unbinds) and forgets the file.
    void SetContext(runtime8zLink* inLink);
    // The open document, looked up once per command; null between commands
    // or when the document is closed.
    VFileDesc* GetFileDesc();

    // The byte order mark of the encoding and the XML declaration.
    void WritePrologue();
    void WriteUNIHeader(int inSize);
    // Through the formatter; with inEscaped the five standard escapes.
    void Write(const VString& inText, bool inEscaped = false);
    void WriteEOL();
    void WriteIndent(int32_t inExtraLevels = 0);
    void CloseTag(bool inLineEnd);
    // 0, -9916 when no element is open, -36 after a failed write.
    int16_t CloseElement();
    void PushElementName(const VString& inName) { fElementStack.push_back(inName); }

    void RawWrite(const void* inBytes, size_t inCount);
    // False when the number now names another document than the one the
    // writer started (the first was closed by another process sharing the
    // table): such a writer is dropped.
    bool IsStale(runtime8zLink* inLink) const;

    VXMLSettings fSettings;
    VString fIndentUnit{"   "};
    int32_t fDocRef;
    int32_t fDepth = 0;
    bool fTagOpen = false;
    bool fAtLineStart = false;
    bool fOK = true;
    std::vector<VString> fElementStack;

private:
    MyXMLFormatTarget fTarget;
    std::unique_ptr<xc::XMLFormatter> fFormatter;
    runtime8zLink* fContext = nullptr;
    VFileDesc* fFile = nullptr;
    VFileDesc* fStartedOn = nullptr;
    VString fStartedPath;
    mutable XMLOpenDocumentCheck fStartedCheck;
    bool fFileLooked = false;
};

// Closes the open elements of the document's writer and forgets its writer
// and reader; the document-closing command calls it before the document
// closes.
void do_SAX_CloseXMLDocument(runtime8zLink* inLink, int32_t inDocRef);

// ---------------------------------------------------------------------------
// Reading

// Kinds of the events the reader gives out.
enum : int16_t {
    kSAXEvent_Declaration = 1,
    kSAXEvent_Comment = 2,
    kSAXEvent_Instruction = 3,
    kSAXEvent_StartElement = 4,
    kSAXEvent_EndElement = 5,
    kSAXEvent_Characters = 6,
    kSAXEvent_CData = 7,
    kSAXEvent_Entity = 8,
    kSAXEvent_EndDocument = 9,
};

class SAX8ZNode : public VObject {
public:
    explicit SAX8ZNode(int16_t inKind) : fKind(inKind) {}

    int16_t fKind;
    VString fText;
    VString fText2;
    VString fText3;
    bool fConsumed = false;
    // The attributes of a start element: the first fAttrCount names and
    // values. Past them the lists keep the strings of earlier elements with
    // their buffers, for the attributes of later ones.
    size_t fAttrCount = 0;
    std::vector<VString> fAttrNames;
    std::vector<VString> fAttrValues;
};

// Records the parser's events, oldest first.
class SAX8ZDocumentHandler : public xc::XMLDocumentHandler {
public:
    ~SAX8ZDocumentHandler() override = default;
    void docCharacters(const XMLCh* const inChars, const XMLSize_t inLength, const bool inCDATA) override;
    void docComment(const XMLCh* const inComment) override;
    void docPI(const XMLCh* const inTarget, const XMLCh* const inData) override;
    void endDocument() override;
    void endElement(const xc::XMLElementDecl& inDecl, const unsigned int inURI, const bool inIsRoot,
                    const XMLCh* const inPrefix) override;
    void endEntityReference(const xc::XMLEntityDecl& inDecl) override;
    void ignorableWhitespace(const XMLCh* const, const XMLSize_t, const bool) override {}
    void resetDocument() override {}
    void startDocument() override {}
    void startElement(const xc::XMLElementDecl& inDecl, const unsigned int inURI, const XMLCh* const inPrefix,
                      const xc::RefVectorOf<xc::XMLAttr>& inAttributes, const XMLSize_t inCount, const bool inEmpty,
                      const bool inIsRoot) override;
    void startEntityReference(const xc::XMLEntityDecl&) override {}
    void XMLDecl(const XMLCh* const inVersion, const XMLCh* const inEncoding, const XMLCh* const inStandalone,
                 const XMLCh* const inAutoEncoding) override;

    std::deque<std::unique_ptr<SAX8ZNode>> fNodes;

    // Drops the oldest event; its node serves a later event.
    void PopFront();
    // Keeps a node given out for a later event.
    void Recycle(std::unique_ptr<SAX8ZNode> inNode);

private:
    SAX8ZNode& _Append(int16_t inKind);

    // Nodes of events read, made again for the next events instead of
    // allocated (a few at a time are in the queue).
    std::vector<std::unique_ptr<SAX8ZNode>> fSpareNodes;
};

// Raises the parser's warnings, errors and fatal errors on the command's
// block, with the line and column.
class SAX8ZHandlers : public xc::HandlerBase {
public:
    ~SAX8ZHandlers() override = default;
    void error(const xc::SAXParseException& inError) override;
    void fatalError(const xc::SAXParseException& inError) override;
    void warning(const xc::SAXParseException& inError) override;

    calcblock* fContext = nullptr;

private:
    void _Raise(const xc::SAXParseException& inError, int32_t inCode);
};

// Reads the open document from its current position, up to the size it had
// when the stream was made.
class XML8ZBinInputStream : public xc::BinInputStream {
public:
    explicit XML8ZBinInputStream(VFileDesc* inFile);
    XMLFilePos curPos() const override;
    XMLSize_t readBytes(XMLByte* const outBuffer, const XMLSize_t inMax) override;
    const XMLCh* getContentType() const override { return nullptr; }

private:
    VFileDesc* fFile;
    int64_t fSize;
};

// The open document as the parser's input; its system identifier is the
// document's file URL, but the bytes come from the open document.
class XML8ZURLInputSource : public xc::InputSource {
public:
    XML8ZURLInputSource(VFileDesc* inFile, const VString& inURL);
    xc::BinInputStream* makeStream() const override;

private:
    VFileDesc* fFile;
};

class XML8ZSaxReader : public VObject {
public:
    explicit XML8ZSaxReader(int32_t inDocRef);
    ~XML8ZSaxReader() override;
    XML8ZSaxReader(const XML8ZSaxReader&) = delete;
    XML8ZSaxReader& operator=(const XML8ZSaxReader&) = delete;

    // 0 when ready, -9915 without open document, -1 when no parser.
    int32_t XMLReaderInit(runtime8zLink* inLink);
    // One progressive parsing step; true while the document has more.
    bool ParseStep();
    void SetContext(runtime8zLink* inLink);
    // False while the number still names the document the reader reads.
    bool IsStale(runtime8zLink* inLink) const;
    bool IsStale(const V8ZFileManager* inFiles) const;

    std::deque<std::unique_ptr<SAX8ZNode>>& Nodes() { return fDocHandler->fNodes; }
    SAX8ZDocumentHandler& Events() { return *fDocHandler; }

    int32_t fDocRef;
    bool fAtEnd = false;

private:
    std::unique_ptr<SAX8ZDocumentHandler> fDocHandler;
    std::unique_ptr<SAX8ZHandlers> fHandlers;
    std::unique_ptr<XML8ZURLInputSource> fInputSource;
    std::unique_ptr<xc::XMLPScanToken> fScanToken;
    std::unique_ptr<xc::SAXParser> fParser;
    VFileDesc* fFile = nullptr;
    VString fPath;
    mutable XMLOpenDocumentCheck fCheck;
    runtime8zLink* fContext = nullptr;
    bool fFailed = false;
};

// Install the SAX command handlers (part of InstallXMLCommands); the
// writer's also installs the document-closing hook.
void InstallXMLSaxWriterCommands();
void InstallXMLSaxReaderCommands();

}   // namespace ovak
