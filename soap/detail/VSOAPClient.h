// The SOAP client of the language: one per process, kept in the process's
// language context. It collects the arguments of the next call, holds the
// options and credentials, writes the request envelope (SOAP 1.1 or 1.2,
// RPC style with typed arguments or arguments given as raw XML), posts it
// with the toolbox HTTP client (certificates and host names checked on
// https, the answer's size bounded by the client), reads the reply with the
// envelope parser and keeps its values or its fault for the result and
// error-information commands. Every failure is a numbered language error:
// 9910 a SOAP fault, 9911 an unreadable reply, 9912 an HTTP error or
// redirect, 9913 a request that could not be sent, 9914 a value that could
// not be converted or stored.
// The static conversions between language values and SOAP texts are shared
// with the envelope parser and the SOAP server.
// Thread rule: a client belongs to its process and runs in it; the
// conversions run in the calling process; the GMT offset of times is read
// once and kept for the life of the process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VAuthInfos.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "soap/detail/StStringBuffer.h"
#include "platform/core/VMemoryBuffer.h"
#include "platform/core/VRefPtr.h"
#include <xercesc/sax2/SAX2XMLReader.hpp>

#include "values/ChampVar.h"
#include "values/VHandleAdapters.h"
#include "values/calling/Runtime8zLink.h"

class VDBLanguageContext;

namespace ovak {

class VHTTPClient;
class VXMLMgr;

// The errors of the client.
enum : int32_t {
    kSOAPError_Fault = 9910,
    kSOAPError_Parse = 9911,
    kSOAPError_HTTP = 9912,
    kSOAPError_Send = 9913,
    kSOAPError_Value = 9914,
};

// The items of the error information.
enum : int32_t {
    kSOAPErrorDetail_Code = 0,
    kSOAPErrorDetail_Text = 1,
    kSOAPErrorDetail_Status = 2,
    kSOAPErrorDetail_FaultKind = 3,
};

// One argument of the next call, or one value of the last reply.
struct soap_rpc_arg {
    VString name;
    VString type_name;   // empty when the caller gave none
    uint8_t kind = 0;
    bool is_array = false;
    VRefPtr<VStringOrBlob> value;   // a single value's text or BLOB
    std::vector<VString> items;     // an array's items
};

class VSOAPClient : public VObject, public IRefCountable {
public:
    VSOAPClient();
    ~VSOAPClient() override;
    VSOAPClient(const VSOAPClient&) = delete;
    VSOAPClient& operator=(const VSOAPClient&) = delete;

    // Appends the value of parameter inNumber (a variable or a method
    // parameter) as the argument inName; 0 on success, 1 when the parameter
    // is no variable.
    int32_t AddParam(runtime8zLink* inLink, const VString& inName, int inNumber, const VString* inTypeName);
    void AuthorizationSettings(const VString& inUser, const VString& inPassword, int32_t inMethod, bool inIsProxy);
    // An element reference sent as a SOAP header with the next call.
    void setSoapHeaderXmlRef(const VString& inReference);
    // One call; 0 on success.
    int32_t CallWebService(VDBLanguageContext* inContext, runtime8zLink* inLink, const VString& inURL,
                           const VString& inSoapAction, const VString& inMethodName, const VString& inNamespaceURI,
                           int32_t inComplexType, bool inKeepAlive);
    // Stores the reply value named inName (the first one when null) into
    // parameter inNumber; forgets the reply when inPurge.
    void GetResult(runtime8zLink* inLink, int inNumber, const VString* inName, bool inPurge);
    // One item of the error information; true when it is not empty.
    bool GetFaultInfo(int32_t inDetail, VString& outText) const;

    bool IsOK() const { return fOK; }
    int32_t GetErrorCode() const { return fErrorCode; }

    // Options, set by the options command.
    int32_t fTimeout = 180;
    int32_t fSoapVersion = 0;
    bool fShowAuthDialog = false;
    bool fResetAuthAfterCall = true;
    bool fCompress = false;

    // The envelope of the arguments collected so far (the request a call
    // would send); inManager resolves header and raw-XML element references.
    void CreateSoapRequest(const VString& inMethodName, const VString& inNamespaceURI, VXMLMgr* inManager,
                           runtime8zLink* inLink, StStringBuffer& outRequest);

    // The SOAP text of a value (or a BLOB for kind 30); kinds that SOAP does
    // not carry leave outValue unchanged.
    static void CVtoText(const champvar_template<256>& inValue, VStringOrBlob& outValue);
    // Reads SOAP text into a value, keeping the kind the value already has.
    static void TextToCv(VDBLanguageContext* inContext, const VString& inText, champvar_template<256>& ioValue);
    // "2024-03-07T10:00:00": year, month and day; always true.
    static bool ExtractDate(const VString& inText, datum& ioDate);
    static bool ExtractTime(const VString& inText, int32_t& outSeconds);
    // Copies the bytes into a BLOB value (other kinds are left unchanged).
    static void BufferToCv(const VMemoryBuffer<>& inBuffer, champvar_template<256>& ioValue);

private:
    void _MakeError(runtime8zLink* inLink, int32_t inError, int inMessage, const std::string& inDetail);
    void _PopulateReturnValue(runtime8zLink* inLink, int inNumber, uint8_t inKind, const VStringOrBlob* inHolder,
                              bool inBase64);
    void _ReadReply(runtime8zLink* inLink, VDBLanguageContext* inContext, const std::string& inBody);
    void _SerializeXML(const std::string& inBody);
    void _Free_Reply();
    void _ResetAuthorizationSettings();
    void _SaveAuthorizationSettings();
    void _RestoreAuthorizationSettings();
    void _EndConnection();

    std::vector<soap_rpc_arg> fReply;
    int32_t fReplyFaultKind = 0;
    std::unique_ptr<VString> fReplyFaultString;
    std::vector<soap_rpc_arg> fArguments;
    VAuthInfos fServerAuth, fProxyAuth;
    VAuthInfos fSavedServerAuth, fSavedProxyAuth;
    bool fFreshAuth = false;   // credentials given since the last call
    int32_t fComplexType = 0;
    StStringBuffer fRawReply{VTC_UTF_8};
    std::unique_ptr<std::vector<VString>> fHeaderRefs;
    int32_t fHTTPStatus = 0;
    int32_t fErrorCode = 0;
    VString fErrorText;
    bool fOK = true;
    std::unique_ptr<VHTTPClient> fHTTPClient;
    std::string fHTTPHost;
    int fHTTPPort = 0;
    std::unique_ptr<XERCES_CPP_NAMESPACE::SAX2XMLReader> fReader;   // made for the first reply parsed
};

// The process's client (one more reference for the caller), made and kept
// in the language context on first use; null without a language context.
VSOAPClient* RetainLanguageContextSOAPClient(VDBLanguageContext* inContext);

}   // namespace ovak
