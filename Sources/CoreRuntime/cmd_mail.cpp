// The mail commands: the SMTP transporter object with its settings and its
// "send" and "checkConnection" member functions, the status object those
// return, mail attachments with "getContent", building MIME text from a mail
// object in the JMAP form and parsing MIME text back into one, and the
// private one-shot send. SMTP and MIME are the network layer's
// (platform/network/VSMTPTransporter, VMIMEMessage).
#include <arpa/inet.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/VNativeFunction.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileError.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VTextConverter.h"
#include "platform/core/VUUID.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VMIMEMessage.h"
#include "platform/network/VMIMETypeManager.h"
#include "platform/network/VSMTPTransporter.h"
#include "platform/network/VTCPEndPoint.h"
#include "values/ChampVar.h"
#include "values/VLocalizedStrings.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

// The keys of the transporter settings and of the status object.
namespace MailCmdKeys {
// Builds, parses and sends mail for the language. A settings object becomes a VSMTPTransporter
// wrapped in a read-only object, whose "send" and "checkConnection" functions find the transporter
// again from the object they are called on. A mail object is loaded into a VMIMEMessage, turned
// into bytes and sent with the envelope taken from that message. The outcome comes back as a
// status object, and an error mark set at the start of a command decides which errors go into it
// or into OK. InstallCommands_mail has to run first, as it also gives attachments their
// "getContent" function.
const char* const host = "host";
const char* const port = "port";
const char* const connectionTimeOut = "connectionTimeOut";
// The key the language sees is "sendTimeOut", unlike the name of the constant; it goes with
// SetSendTimeOut.
const char* const readWriteTimeOut = "sendTimeOut";
const char* const keepAlive = "keepAlive";
const char* const acceptUnsecureConnection = "acceptUnsecureConnection";
const char* const user = "user";
const char* const password = "password";
const char* const authenticationMode = "authenticationMode";
const char* const bodyCharset = "bodyCharset";
const char* const headerCharset = "headerCharset";
const char* const logFile = "logFile";
const char* const success = "success";
const char* const status = "status";
const char* const statusText = "statusText";
const char* const errors = "errors";
const char* const errCode = "errCode";
const char* const componentSignature = "componentSignature";
const char* const message = "message";
}   // namespace MailCmdKeys

namespace coreruntime {

namespace {

// The defaults stand in for settings that are absent, no number or below 1. The one-shot send uses
// the two timeouts but takes its port from a parameter.
constexpr int32_t kDefaultPort = 587;
constexpr int32_t kDefaultConnectionTimeOut = 30;
constexpr int32_t kDefaultSendTimeOut = 100;
constexpr VError VE_MAIL_MISSING_FILE = MakeError(kCOMPONENT_TOOLBOX, 600);
constexpr VError VE_MAIL_NOT_AN_ATTACHMENT = MakeError(kCOMPONENT_TOOLBOX, 3);
// A failure of the SMTP exchange that is no reply of the server.
constexpr VError VE_SMTP_EXCHANGE_FAILED = MakeError(kCOMPONENT_MIME, 20);

bool mail_IsText(uint8_t inKind)
{
    return inKind == CV_StrUnicode || inKind == CV_Text || inKind == CV_Alpha || inKind == CV_StrVar;
}

// A missing property and an empty one both give an empty string, so callers cannot tell them
// apart.
std::string mail_Text(const VJSONObject& inObject, const char* inKey)
{
    VString text;
    return inObject.GetPropertyAsString(VString(inKey), text) ? text.ToStdString() : std::string();
}

int32_t mail_Number(const VJSONObject& inObject, const char* inKey, int32_t inDefault)
{
    const VJSONValue v = inObject.GetProperty(VString(inKey));
    if (!v.IsNumber())
        return inDefault;
    const int32_t n = detail::JSONTruncToInt32(v.GetNumber());
    // Zero and negative numbers count as not given: a port of 0 becomes 587.
    return n < 1 ? inDefault : n;
}

// The default also stands when the property exists but cannot be read as a boolean.
bool mail_Bool(const VJSONObject& inObject, const char* inKey, bool inDefault)
{
    bool value = inDefault;
    return inObject.GetPropertyAsBool(VString(inKey), value) ? value : inDefault;
}

// "logFile": a name (or ":name") lies in the Logs folder of the database;
// a full path is taken as it is. A relative name cannot climb out of the
// Logs folder.
std::string mail_LogFilePath(const std::string& inText)
{
    // An empty result means no log file; the transporter object then does not show the "logFile"
    // property either.
    if (inText.empty())
        return std::string();
    std::string text = inText;
    // A leading colon marks a relative name and a leading slash a full path; the language's own
    // path rule decides for the rest.
    const bool relative = text[0] == ':' || (text[0] != '/' && Is8ZLanguageRelativePath(VString(text)));
    if (!relative) {
        VRefPtr<VFile> file = AdoptRef(CreateVFileFromLanguagePath(nullptr, VString(text)));
        return file != nullptr ? file->GetPath().GetPath().ToStdString() : std::string();
    }
    if (text[0] == ':')
        text.erase(0, 1);
    // Has to come before the test below, which looks for slashes: "..:x" shows its step upwards
    // only once it reads "../x". An ordinary ":sub:smtp.log" ends up as "sub/smtp.log" under the
    // Logs folder.
    for (char& c : text)
        c = c == ':' ? '/' : c;
    if (text.empty() || text == ".." || text.find("../") != std::string::npos || text.rfind("/..") == text.size() - 3)
        return std::string();
    VRefPtr<VFolder> logs = AdoptRef(Retain8ZFolder(eFolder_Logs, true, Get8ZApplicationFolderDatabase()));
    if (logs == nullptr)
        return std::string();
    std::string folder = logs->GetPath().GetPath().ToStdString();
    // The folder path may come without its final slash, and the name would otherwise run into the
    // folder's own name.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + text;
}

// What a transporter sends and receives also goes into the host database's
// mail log while the administration keeps it on.
void mail_ShareDatabaseLog(VSMTPTransporter& ioTransporter)
{
    // There may be no host database, and the transporter then keeps whatever log it was created
    // with.
    if (gDatabase_application != nullptr)
        ioTransporter.SetSMTPLog(&gDatabase_application->GetSMTPLog());
}

// A host of three labels or more loses its first label.
std::string _ExtractDomainFromHostname(const std::string& inHost)
{
    size_t dots = 0;
    for (char c : inHost)
        dots += c == '.' ? 1 : 0;
    // "a.b.c" has two dots and gives "b.c"; "b.c" has one and stays whole, as does a name without
    // dots.
    return dots >= 2 ? inHost.substr(inHost.find('.') + 1) : inHost;
}

// Tells hosts that cannot serve as the domain of a message ID: an empty one and IPv4 or IPv6
// addresses in text form. An IPv4 address has three dots, so the label rule above would cut off
// its first number.
bool mail_IsAddressLiteral(const std::string& inHost)
{
    // Sixteen bytes hold an IPv6 address, the larger of the two forms; only the verdict of
    // inet_pton is used, not the bytes.
    unsigned char buffer[16];
    return inHost.empty() || inHost == "0.0.0.0" || inHost == "::" ||
           ::inet_pton(AF_INET, inHost.c_str(), buffer) == 1 || ::inet_pton(AF_INET6, inHost.c_str(), buffer) == 1;
}

// The status object of a send or a check; the errors are those pushed on
// the stack since the mark (then dropped).
VJSONObject* returnSMTPStatusJSONObject(bool inSuccess, int32_t inStatus, std::string inText, bool inForSend,
                                        StErrorMark& ioMark)
{
    // Built with one count that goes to the caller; all callers adopt it.
    auto* result = new VJSONObject;
    // A failure must not carry a good reply. If a send fails after the server answered 250, the
    // status becomes 0 and the text the general one, while a refusal such as 550 with a text keeps
    // both.
    if (!inSuccess && (inText.empty() || (inStatus >= 200 && inStatus <= 299))) {
        inStatus = 0;
        inText = inForSend
                     ? gs("SMTP_FAILED_TO_SEND_MESSAGE", "The mail could not be sent.").ToStdString()
                     : gs("SMTP_FAILED_TO_CHECK_CONNECTION", "The connection to the mail server failed.").ToStdString();
    }
    VErrorContext& stack = VErrorContext::Current();
    if (ioMark.HasErrors()) {
        VRefPtr<VJSONArray> errors = AdoptRef(new VJSONArray);
        const size_t count = stack.GetCount();
        // The stack may hold fewer errors than were pushed since the mark, so the smaller number
        // counts and the start index cannot fall below 1.
        const size_t added = std::min(count, ioMark.GetPushedCount());
        // The stack is numbered from 1. With 5 errors of which 2 were pushed since the mark, the
        // loop visits 4 and 5, oldest first.
        for (size_t i = count - added + 1; i <= count; ++i) {
            const VErrorBase* error = stack.GetNth(i);
            if (error == nullptr)
                continue;
            VRefPtr<VJSONObject> item = AdoptRef(new VJSONObject);
            (void)item->SetProperty(VString(MailCmdKeys::errCode), VJSONValue(double(error->GetNumber())));
            const OsType c = error->GetComponent();
            // Unpacks the four bytes of the component code, highest first, into text; the fifth
            // element ends the string.
            const char sig[5] = {char(c >> 24), char(c >> 16), char(c >> 8), char(c), 0};
            (void)item->SetProperty(VString(MailCmdKeys::componentSignature), VJSONValue(VString(sig)));
            VString text = error->GetMessage();
            if (text.IsEmpty())
                error->GetErrorDescription(text);
            (void)item->SetProperty(VString(MailCmdKeys::message), VJSONValue(text));
            (void)errors->Push(VJSONValue(item.Get()));
            // Each pass overwrites the text, so "statusText" ends up with the message of the
            // latest error in place of the server's reply.
            inText = text.ToStdString();
        }
        (void)result->SetProperty(VString(MailCmdKeys::errors), VJSONValue(errors.Get()));
        // The errors now live in the result, so they are taken off the stack and do not also
        // surface as errors of the calling method.
        ioMark.Drop();
    }
    (void)result->SetProperty(VString(MailCmdKeys::success), VJSONValue::Bool(inSuccess));
    (void)result->SetProperty(VString(MailCmdKeys::status), VJSONValue(double(inStatus)));
    (void)result->SetProperty(VString(MailCmdKeys::statusText), VJSONValue(VString(inText)));
    return result;
}

// A failure that is no server reply goes on the stack too, so that a check
// lists it under "errors".
void mail_ThrowExchangeFailure(const VSMTPTransporter& inTransporter)
{
    // Status 0 together with a text marks a failure without a server reply. A real reply has its
    // own code and is reported through "status" alone.
    if (inTransporter.GetLastStatus() == 0 && !inTransporter.GetLastStatusText().empty())
        (void)vThrowError(VE_SMTP_EXCHANGE_FAILED, VString(inTransporter.GetLastStatusText()));
}

// Sends a loaded message: the envelope from its addresses.
bool mail_Send(VSMTPTransporter& ioTransporter, VMIMEMessage& ioMessage)
{
    const std::string& id = ioMessage.GetMessageID();
    const std::string& host = ioTransporter.GetHost();
    // The ID gets a domain only if it has none and the host has a usable name: "abc" sent through
    // a.b.c is completed with an at sign and b.c. This has to happen before ToStream, which writes
    // the ID into the bytes.
    if (!id.empty() && id.find('@') == std::string::npos && !mail_IsAddressLiteral(host))
        ioMessage.SetMessageID(id + "@" + _ExtractDomainFromHostname(host));
    std::string bytes;
    // Uses the character sets the caller has set on the message. If the bytes cannot be built,
    // nothing is sent and the error is left to the caller's mark.
    if (ioMessage.ToStream(bytes, VMIMEMessage::kStreamMessageCharsets) != VE_OK)
        return false;
    const bool sent = ioTransporter.Send(ioMessage.GetEnvelopeFrom(), ioMessage.GetEnvelopeRecipients(), bytes);
    if (!sent)
        mail_ThrowExchangeFailure(ioTransporter);
    return sent;
}

// ---------------------------------------------------------------- the transporter object

const VJSONObject* mail_TransporterFunctions();

// Presents a transporter to the language as a read-only object. Properties are read from the
// transporter at each access and not stored, so they follow its current state, and assignments are
// refused. The object holds a count on the transporter, which lives at least as long as the object
// does.
class VJSONSMTPTransporterObject : public IJSONObject {
public:
    static constexpr const char* sClassName = "SMTP Transporter";

    explicit VJSONSMTPTransporterObject(VSMTPTransporter* inTransporter) : fTransporter(inTransporter) {}

    VSMTPTransporter* GetTransporter() const { return fTransporter.Get(); }

    int IJSON_GetProperty(const VJSONObject*, const VString& inName, VJSONValue& outValue) const override
    {
        // The member functions come before the settings, so a setting named like one of them would
        // be hidden.
        if (const VJSONObject* members = mail_TransporterFunctions();
            members != nullptr && members->GetProperty(inName, outValue))
            return kJSONImpl_Handled;
        const std::string name = inName.ToStdString();
        const VSMTPTransporter& t = *fTransporter;
        auto text = [&](const std::string& inText) { outValue = VJSONValue(VString(inText)); };
        if (name == MailCmdKeys::host)
            text(t.GetHost());
        else if (name == MailCmdKeys::port)
            outValue = VJSONValue(double(t.GetPort()));
        else if (name == MailCmdKeys::connectionTimeOut)
            outValue = VJSONValue(double(t.GetConnectionTimeOut()));
        else if (name == MailCmdKeys::readWriteTimeOut)
            outValue = VJSONValue(double(t.GetSendTimeOut()));
        else if (name == MailCmdKeys::keepAlive)
            outValue = VJSONValue::Bool(t.GetKeepAlive());
        else if (name == MailCmdKeys::acceptUnsecureConnection)
            outValue = VJSONValue::Bool(t.GetAcceptUnsecureConnection());
        else if (name == MailCmdKeys::user)
            text(t.GetUser());
        else if (name == MailCmdKeys::password)
            outValue = VJSONValue(_ObfuscateString(t.GetPassword()));
        else if (name == MailCmdKeys::authenticationMode)
            text(t.GetAuthenticationMode());
        else if (name == MailCmdKeys::bodyCharset)
            text(t.GetBodyCharset());
        else if (name == MailCmdKeys::headerCharset)
            text(t.GetHeaderCharset());
        else if (name == MailCmdKeys::logFile && !t.GetLogFilePath().empty())
            text(t.GetLogFilePath());
        else
            return kJSONImpl_NotHandled;
        return kJSONImpl_Handled;
    }
    // All names are refused, known or not: the settings are fixed once do_NewSMTPTransporter has
    // applied them.
    int IJSON_SetProperty(VJSONObject*, const VString&, const VJSONValue&) override
    {
        (void)vThrowError(LanguageErrorCode(-10702));
        return kJSONImpl_Error;
    }
    int IJSON_Stringify(const VJSONObject*, VJSONWriter&, VString& outText, VError& outError) const override
    {
        // The quotes are part of the text, so an enclosing document stays valid JSON and shows a
        // plain string instead of the settings.
        outText = VString("\"[object " + std::string(sClassName) + "]\"");
        outError = VE_OK;
        return kJSONImpl_Handled;
    }
    bool IJSON_GetClassName(VString& outName) const override
    {
        outName = VString(sClassName);
        return true;
    }
    bool IJSON_GetPropertyNames(std::vector<VString>& outNames) const override
    {
        // Lists the settings but not the member functions, so a loop over the properties does not
        // meet "send". A new setting has to be added both here and in IJSON_GetProperty.
        outNames.clear();
        for (const char* key :
             {MailCmdKeys::host, MailCmdKeys::port, MailCmdKeys::connectionTimeOut, MailCmdKeys::readWriteTimeOut,
              MailCmdKeys::keepAlive, MailCmdKeys::acceptUnsecureConnection, MailCmdKeys::user, MailCmdKeys::password,
              MailCmdKeys::authenticationMode, MailCmdKeys::bodyCharset, MailCmdKeys::headerCharset})
            outNames.emplace_back(key);
        // Follows the same condition as IJSON_GetProperty, so that a listed name can also be read.
        if (!fTransporter->GetLogFilePath().empty())
            outNames.emplace_back(MailCmdKeys::logFile);
        return true;
    }
    int IJSON_GetDescription(const VJSONObject*, VString& outText) const override
    {
        outText = VString(sClassName);
        return kJSONImpl_Handled;
    }
    // A transporter holds a connection of its process: it is not shared.
    bool IJSON_IsSharable() const override { return false; }

    // Static because a function row stores a plain function pointer; the object arrives as inThis
    // instead.
    static void DoSend(VJSONObject* inThis, runtime8zLink* inLink);
    static void DoCheckConnection(VJSONObject* inThis, runtime8zLink* inLink);

private:
    // One "*" per character of the password.
    static VString _ObfuscateString(const std::string& inText)
    {
        // Counts on the VString, since the length of the std::string would be in bytes.
        const VIndex count = VString(inText).GetLength();
        return VString(std::string(size_t(count), '*'));
    }

    VRefPtr<VSMTPTransporter> fTransporter;
};

// Gives null for a null object or one of another class, so the member functions must test the
// result. The pointer is borrowed: the object goes on owning the transporter.
VSMTPTransporter* mail_TransporterOf(const VJSONObject* inObject)
{
    auto* impl = inObject != nullptr ? dynamic_cast<VJSONSMTPTransporterObject*>(inObject->GetImpl()) : nullptr;
    return impl != nullptr ? impl->GetTransporter() : nullptr;
}

// Loads the mail, connects if needed, sends, and returns a status object. The errors raised on the
// way are dropped before that object is built, so a failed send shows in "success", "status" and
// "statusText" but has no "errors" list.
void VJSONSMTPTransporterObject::DoSend(VJSONObject* inThis, runtime8zLink* inLink)
{
    StErrorMark errorMark;
    VSMTPTransporter* transporter = mail_TransporterOf(inThis);
    VRefPtr<VJSONObject> mail = AdoptRef(RetainJSONObjectParam(inLink, 1, true));
    if (transporter == nullptr || mail == nullptr) {
        (void)vThrowError(VE_MIME_NO_MESSAGE);
        errorMark.Drop();   // the send's own errors stay with it
        VRefPtr<VJSONObject> status = AdoptRef(returnSMTPStatusJSONObject(false, 0, std::string(), true, errorMark));
        returnJSONObject(inLink, status.Get());
        return;
    }
    VMIMEMessage message;
    // The character sets of the transporter go onto the message before it is loaded and written
    // out, since mail_Send asks for exactly these.
    message.SetBodyCharset(transporter->GetBodyCharset());
    message.SetHeaderCharset(transporter->GetHeaderCharset());
    bool sent = message.LoadFromJMAPDefinition(*mail) == VE_OK;
    if (sent) {
        // A connection kept from an earlier send is used again; otherwise one is opened now.
        if (transporter->IsConnected() || transporter->Connect())
            sent = mail_Send(*transporter, message);
        else
            sent = false;
    }
    // Status and text are read before Disconnect, so that closing the connection cannot replace
    // the reply to the message.
    const int32_t code = transporter->GetLastStatus();
    const std::string text = transporter->GetLastStatusText();
    // With keepAlive the connection stays open for the next send; without it, it is closed after a
    // failure too.
    if (!transporter->GetKeepAlive())
        transporter->Disconnect();
    errorMark.Drop();
    VRefPtr<VJSONObject> status = AdoptRef(returnSMTPStatusJSONObject(sent, code, text, true, errorMark));
    returnJSONObject(inLink, status.Get());
}

// Unlike DoSend it keeps the errors raised since the mark, so the status object lists them under
// "errors" and then takes them off the stack.
void VJSONSMTPTransporterObject::DoCheckConnection(VJSONObject* inThis, runtime8zLink* inLink)
{
    StErrorMark errorMark;
    VSMTPTransporter* transporter = mail_TransporterOf(inThis);
    bool ok = false;
    int32_t code = 0;
    std::string text;
    if (transporter != nullptr) {
        // The check runs on a copy, so a connection that the transporter holds open for sending is
        // not touched by it.
        VRefPtr<VSMTPTransporter> copy = AdoptRef(transporter->Clone());
        ok = copy->CheckConnection();
        // Has to run before the status object is built, because that one collects what is on the
        // stack.
        if (!ok)
            mail_ThrowExchangeFailure(*copy);
        code = copy->GetLastStatus();
        text = copy->GetLastStatusText();
        // Only the text is carried back to the transporter; the numeric status stays with the
        // copy.
        if (text != transporter->GetLastStatusText())
            transporter->SetLastStatusText(text);
    }
    VRefPtr<VJSONObject> status = AdoptRef(returnSMTPStatusJSONObject(ok, code, text, false, errorMark));
    returnJSONObject(inLink, status.Get());
}

// One member function: the name seen by the language and the native code behind it.
struct mail_FunctionRow {
    const char* fName;
    NativeFunctionHandler fHandler;
};

// A holder of native member functions, made once and shared by every
// object of its class.
VJSONObject* mail_MakeHolder(std::initializer_list<mail_FunctionRow> inRows)
{
    // The holder is never released: the callers keep it in static variables for the life of the
    // program.
    auto* holder = new VJSONObject;
    for (const mail_FunctionRow& row : inRows) {
        VRefPtr<VJSONObject> function = AdoptRef(VNativeFunction::Make(row.fHandler));
        if (function != nullptr)
            (void)holder->SetProperty(VString(row.fName), VJSONValue(function.Get()));
    }
    return holder;
}

const VJSONObject* mail_TransporterFunctions()
{
    // Built at the first call, after which all transporter objects look their functions up in the
    // same holder.
    static const VJSONObject* sHolder = mail_MakeHolder({
        {"send", &VJSONSMTPTransporterObject::DoSend},
        {"checkConnection", &VJSONSMTPTransporterObject::DoCheckConnection},
    });
    return sHolder;
}

// "getContent" of an attachment: its data as a BLOB.
void mail_GetContent(VJSONObject* inThis, runtime8zLink* inLink)
{
    // The function can be called on an object that is no attachment. The part is then null, and
    // the caller gets an error and an empty BLOB.
    VMIMEMessagePart* part = VJSONMailAttachmentObject::GetPart(inThis);
    if (part == nullptr) {
        (void)vThrowError(VE_MAIL_NOT_AN_ATTACHMENT);
        returnBlob(inLink, nullptr, 0);
        return;
    }
    returnBlob(inLink, part->fData.data(), int64_t(part->fData.size()));
}

// ---------------------------------------------------------------- the commands

void do_NewSMTPTransporter(runtime8zLink* inLink)
{
    VRefPtr<VJSONObject> settings = AdoptRef(RetainJSONObjectParam(inLink, 1, true));
    if (settings == nullptr) {
        zsyntax(54, inLink);
        valuecmds::SetOK(inLink, false);
        return;
    }
    // No setting is required here: each reader falls back to a default or to an empty string, so
    // an empty settings object still gives a transporter. The connection is opened by the first
    // "send", which is when an unusable host shows.
    const VJSONObject& s = *settings;
    VRefPtr<VSMTPTransporter> transporter =
        AdoptRef(new VSMTPTransporter(mail_Text(s, MailCmdKeys::host), mail_Number(s, MailCmdKeys::port, kDefaultPort),
                                      VTCPSelectIOPool::GetShared()));
    transporter->SetConnectionTimeOut(mail_Number(s, MailCmdKeys::connectionTimeOut, kDefaultConnectionTimeOut));
    transporter->SetSendTimeOut(mail_Number(s, MailCmdKeys::readWriteTimeOut, kDefaultSendTimeOut));
    // Connections are kept open by default, while unsecured ones have to be asked for explicitly
    // on the next line.
    transporter->SetKeepAlive(mail_Bool(s, MailCmdKeys::keepAlive, true));
    transporter->SetAcceptUnsecureConnection(mail_Bool(s, MailCmdKeys::acceptUnsecureConnection, false));
    transporter->SetUser(mail_Text(s, MailCmdKeys::user));
    transporter->SetPassword(mail_Text(s, MailCmdKeys::password));
    transporter->SetAuthenticationMode(mail_Text(s, MailCmdKeys::authenticationMode));
    // The path is worked out once, here; an empty or refused name leaves the transporter without a
    // file of its own.
    transporter->SetLogFilePath(mail_LogFilePath(mail_Text(s, MailCmdKeys::logFile)));
    mail_ShareDatabaseLog(*transporter);
    transporter->SetProcessIDs(int32_t(VTaskMgr::GetCurrentTaskID()), 0);
    transporter->SetBodyCharset(mail_Text(s, MailCmdKeys::bodyCharset));
    transporter->SetHeaderCharset(mail_Text(s, MailCmdKeys::headerCharset));
    // The counts held here end with the function. After that the returned object keeps the
    // wrapper, and the wrapper keeps the transporter.
    VRefPtr<VJSONSMTPTransporterObject> impl = AdoptRef(new VJSONSMTPTransporterObject(transporter.Get()));
    VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject(impl.Get()));
    returnJSONObject(inLink, object.Get());
    valuecmds::SetOK(inLink, true);
}

void do_NewMailAttachment(runtime8zLink* inLink)
{
    // The kind of the first parameter picks the way: a text is the path of a file to read, a BLOB
    // is the content itself.
    const uint8_t kind = GetParamKind(inLink, 1);
    if (!mail_IsText(kind) && kind != CV_Blob) {
        zsyntax(54, inLink);
        valuecmds::SetOK(inLink, false);
        return;
    }
    VString name, cid, type, disposition;
    // Parameters 2 to 5 are name, content ID, type and disposition. One that is not passed stays
    // empty and may be filled in below.
    for (auto [number, text] : {std::pair<int, VString*>{2, &name}, {3, &cid}, {4, &type}, {5, &disposition}}) {
        if (inLink->fParameterCount >= number && !GetStringParam(inLink, number, *text))
            return;
    }
    VRefPtr<VMIMEMessagePart> part = AdoptRef(new VMIMEMessagePart);
    if (kind == CV_Blob) {
        VMemoryBuffer<> bytes;
        if (!GetBlobParam(inLink, 1, bytes))
            return;
        part->fData.assign(static_cast<const char*>(bytes.GetDataPtr()), bytes.GetDataSize());
        // The type is derived from the name that was given, so this has to come before an empty
        // name is replaced by a UUID, which says nothing about the content.
        if (type.IsEmpty() && !name.IsEmpty())
            type = VString(VMIMETypeManager::Get().FindContentTypeOfPath(name.ToStdString()));
        if (name.IsEmpty()) {
            VUUID uuid(true);
            uuid.GetString(name);
        }
    } else {
        VString text;
        if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, text))
            return;
        VRefPtr<VFile> file = AdoptRef(CreateVFileFromLanguagePath(nullptr, text));
        // An unusable path and a file that does not exist get the same error; the file name in it
        // stays empty when no file object could be made.
        if (file == nullptr || !file->Exists()) {
            VString fileName;
            if (file != nullptr)
                file->GetName(fileName);
            VRefPtr<VErrorBase> error = AdoptRef(new VErrorBase(VE_MAIL_MISSING_FILE));
            error->SetString("name", fileName);
            error->SetString("path", text);
            _PushRetainedError(error.Get());
            error->Retain();   // the stack took over one count
            valuecmds::SetOK(inLink, false);
            return;
        }
        VMemoryBuffer<> bytes;
        if (file->GetContent(bytes) != VE_OK) {
            valuecmds::SetOK(inLink, false);
            return;
        }
        part->fData.assign(static_cast<const char*>(bytes.GetDataPtr()), bytes.GetDataSize());
        // Only attachments read from a file have a path; those made from a BLOB leave it empty.
        part->fPath = file->GetPath().GetPath().ToStdString();
        if (name.IsEmpty())
            file->GetName(name);
        // The type follows the path of the file, not the name given for the attachment: b.pdf
        // attached as "a.txt" is still looked up as b.pdf.
        if (type.IsEmpty())
            type = VString(VMIMETypeManager::Get().FindContentTypeOfPath(part->fPath));
        // A content ID implies that the body refers to the file, so it is shown inline unless the
        // caller says otherwise. The BLOB way does not fill this in.
        if (disposition.IsEmpty() && !cid.IsEmpty())
            disposition = VString("inline");
    }
    part->fName = name.ToStdString();
    part->fCID = cid.ToStdString();
    part->fType = type.ToStdString();
    part->fDisposition = disposition.ToStdString();
    // The separate file name is set only for parts without a content ID; the others carry their
    // name in fName alone.
    if (part->fCID.empty())
        part->fFileName = part->fName;
    const VJSONValue attachment = VJSONMailAttachmentObject::BuildJSONValue(part.Get());
    returnJSONObject(inLink, attachment.GetObject());
    // OK follows whether an attachment object really came out, not merely whether the content was
    // read.
    valuecmds::SetOK(inLink, attachment.IsObject());
}

// The options object's character sets (stream mode -1), or the defaults (4).
int mail_ApplyOptions(runtime8zLink* inLink, int inNumber, VMIMEMessage& ioMessage)
{
    // Missing options and a null object are treated alike, and the message keeps its own character
    // sets.
    if (inLink->fParameterCount < inNumber)
        return VMIMEMessage::kStreamDefault;
    VRefPtr<VJSONObject> options = AdoptRef(RetainJSONObjectParam(inLink, inNumber, true));
    if (options == nullptr)
        return VMIMEMessage::kStreamDefault;
    // An options object selects the message's sets even if it lacks one of the keys; that set is
    // then an empty string.
    ioMessage.SetBodyCharset(mail_Text(*options, MailCmdKeys::bodyCharset));
    ioMessage.SetHeaderCharset(mail_Text(*options, MailCmdKeys::headerCharset));
    return VMIMEMessage::kStreamMessageCharsets;
}

void do_BuildMIMEMessage(runtime8zLink* inLink)
{
    StErrorMark errorMark;
    VMIMEMessage message;
    // The same mode is used for writing the bytes and for asking which set they are in, so the two
    // agree.
    const int mode = mail_ApplyOptions(inLink, 2, message);
    VRefPtr<VJSONObject> mail = AdoptRef(RetainJSONObjectParam(inLink, 1, true));
    std::string bytes;
    // A failure does not end the command: the text stays empty, the error stays on the stack and
    // OK becomes 0.
    if (mail == nullptr)
        (void)vThrowError(VE_MIME_NO_MESSAGE);
    else if (message.LoadFromJMAPDefinition(*mail) == VE_OK)
        (void)message.ToStream(bytes, mode);   // a failure is on the stack, read below
    // 8-bit bytes are in the message's set; everything else is ASCII.
    const std::string eightBit = message.GetEightBitCharset(mode);
    // The bytes have to be read back with the set they were written in, or accented letters would
    // change. An empty or unknown name falls back to UTF-8.
    CharSet set = eightBit.empty() ? VTC_UTF_8 : VTextConverters::GetCharSetFromName(eightBit);
    if (set == VTC_UNKNOWN)
        set = VTC_UTF_8;
    returnString(inLink, VString(bytes.data(), VSize(bytes.size()), set));
    // The mark is read but not dropped, so the calling method sees the error as well as OK 0.
    // do_ParseMIMEMessage drops its errors instead.
    valuecmds::SetOK(inLink, !errorMark.HasErrors());
}

void do_ParseMIMEMessage(runtime8zLink* inLink)
{
    // Set before the parameters are read, so that an error raised while reading them counts as
    // well.
    StErrorMark errorMark;
    const uint8_t kind = GetParamKind(inLink, 1);
    std::string bytes;
    if (mail_IsText(kind)) {
        VString text;
        if (!GetStringParam(inLink, 1, text))
            return;
        bytes = text.ToStdString();
    } else if (kind == CV_Blob) {
        VMemoryBuffer<> blob;
        if (!GetBlobParam(inLink, 1, blob))
            return;
        bytes.assign(static_cast<const char*>(blob.GetDataPtr()), blob.GetDataSize());
    } else {
        zsyntax(54, inLink);
        valuecmds::SetOK(inLink, false);
        return;
    }
    VMIMEMessage message;
    VRefPtr<VJSONObject> mail;
    // The object is created only after the bytes have parsed; until then the result is null.
    if (message.FromStream(bytes.data(), bytes.size()) == VE_OK) {
        mail = AdoptRef(new VJSONObject);
        (void)message.SaveToJMAPDefinition(*mail);
    }
    // Bytes that are no mail answer null with OK 0, not a method error.
    const bool ok = !errorMark.HasErrors();
    errorMark.Drop();
    returnJSONObject(inLink, mail.Get());
    valuecmds::SetOK(inLink, ok && mail != nullptr);
}

// Sends one mail without a transporter object: parameter 1 is the mail, 2 the host, 3 the port and
// 4 the options. The transporter is made for this call, used once and disconnected. The bytes go
// out as built, without the message ID being completed from the host as mail_Send does.
void do_SendJMAPMessage(runtime8zLink* inLink)
{
    StErrorMark errorMark;
    VMIMEMessage message;
    const int mode = mail_ApplyOptions(inLink, 4, message);
    VRefPtr<VJSONObject> mail = AdoptRef(RetainJSONObjectParam(inLink, 1, true));
    std::string bytes;
    if (mail == nullptr) {
        (void)vThrowError(VE_MIME_NO_MESSAGE);
    } else if (message.LoadFromJMAPDefinition(*mail) == VE_OK) {
        (void)message.ToStream(bytes, mode);
    }
    const uint8_t portKind = GetParamKind(inLink, 3);
    // Wrong kinds for host or port end the command with a syntax error and no status object.
    if (!mail_IsText(GetParamKind(inLink, 2)) || (portKind != CV_Real && portKind != CV_Long)) {
        zsyntax(54, inLink);
        return;
    }
    VString host;
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, host))
        return;
    const int32_t port = GetLongParam(inLink, 3);
    bool sent = true;
    int32_t code = 0;
    std::string text;
    if (mail != nullptr && !bytes.empty()) {
        // There is no settings object here, so the default timeouts apply and no user, password or
        // log file is set.
        VRefPtr<VSMTPTransporter> transporter =
            AdoptRef(new VSMTPTransporter(host.ToStdString(), port, VTCPSelectIOPool::GetShared()));
        transporter->SetConnectionTimeOut(kDefaultConnectionTimeOut);
        transporter->SetSendTimeOut(kDefaultSendTimeOut);
        transporter->SetKeepAlive(false);
        mail_ShareDatabaseLog(*transporter);
        transporter->SetProcessIDs(int32_t(VTaskMgr::GetCurrentTaskID()), 0);
        // Send runs only after a successful Connect; if that fails, the status and text below
        // describe the connection.
        sent = transporter->Connect() &&
               transporter->Send(message.GetEnvelopeFrom(), message.GetEnvelopeRecipients(), bytes);
        code = transporter->GetLastStatus();
        text = transporter->GetLastStatusText();
        // Comes after the status has been copied, as in DoSend, and also runs when connecting or
        // sending failed.
        transporter->Disconnect();
    } else if (mail == nullptr) {
        sent = false;
    }
    // As in DoSend, the errors are dropped first, so the status object has no "errors" list.
    errorMark.Drop();
    VRefPtr<VJSONObject> status = AdoptRef(returnSMTPStatusJSONObject(sent, code, text, true, errorMark));
    returnJSONObject(inLink, status.Get());
}

}   // namespace

void InstallCommands_mail()
{
    static const VJSONObject* sAttachmentFunctions = mail_MakeHolder({{"getContent", &mail_GetContent}});
    // Attachments have no class of functions here, so their holder is handed over once at
    // installation, before the commands that create attachments are registered.
    VJSONMailAttachmentObject::SetMemberFunctions(sAttachmentFunctions);
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_BuildMimeMessage, &do_BuildMIMEMessage},
        {kCmd_NewSmtpTransporter, &do_NewSMTPTransporter},
        {kCmd_NewMailAttachment, &do_NewMailAttachment},
        {kCmd_ParseMimeMessage, &do_ParseMIMEMessage},
    };
    AddCommandHandlers(kHandlers);
    // The one-shot send goes into the separate table of private commands and is not registered
    // with the others.
    static const VCommandHandlerEntry kPrivateHandlers[] = {
        {kPrivateCmd_SendJmapMessage, &do_SendJMAPMessage},
    };
    AddPrivateCommandHandlers(kPrivateHandlers);
}

}   // namespace coreruntime

}   // namespace ovak
