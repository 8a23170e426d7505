// The LDAP commands: log in to a directory (one client per process, held
// by its language context), search it for the first entry or all of them,
// each entry an object of its attributes, and log out. The protocol is the
// LDAP component's (platform/network/VLDAPClient). A plain login on an
// "ldap://" URL needs StartTLS unless the application setting
// "ldap_allow_plain_bind" is true.
#include <map>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/network/VLDAPClient.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VApplicationDatabases.h"
#include "values/context/VDBLanguageContext.h"
#include "values/datasources/VDataSource.h"

namespace ovak {

namespace coreruntime {

namespace {

// Keeps one directory client per language context and runs searches through it. A login checks its
// parameters, creates and binds a client and stores it in the context only on success; searches
// and the logout find it there again through ldap_ClientOf, so a login has to come first. Both
// search commands go through ldap_Search, which parses the optional parameters and fills a list of
// entries that convert_Entry_to_JSON turns into objects. Refusals are pushed on the error stack
// with a text from ldap_Description.
constexpr VError VE_LDAP_ALREADY_LOGGED_IN = MakeError(kCOMPONENT_LDAP, 1001);
constexpr VError VE_LDAP_NO_COMPONENT = MakeError(kCOMPONENT_LDAP, 1002);
constexpr VError VE_LDAP_NOT_LOGGED_IN = MakeError(kCOMPONENT_LDAP, 1003);
constexpr VError VE_LDAP_BAD_SCOPE = MakeError(kCOMPONENT_LDAP, 1004);
constexpr VError VE_LDAP_BAD_PARAMETER = MakeError(kCOMPONENT_LDAP, 1005);
constexpr VError VE_LDAP_SIZES_DIFFER = MakeError(kCOMPONENT_LDAP, 1006);

// What each error of the commands says: their numbers are also the
// language's and the engine's, whose words would say something else.
const char* ldap_Description(VError inCode)
{
    // Looks at the number alone, without the component. A new error constant needs a case here, or
    // it gets the general text at the end.
    switch (ErrorNumber(inCode)) {
        case 1001:
            return "A login to an LDAP server is already open";
        case 1002:
            return "The LDAP component is not available";
        case 1003:
            return "No login to an LDAP server is open";
        case 1004:
            return "The LDAP search scope is not valid";
        case 1005:
            return "A parameter of the LDAP command is not valid";
        case 1006:
            return "The arrays of LDAP attribute names and kinds differ in size";
        default:
            return "The LDAP command failed";
    }
}

// Pushes an error of the commands with its description; with a value, the
// value is its parameter and follows the description.
void ldap_ThrowWith(VError inCode, const char* inParameter = nullptr, const VString& inValue = VString())
{
    // The new error starts with one count, which this pointer takes over and gives up on return.
    VRefPtr<VErrorBase> error = AdoptRef(new VErrorBase(inCode));
    VString message(ldap_Description(inCode));
    // With "param" and "dn" the message reads "A parameter of the LDAP command is not valid: dn."
    // Without a parameter name the value is ignored and only the description and the full stop
    // remain.
    if (inParameter != nullptr) {
        error->SetString(inParameter, inValue);
        message += ": ";
        message += inValue;
    }
    message += ".";
    error->SetMessage(message);
    error->Retain();   // the stack takes this count over
    _PushRetainedError(error.Get());
}

// Together with ldap_IsArray this tells the optional search parameters apart, so a kind must not
// be accepted by both.
bool ldap_IsText(uint8_t inKind)
{
    return inKind == CV_StrUnicode || inKind == CV_Text || inKind == CV_Alpha || inKind == CV_StrVar;
}

bool ldap_IsArray(uint8_t inKind)
{
    return inKind == CV_StrUnicodeArray || inKind == CV_StrArray || inKind == CV_StrFixArray;
}

// Returns the client of the process with a count of its own, or null when there is no context,
// nothing is held or what is held is no ILDAPClient. The counted pointer keeps the client alive
// through a search.
VRefPtr<ILDAPClient> ldap_ClientOf(runtime8zLink* inLink)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    IRefCountable* held = context != nullptr ? context->RetainLDAPClient() : nullptr;
    // The pointer takes its own count here, so the one from RetainLDAPClient has to be given back
    // just below, also when the cast fails.
    VRefPtr<ILDAPClient> client(dynamic_cast<ILDAPClient*>(held));
    if (held != nullptr)
        held->Release();
    return client;
}

bool ldap_AllowPlainBind()
{
    // The key is built once, but the setting is looked up at each login. Without settings the
    // default, false, applies.
    static const StBagKeyWithDefault<bool, VBoolean> sKey("kestrune/database/ldap", "ldap_allow_plain_bind", false);
    VPreferences* settings = GetApplicationDatabaseSettings(GetApplicationDatabase());
    return settings != nullptr ? settings->GetValue(sKey) : sKey.GetDefault();
}

// Refuses in a fixed order: parameters, then mode, then an existing login, then a missing
// component. No client is created until all of these have passed, and the context is changed only
// after the server has accepted the login.
void do_LDAP_Login(runtime8zLink* inLink)
{
    static const char* const kNames[] = {"url", "dn", "password"};
    // OK tells whether the process holds a new client: 0 for every refusal.
    valuecmds::SetOK(inLink, false);
    // Filled in the order of kNames: 0 is the URL, 1 the name to log in with and 2 the password.
    VString texts[3];
    for (int i = 0; i < 3; ++i) {
        // The count is tested first so that GetParamKind is not asked about a parameter that was
        // not passed. The error names the first parameter that fails.
        if (inLink->fParameterCount < i + 1 || !ldap_IsText(GetParamKind(inLink, i + 1))) {
            ldap_ThrowWith(VE_LDAP_BAD_PARAMETER, "param", VString(kNames[i]));
            return;
        }
        if (!GetStringParam(inLink, i + 1, texts[i]))
            return;
    }
    // Mode 0, also used when the parameter is left out, asks for a digest login; mode 1 leaves the
    // option out. Other numbers are refused below.
    const int32_t mode = inLink->fParameterCount >= 4 ? GetLongParam(inLink, 4) : 0;
    if (mode >= 2 || mode < 0) {
        ldap_ThrowWith(VE_LDAP_BAD_PARAMETER, "param", VString("digest"));
        return;
    }
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    if (context == nullptr)
        return;
    // A second login does not replace the first: the open one has to be logged out before.
    if (ldap_ClientOf(inLink) != nullptr) {
        ldap_ThrowWith(VE_LDAP_ALREADY_LOGGED_IN);
        return;
    }
    VLDAPComponent* component = VLDAPComponent::Get();
    if (component == nullptr) {
        ldap_ThrowWith(VE_LDAP_NO_COMPONENT);
        return;
    }
    VRefPtr<VJSONObject> options = AdoptRef(new VJSONObject);
    (void)options->SetProperty(VString("url"), VJSONValue(texts[0]));
    if (mode == 0)
        (void)options->SetProperty(VString("digest"), VJSONValue::Bool(true));
    VRefPtr<ILDAPClient> client = AdoptRef(component->CreateClient(*options));
    if (client == nullptr)
        return;
    // Has to be set before Login, which is where the client needs to know whether a plain login is
    // permitted.
    client->SetAllowPlainBind(ldap_AllowPlainBind());
    // A client whose login fails is released on return and never reaches the context, so the next
    // attempt is not taken for a second login.
    if (client->Login(texts[1].ToStdString(), texts[2].ToStdString()) != 0)
        return;
    context->SetLDAPClient(client.Get());
    valuecmds::SetOK(inLink, true);
}

// Empties the slot in the context, after which a new login is possible. It sets no OK value, and a
// logout without a login pushes an error.
void do_LDAP_Logout(runtime8zLink* inLink)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    if (context == nullptr || ldap_ClientOf(inLink) == nullptr) {
        ldap_ThrowWith(VE_LDAP_NOT_LOGGED_IN);
        return;
    }
    context->SetLDAPClient(nullptr);
}

// Filled by ParseSearchParams and used twice: the filter, scope and names go to the server, while
// the flags shape the objects made from its answer. Without a scope text the search stays at the
// base.
struct ldap_SearchParams {
    VString fFilter;
    int32_t fScope = ILDAPClient::kScopeBase;
    std::vector<std::string> fAttributes;
    std::map<std::string, bool> fAsCollection;
};

bool get_AttribuesAsArrayMap(ldap_SearchParams& ioParams, const std::vector<bool>& inFlags);

// The optional search parameters from inFirst on: a filter text, a scope
// text, the attribute names and their as-collection flags, each told apart
// by its kind.
bool ParseSearchParams(runtime8zLink* inLink, int inFirst, ldap_SearchParams& outParams)
{
    // Moves on only when a parameter has been taken, so one that is left out does not shift the
    // others. With inFirst 2, a filter, "sub" and two arrays take positions 2, 3, 4 and 5; an
    // array directly at 2 leaves the filter empty and the scope at its default.
    int at = inFirst;
    if (at <= inLink->fParameterCount && ldap_IsText(GetParamKind(inLink, at))) {
        if (!GetStringParam(inLink, at, outParams.fFilter))
            return false;
        ++at;
    }
    // A scope can only follow a filter, since a lone text has already been taken as the filter
    // above.
    if (at <= inLink->fParameterCount && ldap_IsText(GetParamKind(inLink, at))) {
        VString scope;
        if (!GetStringParam(inLink, at, scope))
            return false;
        // The three words are compared exactly, so "Sub" is refused with the scope error.
        const std::string text = scope.ToStdString();
        if (text == "base")
            outParams.fScope = ILDAPClient::kScopeBase;
        else if (text == "one")
            outParams.fScope = ILDAPClient::kScopeOne;
        else if (text == "sub")
            outParams.fScope = ILDAPClient::kScopeSub;
        else {
            ldap_ThrowWith(VE_LDAP_BAD_SCOPE, "scope", scope);
            return false;
        }
        ++at;
    }
    std::vector<bool> flags;
    if (at <= inLink->fParameterCount && ldap_IsArray(GetParamKind(inLink, at))) {
        VDataSource_array_link names(inLink, at, true);
        const int32_t count = names.GetCount();
        // Language arrays count their elements from 1. A name that cannot be read is skipped,
        // which also lowers the number the flags are compared with.
        for (int32_t i = 1; i <= count; ++i) {
            VString name;
            if (names.GetString(i, name) == kDS_OK)
                outParams.fAttributes.push_back(name.ToStdString());
        }
        ++at;
        // Flags are looked for only right after an array of names, since they mean nothing without
        // one.
        if (at <= inLink->fParameterCount && GetParamKind(inLink, at) == CV_BoolArray) {
            VDataSource_array_link bools(inLink, at, true);
            const int32_t n = bools.GetCount();
            for (int32_t i = 1; i <= n; ++i) {
                bool flag = false;
                (void)bools.GetBool(i, flag);   // an unreadable flag counts as false
                flags.push_back(flag);
            }
        }
    }
    return get_AttribuesAsArrayMap(outParams, flags);
}

// Name to as-collection flag; without flags (or an empty array) all false.
bool get_AttribuesAsArrayMap(ldap_SearchParams& ioParams, const std::vector<bool>& inFlags)
{
    // Three flags for two names are an error, while no flags at all are accepted. This check lets
    // the loop below pair names and flags by position.
    if (!inFlags.empty() && inFlags.size() != ioParams.fAttributes.size()) {
        ldap_ThrowWith(VE_LDAP_SIZES_DIFFER);
        return false;
    }
    for (size_t i = 0; i < ioParams.fAttributes.size(); ++i)
        ioParams.fAsCollection[ioParams.fAttributes[i]] = i < inFlags.size() && inFlags[i];
    return true;
}

// Returns an object whose count belongs to the caller; both callers adopt it. Values are stored as
// text.
VJSONObject* convert_Entry_to_JSON(const ILDAPEntry& inEntry, const std::map<std::string, bool>& inMap)
{
    auto* object = new VJSONObject;
    for (int32_t a = 0; a < inEntry.CountAttributes(); ++a) {
        const std::string& name = inEntry.GetAttributeName(a);
        const int32_t values = inEntry.CountValues(a);
        // An attribute without values leaves no property, and the test also keeps the reading of
        // value 0 below within range.
        if (values == 0)
            continue;
        const auto flag = inMap.find(name);
        // An attribute becomes a collection when it is flagged and has more than one value. With
        // two values, a flagged one gives both and an unflagged one gives the first; a flagged one
        // with a single value gives plain text. The name has to match the requested one exactly.
        if (flag != inMap.end() && flag->second && values > 1) {
            VRefPtr<VJSONArray> list = AdoptRef(new VJSONArray);
            for (int32_t v = 0; v < values; ++v)
                (void)list->Push(VJSONValue(VString(inEntry.GetValue(a, v))));
            (void)object->SetProperty(VString(name), VJSONValue(list.Get()));
        } else {
            (void)object->SetProperty(VString(name), VJSONValue(VString(inEntry.GetValue(a, 0))));
        }
    }
    return object;
}

// Two answers in one: the return value is false when the command has to stop because of a missing
// login or a bad parameter, and outSearched tells whether the search itself succeeded. Callers
// give a result of their own for a failed search, but none when this returns false.
bool ldap_Search(runtime8zLink* inLink, int inFirstOptional, std::vector<VRefPtr<ILDAPEntry>>& outEntries,
                 ldap_SearchParams& outParams, bool& outSearched)
{
    outSearched = false;
    VRefPtr<ILDAPClient> client = ldap_ClientOf(inLink);
    if (client == nullptr) {
        ldap_ThrowWith(VE_LDAP_NOT_LOGGED_IN);
        return false;
    }
    // The optional parameters are read before the root, so a bad scope is reported without any
    // request to the server.
    if (!ParseSearchParams(inLink, inFirstOptional, outParams))
        return false;
    VString root;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, root))
        return false;
    outSearched = client->Search(root.ToStdString(), outParams.fFilter.ToStdString(), outParams.fScope,
                                 outParams.fAttributes, outEntries) == 0;
    return true;
}

void do_LDAP_Search(runtime8zLink* inLink)
{
    std::vector<VRefPtr<ILDAPEntry>> entries;
    ldap_SearchParams params;
    bool searched = false;
    if (!ldap_Search(inLink, 2, entries, params, searched))
        return;
    // Stays null when the search failed or found nothing, and the command then returns a null
    // object.
    VRefPtr<VJSONObject> first;
    if (searched && !entries.empty())
        first = AdoptRef(convert_Entry_to_JSON(*entries.front(), params.fAsCollection));
    returnJSONObject(inLink, first.Get());
}

void do_LDAP_Search_All(runtime8zLink* inLink)
{
    std::vector<VRefPtr<ILDAPEntry>> entries;
    ldap_SearchParams params;
    bool searched = false;
    // Optional parameters start at 3 here because 2 is the variable that receives the collection.
    if (!ldap_Search(inLink, 3, entries, params, searched))
        return;
    // Made before the outcome is looked at, so after a failed search the variable gets an empty
    // collection and not the result of an earlier one.
    VRefPtr<VJSONArray> all = AdoptRef(new VJSONArray);
    if (searched) {
        for (const VRefPtr<ILDAPEntry>& entry : entries) {
            VRefPtr<VJSONObject> object = AdoptRef(convert_Entry_to_JSON(*entry, params.fAsCollection));
            (void)all->Push(VJSONValue(object.Get()));
        }
    }
    VRefPtr<VDataSource> target;
    target.Adopt(CreateDataSource(inLink, 2, false));
    if (target != nullptr) {
        // The variable may refuse a collection because of its kind; the refusal is reported
        // against the calling block.
        const EDataSourceError err = target->SetJSONArray(all.Get());
        if (err != kDS_OK)
            (void)ReportDataSourceError(inLink->fBlock, err, CV_Collection);
    }
}

}   // namespace

void InstallCommands_ldap()
{
    // Both search commands need a row of their own, although they share ldap_Search, because they
    // differ in their parameters and results.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_LdapLogin, &do_LDAP_Login},
        {kCmd_LdapLogout, &do_LDAP_Logout},
        {kCmd_LdapSearch, &do_LDAP_Search},
        {kCmd_LdapSearchAll, &do_LDAP_Search_All},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace coreruntime

}   // namespace ovak
