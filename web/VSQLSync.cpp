/*
 * Serves the replication requests that reach the web server: it authenticates a client, lists the
 * replicated tables, describes one of them, and hands records out or takes records in.
 * VWebMessage_CallCooperativeAction::DoExecute is the way in; it ties the response to the language
 * context and picks the authentication or the sync function, which both fetch the response back
 * from that context. A sync request first has to pass the web authentication method. The sync
 * function then cuts the URL into table, fields and parameters, and checks the rights on the
 * table's schema before the engine touches a record. Failures worded for the client go out with
 * status 409, while a return value of 1 becomes a 500 error.
 */
#include "web/detail/VSQLSync.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VDBDatabaseContext.h"
#include "database/VDBVirtualNames.h"
#include "database/services/VComponentBridgeSQL.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/VWebRequestState.h"
#include "opening/services/V8ZDatabaseBridges.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VURL.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "platform/network/IHTTPServer.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"
#include "web/VWebServer.h"

namespace ovak {

namespace {

// The SQL authentication database method ("onSqlAuthentication").
constexpr int16_t kDatabaseMethod_OnSQLAuthentication = 12;

// First lines of the authentication answer. The line break at the end matters, because the salt
// and ticket lines are added straight after the first of these texts.
const char* const kAuthOK = "OK - Authentication successful.\r\n";
const char* const kAuthFailed = "ERROR - Failed to authenticate.\r\n";
const char* const kAuthMethodFailed = "ERROR - On SQL Authentication failed.\r\n";

// Bodies of the 409 answers. TableStructure returns some of these pointers as its result, so they
// must outlive the call, as string literals do.
const char* const kNotAvailable = "SQL Server is not available.";
const char* const kMalformedURL = "Malformed URL.";
const char* const kNoTable = "Table does not exist.";
const char* const kNoTableHandle = "Table handle does not exist.";
const char* const kNoField = "Field does not exist.";
const char* const kNoFieldList = "Field list is missing.";
const char* const kNotReplicated = "Replication is not enabled.";
const char* const kAccessDenied = "Access denied.";
const char* const kReplicationFailed = "Failed to replicate table.";
const char* const kIntegrationFailed = "Failed to integrate table.";

// Null without a host web server, so callers test the database before they use it.
V8ZDatabase* HostDatabase()
{
    VWebServer* server = GetHostWebServer();
    return server != nullptr ? server->GetDatabase() : nullptr;
}

void NoCache(IHTTPResponse* ioResponse)
{
    ioResponse->SetCacheable(false);
    ioResponse->SetHeader(HEADER_PRAGMA, "no-cache");
}

// Fills in a complete 200 answer. A null inCharSet is passed on as an empty one, which the binary
// and the bare number answers use.
void Answer(IHTTPResponse* ioResponse, std::string inBody, const char* inType, const char* inCharSet)
{
    ioResponse->SetStatusCode(200);
    NoCache(ioResponse);
    ioResponse->SetContentType(inType, inCharSet != nullptr ? inCharSet : "");
    // The size is read before the body is moved, as a moved string no longer has a known length.
    ioResponse->SetContentLength(inBody.size());
    ioResponse->SetBody(std::move(inBody));
}

VString SyncFromUTF8(const std::string& inText)
{
    VString text;
    text.FromStdString(inText);
    return text;
}

bool StartsWith(const VString& inText, const char* inPrefix)
{
    const VString prefix(inPrefix);
    // A shorter text cannot match, and the substring below would reach past its end.
    if (inText.GetLength() < prefix.GetLength())
        return false;
    VString head;
    inText.GetSubString(1, prefix.GetLength(), head);
    return head.EqualToStringRaw(prefix);
}

VString Rest(const VString& inText, VIndex inFrom)   // from position inFrom (1-based)
{
    // A start beyond the end gives an empty text. For "$catalog" alone, position 9 lies behind its
    // 8 characters, so the rest is empty and the request means the whole catalog.
    VString rest;
    if (inFrom <= inText.GetLength())
        inText.GetSubString(inFrom, inText.GetLength() - inFrom + 1, rest);
    return rest;
}

VString WithoutSlashes(const VString& inText)
{
    // Removes each slash wherever it stands, not just the leading one: "/Orders/" becomes
    // "Orders". The text is collected as UTF-16 units, the form the VString constructor takes.
    std::u16string units;
    for (VIndex i = 1; i <= inText.GetLength(); ++i) {
        if (inText.GetUniChar(i) != '/')
            units.push_back(char16_t(inText.GetUniChar(i)));
    }
    return VString(reinterpret_cast<const UniChar*>(units.data()), VIndex(units.size()));
}

bool ParseInt64(const VString& inText, int64_t& outValue)
{
    // Accepts a decimal number only when it fills the whole text. "12" gives 12; "12abc" is
    // refused because just 2 of 5 characters were used. On a false return outValue may already
    // have been written, so callers use it only after true.
    const std::string text = inText.ToStdString();
    if (text.empty())
        return false;
    size_t used = 0;
    // The standard function throws when there are no digits or the number does not fit 64 bits;
    // both count as "not a number" here.
    try {
        outValue = std::stoll(text, &used, 10);
    } catch (...) {
        return false;
    }
    return used == text.size();
}

// The user of the web process's login token, -1 without one.
int32_t CurrentUserID()
{
    // Ends in -1 for each gap on the way: no process, no token, or a token of another class than
    // VSecurityToken.
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    if (process == nullptr)
        return -1;
    VRefPtr<IRefCountable> token = AdoptRef(process->GetLoginToken());
    auto* security = dynamic_cast<VSecurityToken*>(token.Get());
    return security != nullptr ? security->GetUserID() : -1;
}

// The catalog: each replicated table the database knows, by its name for
// clients, and its stamp. False when the component's answer is an error.
bool CatalogText(CSQLServer* inServer, V8ZDatabase* inDatabase, std::string& outText)
{
    // The three lists run in parallel: index i is the same table in each. A table named Clients
    // with stamp 42 adds the two lines "Clients" and "42".
    std::vector<int16_t> tables;
    std::vector<VString> names;
    std::vector<int64_t> stamps;
    if (inServer->GetReplicationCatalog(inDatabase->GetDB8ZBase(), tables, names, stamps) != VE_OK)
        return false;
    for (size_t i = 0; i < tables.size(); ++i) {
        // A table without a handle is left out of the catalog rather than ending it.
        VDB8ZTableProxy* proxy = inDatabase->GetCritHandle(tables[i]);
        if (proxy == nullptr)
            continue;
        VString name;
        GetVirtualTableName(proxy, name, false);
        // A table without a virtual name is listed under the name that the component gave.
        if (name.IsEmpty())
            name = names[i];
        outText += name.ToStdString() + "\r\n" + std::to_string(stamps[i]) + "\r\n";
    }
    return true;
}

// The structure of a replicated table as XML, or the message of its failure.
const char* TableStructure(V8ZDatabase* inDatabase, const VString& inRest, std::string& outXML)
{
    // The text behind "$catalog" must be a slash and at least one more character, such as
    // "/Clients".
    if (inRest.GetLength() < 2 || inRest.GetUniChar(1) != '/')
        return kMalformedURL;
    // Decoding comes first, so that slashes written in encoded form are removed as well.
    const VString name = WithoutSlashes(VURL::Decode(inRest));
    const short number = inDatabase->FindTableNoByVirtualName(name, true);
    VDB8ZTableProxy* proxy = number > 0 ? inDatabase->GetCritHandle(number) : nullptr;
    CDB8ZBase* base = inDatabase->GetDB8ZBase();
    VRefPtr<CDB8ZTable> table(base != nullptr && number > 0 ? base->RetainTable(number) : nullptr, false);
    // The handle gives the virtual names and the engine's table gives the replication state. Both
    // are needed, and a number of 0 or less leaves both null.
    if (proxy == nullptr || !table)
        return kNoTable;
    if (!table->IsReplicationEnabled())
        return kNotReplicated;
    VRefPtr<VValueBag> definition(base->RetainStructureDefinition(), false);
    // Finds the table's entry by its id, as the position in the array need not be the table
    // number. An entry without an id keeps 0, which cannot match because number is above 0 here.
    const VBagArray* tables = definition ? definition->GetElements(StPackedDictionaryKey("table")) : nullptr;
    VValueBag* bag = nullptr;
    for (VIndex i = 1; tables != nullptr && i <= tables->GetCount() && bag == nullptr; ++i) {
        int32_t id = 0;
        if (tables->GetNth(i)->GetLong(StPackedDictionaryKey("id"), id) && id == number)
            bag = tables->GetNth(i);
    }
    if (bag == nullptr)
        return kNoTable;
    VBagArray* fields = bag->GetElements(StPackedDictionaryKey("field"));
    for (VIndex i = 1; fields != nullptr && i <= fields->GetCount(); ++i) {
        VValueBag* field = fields->GetNth(i);
        int32_t id = 0;
        (void)field->GetLong(StPackedDictionaryKey("id"), id);
        VString virtualName;
        GetVirtualFieldName(proxy, short(id), virtualName, false);
        // A field with a virtual name is shown under that name. Any other field stays in the XML,
        // marked as not visible and with its name unchanged.
        if (!virtualName.IsEmpty()) {
            (void)field->SetString(StPackedDictionaryKey("name"), virtualName);
            (void)field->SetBool(StPackedDictionaryKey("visible"), true);
        } else {
            (void)field->SetBool(StPackedDictionaryKey("visible"), false);
        }
    }
    bag->DumpXML(outXML, name);
    return nullptr;
}

}   // namespace

// Appends to ioOut instead of replacing it, so a caller who wants the new digits alone passes an
// empty string.
void GenerateHash(const VString& /*inUser*/, const VString& /*inPassword*/, VString& ioOut)
{
    // Salts and tickets are unguessable only when they come from the
    // kernel's random source, not from names, clocks and passwords.
    uint8_t bytes[16] = {};
    // The kernel may deliver fewer bytes than asked, so the loop goes on from the count reached.
    // An interrupted call is tried again, and another error leaves the loop short and leads to the
    // UUID below.
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0)
            got += size_t(n);
        else if (errno != EINTR)
            break;
    }
    if (got < sizeof bytes) {
        // No random source: a random UUID (itself from the kernel's source).
        VUUID id(true);
        std::memcpy(bytes, id.GetBuffer(), sizeof bytes);
    }
    // Each byte is written in decimal without padding or separator: 7, 255 and 0 give "72550". The
    // 16 bytes therefore make between 16 and 48 digits, and the bytes cannot be read back from the
    // text.
    std::string text;
    for (uint8_t b : bytes)
        text += std::to_string(unsigned(b));
    ioOut += VString(text.c_str());
}

// Cuts the first name off ioText, up to inSeparator, and leaves the rest for the next call. With
// "ID,Name" and a comma, ioName becomes "ID" and ioText "Name"; a second call gives "Name" and
// empties ioText. The result is 0 on each path, so it tells nothing.
int GetSQLName(VString& ioText, UniChar inSeparator, VString& ioName)
{
    // A text that begins with a bracket is left as it is, and so is ioName. Loops must compare the
    // length before and after the call, or they would never end.
    if (ioText.GetLength() > 0 && ioText.GetUniChar(1) == '[')
        return 0;
    for (VIndex i = 1; i <= ioText.GetLength(); ++i) {
        if (ioText.GetUniChar(i) == inSeparator) {
            ioText.GetSubString(1, i - 1, ioName);
            ioText = Rest(ioText, i + 1);
            return 0;
        }
    }
    // Without a separator the whole text is the name. It is appended here but assigned above, so
    // callers pass an empty ioName.
    ioName += ioText;
    ioText.Clear();
    return 0;
}

// Answers with the message as plain text and status 409, whatever the reason. Without a response
// it does nothing.
void SQLSyncReplyWithError(IHTTPResponse* ioResponse, const VString& inMessage)
{
    if (ioResponse == nullptr)
        return;
    ioResponse->SetStatusCode(409);
    NoCache(ioResponse);
    std::string body = inMessage.ToStdString();
    ioResponse->SetContentType("text/plain", "UTF-8");
    ioResponse->SetContentLength(body.size());
    ioResponse->SetBody(std::move(body));
}

// Returns 1, without an answer, only when there is no response or no user name header. A refused
// login is still a 200 answer, so the client has to read the first line of the body to learn the
// outcome.
int do_SQLAuthenticate(VDBLanguageContext* inContext)
{
    IHTTPResponse* response = inContext != nullptr ? GetHTTPResponse(inContext) : nullptr;
    if (response == nullptr)
        return 1;
    const VHTTPHeader& headers = response->GetRequest().GetHeaders();
    std::string name;
    if (!headers.GetHeaderValue(std::string_view("SQL8Z-UserName"), name))
        return 1;
    VString user = SyncFromUTF8(name);
    // Unlike the user name, the password header may be missing; its value is then passed on as it
    // comes.
    VString password = SyncFromUTF8(headers.GetHeaderValue("SQL8Z-UserPassword"));
    V8ZDatabase* database = HostDatabase();
    VComponentBridgeSQL* bridge = GetSQLServerBridge();
    bool accepted = false;
    std::string body;
    int32_t userID = -1;
    VRefPtr<CDB8ZBaseContext> context;
    // The database method decides when it is defined. Otherwise the bridge checks the user and
    // password itself, and without a bridge the login fails.
    if (database != nullptr && bridge != nullptr &&
        database->IsDatabaseMethodDefined(kDatabaseMethod_OnSQLAuthentication)) {
        VString address = SyncFromUTF8(response->GetRequest().GetPeerIP());
        // The method works on copies, so that user and password keep what the client sent for the
        // session registered below.
        VString user1(user), password1(password);
        std::vector<VValueSingle*> parameters = {&user1, &password1, &address};
        if (CDB8ZBase* base = database->GetDB8ZBase())
            context = AdoptRef(base->NewContext());
        VError err = VE_OK;
        const VString none;
        VUUID request;
        (void)request.FromHexString(SyncFromUTF8(response->GetRequest().GetUUID()));
        // The method runs here, in the web process serving the request (a
        // language process of its own), rather than in a second process
        // made for the context: that one would wait for the main task.
        std::unique_ptr<VValueSingle> result(
            bridge->Execute8ZDBMethod(nullptr, nullptr, kDatabaseMethod_OnSQLAuthentication, 1, &parameters, none, none,
                                      false, err, &userID, request));
        if (err != VE_OK) {
            body = kAuthMethodFailed;
            // The body already tells the client of the failure, so the error must not stay behind
            // in the error context of this process.
            VErrorContext::Current().Clear();
        } else if (result && !result->IsNull() && result->GetBoolean()) {
            // Only a present, non-null result that reads as true accepts the user; a method that
            // returns nothing refuses.
            accepted = true;
        } else {
            body = kAuthFailed;
        }
    } else if (bridge != nullptr) {
        accepted = bridge->Authenticate(user, password, false, &userID) == VE_OK;
        VErrorContext::Current().Clear();
        if (!accepted)
            body = kAuthFailed;
    } else {
        body = kAuthFailed;
    }
    if (accepted) {
        body = kAuthOK;
        // Two separate calls, so salt and ticket are independent of each other. The client gets
        // both, and the server registers the same pair with the session.
        VString salt, ticket;
        GenerateHash(user, password, salt);
        GenerateHash(user, password, ticket);
        body += "SQL8Z-Salt:" + salt.ToStdString() + "\r\n";
        body += "SQL8Z-SessionTicket:" + ticket.ToStdString() + "\r\n";
        VRefPtr<CSQLServer> server(CSQLServer::RetainComponent(kSQLServerSignature), false);
        // The context is set only when the database method was used; after a check by the bridge
        // it is null.
        if (server)
            (void)server->RegisterAuthenticatedSession(context.Get(), user, password, userID, salt, ticket);
    }
    Answer(response, std::move(body), "text/html", "UTF-8");
    return 0;
}

// Returns 1 only without a response. All other endings return 0, with an answer, a 409 message or,
// when the engine or the component failed, nothing written at all.
int do_SQLSync(VDBLanguageContext* inContext)
{
    IHTTPResponse* response = inContext != nullptr ? GetHTTPResponse(inContext) : nullptr;
    if (response == nullptr)
        return 1;
    V8ZDatabase* database = HostDatabase();
    // The raw URL is used because the query has to be split off before decoding. The prefix has 8
    // characters, and a URL that is no longer gives an empty path.
    const std::string url = response->GetRequest().GetRawURL();
    VString path = SyncFromUTF8(url.size() > 8 ? url.substr(8) : std::string());   // after "/8zsync/"
    VRefPtr<CSQLServer> server(CSQLServer::RetainComponent(kSQLServerSignature), false);
    // The catalog requests are settled here and return before the table and field parsing. Their
    // path is still encoded; TableStructure decodes its own part.
    if (StartsWith(path, "$catalog")) {
        if (!server || database == nullptr || database->GetDB8ZBase() == nullptr) {
            SQLSyncReplyWithError(response, VString(kNotAvailable));
            return 0;
        }
        const VString rest = Rest(path, 9);
        std::string text;
        if (rest.IsEmpty() || rest.EqualToStringRaw(VString("/"))) {
            if (!CatalogText(server.Get(), database, text))
                return 0;   // the component's failure: nothing is written
        } else if (const char* failure = TableStructure(database, rest, text); failure != nullptr) {
            SQLSyncReplyWithError(response, VString(failure));
            return 0;
        }
        Answer(response, std::move(text), "text/html", "UTF-8");
        return 0;
    }
    // Replication and integration: "table/field,field?parameters".
    VString query;
    // Searches from the end, so the last question mark begins the parameters and an earlier one
    // stays in the path.
    for (VIndex i = path.GetLength(); i >= 1; --i) {
        if (path.GetUniChar(i) == '?') {
            query = Rest(path, i + 1);
            VString head;
            path.GetSubString(1, i - 1, head);
            path = head;
            break;
        }
    }
    // Decoded only after the cut, so an encoded question mark in a name does not start the query.
    // From "Clients/ID,Name" the next call takes "Clients" and leaves "ID,Name".
    path = VURL::Decode(path);
    VString tableName;
    (void)GetSQLName(path, '/', tableName);
    const short number =
        database != nullptr && !tableName.IsEmpty() ? database->FindTableNoByVirtualName(tableName, true) : 0;
    // Also reached without a database, and with a bracketed table name, since GetSQLName then
    // leaves tableName empty. Past this point database is not null.
    if (number <= 0) {
        SQLSyncReplyWithError(response, VString(kNoTable));
        return 0;
    }
    VDB8ZTableProxy* proxy = database->GetCritHandle(number);
    if (proxy == nullptr) {
        SQLSyncReplyWithError(response, VString(kNoTableHandle));
        return 0;
    }
    std::vector<int16_t> fields;
    while (!path.IsEmpty()) {
        VString fieldName;
        const VIndex before = path.GetLength();
        (void)GetSQLName(path, ',', fieldName);
        const short field = proxy->FindFieldNoByVirtualName(fieldName, true);
        // One unknown field refuses the whole request, so the numbers in fields keep the order and
        // count of the client's list.
        if (field <= 0) {
            SQLSyncReplyWithError(response, VString(kNoField));
            return 0;
        }
        fields.push_back(field);
        if (path.GetLength() == before)
            break;   // a bracketed name is not cut: the list ends
    }
    // Reached when the path was just a table name, with or without its slash.
    if (fields.empty()) {
        SQLSyncReplyWithError(response, VString(kNoFieldList));
        return 0;
    }
    // The values for parameters that are not given: stamp 1, and -1 for skip and top.
    int64_t stamp = 1, skip = -1, top = -1;
    bool json = false;
    std::vector<VString> formats;
    while (!query.IsEmpty()) {
        VString parameter;
        const VIndex before = query.GetLength();
        (void)GetSQLName(query, '&', parameter);
        if (query.GetLength() == before) {
            // A parameter that begins with "[" ends the parameters.
            query.Clear();
        }
        // A parameter that is unknown or whose number does not parse is passed over, and the value
        // set before it stays. When one is repeated, the last valid one counts.
        int64_t value = 0;
        if (StartsWith(parameter, "$stamp=") && ParseInt64(Rest(parameter, 8), value))
            stamp = value;
        else if (StartsWith(parameter, "$skip=") && ParseInt64(Rest(parameter, 7), value))
            skip = value;
        else if (StartsWith(parameter, "$top=") && ParseInt64(Rest(parameter, 6), value))
            top = value;
        else if (StartsWith(parameter, "$format=")) {
            VString list = Rest(parameter, 9);
            while (!list.IsEmpty()) {
                VString item;
                const VIndex length = list.GetLength();
                (void)GetSQLName(list, ',', item);
                // As with the parameters, a bracketed item is not cut; clearing the list ends the
                // loop.
                if (list.GetLength() == length)
                    list.Clear();
                if (item.IsEmpty())
                    continue;
                // Tested before the dot is added. For "json,.png" the flag is set by the first
                // item and formats receives ".json" and ".png".
                if (item.EqualToString(VString("json"), false))
                    json = true;
                if (item.GetUniChar(1) != '.') {
                    VString dotted(".");
                    dotted += item;
                    item = dotted;
                }
                formats.push_back(item);
            }
        }
    }
    // The database was proved by the table lookup above, so only the component and the base are
    // still open.
    if (!server || database->GetDB8ZBase() == nullptr) {
        SQLSyncReplyWithError(response, VString(kReplicationFailed));
        return 0;
    }
    const int32_t userID = CurrentUserID();
    // The presence of a body decides the direction: with one the client's records are integrated,
    // without one records are sent.
    const bool integrate = response->HasRequestBody();
    CDB8ZBase* base = database->GetDB8ZBase();
    VRefPtr<CDB8ZTable> table(base->RetainTable(number), false);
    VRefPtr<VSecurityManager> security = AdoptRef(RetainSecurityManager());
    // Access starts as refused, so a missing security manager or table ends in the denial below.
    bool granted = false;
    if (security && table) {
        if (security->IsFreeAccess()) {
            granted = true;
        } else {
            // The schema goes into just one set: write for an integration, read for a replication.
            // The other stays empty and asks for no right.
            std::set<int32_t> read, write;
            (integrate ? write : read).insert(table->GetSQLSchemaID());
            granted = security->SQLSchemaAreGranted(userID, read, write, {});
        }
    }
    if (!granted) {
        SQLSyncReplyWithError(response, VString(kAccessDenied));
        return 0;
    }
    if (integrate) {
        VDBBaseContext* baseContext = db_GetBaseContext(inContext);
        CDB8ZBaseContext* context = baseContext != nullptr ? baseContext->GetDB8ZBaseContext() : nullptr;
        const std::string& bytes = response->GetRequest().GetBody();
        // The stream reads straight from the request's body, without a copy, so the response must
        // live until the records are integrated.
        VConstPtrStream in(bytes.data(), VSize(bytes.size()));
        if (context == nullptr || in.OpenReading() != VE_OK) {
            SQLSyncReplyWithError(response, VString(kIntegrationFailed));
            return 0;
        }
        // A negative stamp from the client falls back to the default of 1.
        if (stamp < 0)
            stamp = 1;
        const VError err = table->IntegrateRecords(in, fields, stamp, context, json);
        (void)in.CloseReading();
        if (err != VE_OK) {
            VErrorContext::Current().Clear();
            return 0;   // the engine's failure: nothing is written
        }
        // The client gets the value that stamp holds after the call: as decimal text for JSON,
        // otherwise as one 8-byte integer.
        if (json) {
            Answer(response, std::to_string(stamp), "text/html", nullptr);
        } else {
            VPtrStream out;
            (void)out.OpenWriting();
            (void)out.PutLong8(stamp);
            (void)out.CloseWriting();
            Answer(response, std::string(static_cast<const char*>(out.GetDataPtr()), out.GetDataSize()),
                   "application/octet-stream", nullptr);
        }
        return 0;
    }
    VPtrStream out;
    (void)out.OpenWriting();
    // The records go into a memory stream first, so a failure halfway leaves no partial answer. A
    // null list stands for "no format given".
    const VError err =
        server->ReplicateTable(base, number, fields, stamp, out, skip, top, formats.empty() ? nullptr : &formats);
    (void)out.CloseWriting();
    if (err != VE_OK) {
        VErrorContext::Current().Clear();
        return 0;
    }
    // The bytes are taken with their length, since binary data may contain zeros.
    std::string body(static_cast<const char*>(out.GetDataPtr()), out.GetDataSize());
    if (json)
        Answer(response, std::move(body), "application/json", "UTF-8");
    else
        Answer(response, std::move(body), "application/octet-stream", nullptr);
    return 0;
}

// Runs in a language process and leaves its outcome in fError, which is VE_OK also when the client
// was sent a 409 message.
void VWebMessage_CallCooperativeAction::DoExecute()
{
    VDBLanguageContext* context = _CurrentContext();
    if (context == nullptr || fResponse == nullptr) {
        fError = MakeHTTPError(500);
        return;
    }
    // Opened before both branches, because the functions they call ask the context for the
    // response.
    StWebRequest scope(context, fResponse);
    // A login carries its credentials in its own headers, so it ends here and skips the web
    // authentication method.
    if (fType == kSQLAuthentication) {
        fError = do_SQLAuthenticate(context) == 0 ? VE_OK : MakeHTTPError(500);
        return;
    }
    // The compiler method comes before the authentication method. If that one refuses, its error
    // stays in fError and nothing is synchronized.
    _CallCompilerWeb(context);
    fError = _Call8ZDBMethod(fResponse, context, kDatabaseMethod_OnWebAuthentication);
    if (fError != VE_OK)
        return;
    fError = do_SQLSync(context) == 0 ? VE_OK : MakeHTTPError(500);
}

}   // namespace ovak
