// The SOAP envelope parser: one SAX2 handler walks an envelope (SOAP 1.1 or
// 1.2) with a small state machine and records the call element, up to 100
// arguments with their names, kinds and texts (single values, or arrays of
// texts filled directly or through href/id references), and a fault's kind
// and text. Arguments typed as XML get a second pass over the same bytes
// with the DOM parser. The same context later carries the fault that a
// published method asks its SOAP request to answer with.
//
// The reader refuses a DOCTYPE (SOAP messages carry none), so no DTD is
// read, no entity is declared and nothing outside the message is fetched;
// the reader's security manager bounds what remains.
// Thread rule: a context serves one message in one process.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "soap/detail/StStringBuffer.h"
#include "platform/core/VRefPtr.h"

class VStringOrBlob;

namespace ovak {

namespace xc = XERCES_CPP_NAMESPACE;

class VXMLMgr;
class VProcInfoCell;

constexpr int32_t kSOAPMaxArguments = 100;

// Kinds of fault.
enum soap_fault_kind : int32_t {
    kSOAPFault_None = 0,
    kSOAPFault_VersionMismatch = 1,
    kSOAPFault_MustUnderstand = 2,
    kSOAPFault_Client = 3,
    kSOAPFault_Server = 4,
    kSOAPFault_UnknownEncoding = 5,
};

// Why a parse failed.
enum : int32_t { kSOAPParse_OK = 0, kSOAPParse_Fatal = 1, kSOAPParse_Unsupported = 2 };

extern const char kSOAPEnvelope11[];
extern const char kSOAPEnvelope12[];

// One argument or result.
class VSOAPArgument : public VObject, public IRefCountable {
public:
    VSOAPArgument() = default;
    ~VSOAPArgument() override;

    void Clear();
    // The text of a single value; created empty when asked.
    VStringOrBlob* GetStringOrBlob(bool inCreate);
    void NewArrayOfStrings(uint8_t inKind, int32_t inCount);

    uint8_t fKind = 5;
    VString fName;
    bool fIsArray = false;
    VStringOrBlob* fValue = nullptr;
    std::unique_ptr<std::vector<VString>> fItems;
};

class VSOAPParsingResult : public VObject {
public:
    VSOAPParsingResult();
    ~VSOAPParsingResult() override;

    int32_t fFaultKind = kSOAPFault_None;
    VString fFaultText;
    std::vector<VSOAPArgument*> fArguments;   // exactly kSOAPMaxArguments, retained
};

// One reference slot: the argument that carried href, and the id it named.
class VRefHandling : public VObject, public IRefCountable {
public:
    VString fArgumentName;
    VString fRefId;
};

class VSOAPContext : public VObject, public xc::DefaultHandler, public IRefCountable {
public:
    VSOAPContext();
    ~VSOAPContext() override;

    void startElement(const XMLCh* inURI, const XMLCh* inLocalName, const XMLCh* inQName,
                      const xc::Attributes& inAttributes) override;
    void endElement(const XMLCh* inURI, const XMLCh* inLocalName, const XMLCh* inQName) override;
    void characters(const XMLCh* inChars, const XMLSize_t inLength) override;
    void resetDocument() override;
    void warning(const xc::SAXParseException& inException) override;
    void error(const xc::SAXParseException& inException) override;
    void fatalError(const xc::SAXParseException& inException) override;
    // A DOCTYPE stops the parse at once, before its subset is read.
    void startDTD(const XMLCh* inName, const XMLCh* inPublicId, const XMLCh* inSystemId) override;
    void setDocumentLocator(const xc::Locator* inLocator) override { fLocator = inLocator; }

    VSOAPArgument* getArg(int32_t inIndex) const;
    void setFault(int32_t inKind, const VString& inText);
    void setFault(const VString& inCode, const VString& inText);
    static void getFaultKindString(int32_t inKind, int32_t inVersion, VString& outText);
    void SetSoapVersion(int32_t inVersion) { fSoapVersion = inVersion; }

    StStringBuffer fErrorText{VTC_UTF_8};
    VString fMethodName;
    VString fMethodNamespace;
    VSOAPParsingResult fResult;
    VString fXMLElementName;
    std::map<int32_t, VString> fXMLArguments;
    bool fTooManyArguments = false;
    int32_t fSoapVersion = 0;
    VRefPtr<VProcInfoCell> fPrototype;
    int32_t fParseError = kSOAPParse_OK;
    VString fReplyFaultString;
    VString fReplyFaultCode;
    int32_t fState = 0;
    int32_t fArgIndex = 0;
    int32_t fArgCount = 0;
    int32_t fItemIndex = 0;
    std::vector<VRefHandling*> fRefs;   // exactly kSOAPMaxArguments, retained
    bool fHadDoctype = false;
    size_t fMessageLength = 0;   // bounds the array items made before they arrive

private:
    int32_t _BoundedCount(const VString& inArrayType) const;
    void _NextArgument();
    void _Unsupported(const char* inMessage);
    bool _InEnvelopeNamespace(const XMLCh* inURI) const;

    const xc::Locator* fLocator = nullptr;
    int32_t fXMLDepth = 0;   // elements open inside an XML-typed argument's element
};

// A new context (one reference for the caller), parsed through inReader
// when it is not null. The bytes are UTF-8 unless they declare otherwise.
VSOAPContext* SOAP_ParseXMLIntoContext(const void* inBuffer, size_t inLength, xc::SAX2XMLReader* inReader);

// The XML pass over arguments typed as XML (the declared kinds come from
// the host's published method of the call's name): kind 36 gets the XML text of
// its element, kind 37 a reference to it, registered with inManager. False
// when the DOM pass failed: the caller answers a Client fault with
// fErrorText (the server) or an error (the client).
[[nodiscard]] bool SOAP_ParseXML(VSOAPContext* ioContext, const void* inBuffer, size_t inLength, VXMLMgr* inManager);

}   // namespace ovak
