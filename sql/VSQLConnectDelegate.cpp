// The login dialog of the SQL connection commands.
#include "sql/detail/VSQLConnectDelegate.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <set>

#include "opening/folders/V8ZFolders.h"
#include "sql/odbc/detail/VODBCConnection.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VMemoryBuffer.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VDialogPresenter.h"
#include "language/definition/VLegacyLanguage.h"

using namespace ovak;

namespace {

// The dialog's values are reached by these names. The lists, the targets and the address are
// filled when the dialog loads, changed by user actions, and read back when "bOk" arrives.
const VString kTabs("ODBC_R_vOnglet");
const VString kDisplayTCPIP("ODBC_W_DisplayTCPIP");
const VString kUserList("aODBCUserDSN");
const VString kSystemList("aODBCSysDSN");
const VString kTargets("aODBCTcpIPTarget");
const VString kAddress("vODBCNetworkAddr");
const VString kRefresh("ODBC_R_bRefresh");
const VString kUserName("vODBCLogUserName");
const VString kPassword("vODBCLogPassword");

// The element at the selected position of a dialog's array, or empty.
VString Selected(V8ZDialog* inDialog, const VString& inArray)
{
    std::vector<VString> elements;
    (void)inDialog->GetTextArray(inArray, elements);
    // Selections count from 1 while the vector counts from 0: position 2 reads elements[1].
    // Position 0 (nothing selected) or one past the end gives an empty string.
    const int32_t at = inDialog->GetArraySelection(inArray);
    return at >= 1 && at <= int32_t(elements.size()) ? elements[size_t(at) - 1] : VString();
}

}   // namespace

// Returns 0 when the list was read to its end, otherwise the ODBC code. Names collected before a
// failure are still handed out, so a non-zero result can come with a partly filled list.
int16_t SQLConnectDelegate::ListDataSources(uint16_t inFirstDirection, std::vector<VString>& outNames)
{
    outNames.clear();
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocEnv(&env)))
        return SQL_ERROR;
    // The set sorts the names and drops duplicates, including two long names that become equal
    // once cut.
    std::set<std::string> names;
    SQLRETURN rc = SQL_SUCCESS;
    // The caller's direction (user or system sources) applies to the first call only.
    // SQL_FETCH_NEXT then continues within that same kind.
    for (SQLUSMALLINT direction = inFirstDirection;; direction = SQL_FETCH_NEXT) {
        // Names only, 31 characters at most (the buffer holds 32 and the
        // terminator); a longer name comes cut.
        SQLWCHAR name[33] = {};
        SQLSMALLINT length = 0;
        // The driver manager's wide call reads a description buffer even
        // when the caller wants none: it gets one, and it is not used.
        SQLWCHAR description[256] = {};
        SQLSMALLINT descriptionLength = 0;
        // Both buffer lengths count characters, not bytes, and are one below the array sizes, so
        // the last element of each zeroed array stays a terminator.
        rc = SQLDataSourcesW(env, direction, name, 32, &length, description, 255, &descriptionLength);
        // A cut name comes back as SQL_SUCCESS_WITH_INFO, which is why that code counts as a name
        // and does not end the loop.
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;
        VString text = ODBC_FromWide(name, 32);
        if (text.GetLength() > 31)
            text.Truncate(31);
        names.insert(text.ToStdString());
    }
    (void)SQLFreeEnv(env);
    for (const std::string& n : names)
        outNames.emplace_back(n.c_str());
    // SQL_NO_DATA is the normal end of the enumeration and is reported as 0.
    return rc == SQL_NO_DATA ? int16_t(0) : int16_t(rc);
}

// Returns false only when there is no favorites folder, and then the map is untouched. A folder
// whose contents cannot be listed gives true with an empty map.
bool SQLConnectDelegate::ReadShortcutTargets(std::map<std::string, VString>& outTargets)
{
    VRefPtr<VFolder> folder = AdoptRef(Retain8ZFolder(eFolder_RemoteFavorites, true, nullptr));
    if (!folder)
        return false;
    outTargets.clear();
    std::vector<VRefPtr<VFile>> files;
    std::vector<VRefPtr<VFolder>> folders;
    if (folder->GetContents(files, folders, true) != VE_OK)
        return true;
    for (const auto& file : files) {
        VString extension;
        if (!file->GetExtension(extension) || !extension.EqualToString(VString("8ZLink"), false))
            continue;
        // A file that does not parse as a shortcut is skipped.
        VMemoryBuffer<> content;
        VValueBag bag;
        VString root;
        // Errors raised while one file is read and parsed are dropped with this mark, so a bad
        // shortcut does not surface as an error of the dialog.
        StErrorMark errorMark;
        // The order matters: the content is parsed only once it was read, and the root name is
        // compared only once the parse has set it.
        const bool read = file->GetContent(content) == VE_OK &&
                          bag.LoadFromXML(content.GetDataPtr(), content.GetDataSize(), &root) == VE_OK &&
                          root.EqualToString(VString("database_shortcut"), true);
        errorMark.Drop();
        if (!read)
            continue;
        // A missing value becomes an empty string and the entry is kept. When two shortcuts carry
        // the same database name, emplace keeps the first one read.
        VString name, address;
        if (!bag.GetString(VValueBag::StKey("server_database_name"), name))
            name.Clear();
        if (!bag.GetString(VValueBag::StKey("server_path"), address))
            address.Clear();
        (void)outTargets.emplace(name.ToStdString(), address);
    }
    return true;
}

// The probe tells "no ODBC environment" from "no sources": the first leaves the array alone, the
// second replaces it with an empty one and selection 0.
void SQLConnectDelegate::FillDataSourceList(V8ZDialog* inDialog, const VString& inArray, uint16_t inDirection)
{
    std::vector<VString> names;
    SQLHENV probe = SQL_NULL_HENV;
    // Without an environment the list stays as it is.
    if (!SQL_SUCCEEDED(SQLAllocEnv(&probe)))
        return;
    (void)SQLFreeEnv(probe);
    (void)ListDataSources(inDirection, names);
    inDialog->SetTextArray(inArray, names);
    inDialog->SetArraySelection(inArray, names.empty() ? 0 : 1);
}

void SQLConnectDelegate::FillTargets(V8ZDialog* inDialog, bool inNetworkSearch)
{
    // A search of the network needs the discovery channel of the network
    // layer, which this application does not open: the targets stay as
    // they are. Otherwise the shortcuts give them.
    if (!inNetworkSearch)
        (void)ReadShortcutTargets(fTargets);
    // The names go out in map order. The target action in DoUserAction counts through the same map
    // to find the address, so both must keep that order.
    std::vector<VString> names;
    for (const auto& [name, address] : fTargets)
        names.emplace_back(name.c_str());
    inDialog->SetTextArray(kTargets, names);
    inDialog->SetArraySelection(kTargets, names.empty() ? 0 : 1);
}

void SQLConnectDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    FillDataSourceList(inDialog, kUserList, SQL_FETCH_FIRST_USER);
    FillDataSourceList(inDialog, kSystemList, SQL_FETCH_FIRST_SYSTEM);
    FillTargets(inDialog, false);
    inDialog->SetEnabled(kTargets, false, true);
    // FillTargets has just selected position 1, so the address shown must be that of the first map
    // entry.
    if (!fTargets.empty())
        inDialog->SetString(kAddress, fTargets.begin()->second, false);
}

void SQLConnectDelegate::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    if (inActionName.EqualToString(kTabs, true)) {
        // The tab number is read as a source kind. With the TCP/IP page hidden, everything moves
        // down by one, so tab 1 is counted as 2.
        int32_t tab = inDialog->GetLong(kTabs);
        // Without the TCP/IP page the first page is the user sources.
        if (inDialog->GetLong(kDisplayTCPIP) == 0)
            ++tab;
        // A tab outside the known kinds leaves the previous choice in place.
        if (tab >= kTCPIP && tab <= kSystemDSN)
            fSourceKind = tab;
    } else if (inActionName.EqualToString(kTargets, true)) {
        const int32_t at = inDialog->GetArraySelection(kTargets);
        // Counts from 1 like the selection; with no selection (0) nothing matches and the address
        // stays as it is.
        int32_t i = 1;
        for (const auto& [name, address] : fTargets) {
            if (i++ == at) {
                inDialog->SetString(kAddress, address, true);
                break;
            }
        }
    } else if (inActionName.EqualToString(kRefresh, true)) {
        // The value 2 of the refresh variable asks for the network search; other values read the
        // shortcuts again.
        FillTargets(inDialog, inDialog->GetLong(kRefresh) == 2);
    } else if (inActionName.EqualToString(VString("bOk"), true)) {
        if (fSourceKind == kTCPIP) {
            VString address;
            (void)inDialog->GetString(kAddress, address);
            // The "IP:" prefix marks an address in the same string that otherwise holds a data
            // source name.
            fDataSource = VString("IP:");
            fDataSource += address;
        } else {
            fDataSource = Selected(inDialog, fSourceKind == kUserDSN ? kUserList : kSystemList);
        }
        (void)inDialog->GetString(kUserName, fUser);
        (void)inDialog->GetString(kPassword, fPassword);
        // Source, user and password must be stored before this call, because Show copies them once
        // the modal run ends as validated.
        inDialog->Validate();
    }
}

// Returns 0 when the user validated and 100 otherwise, cancelled or without a dialog. The three
// out strings are written only in the first case.
int32_t SQLConnectDelegate::Show(runtime8zLink* inLink, VString& outDataSource, VString& outUser, VString& outPassword,
                                 bool inOfferTCPIP)
{
    SQLConnectDelegate delegate;
    const V8ZDialog::EModalResult answer =
        V8ZDialog::RunModal(VString("ODBC Login"), &delegate, nullptr, [&](V8ZDialog* inDialog) {
            inDialog->SetLong(kDisplayTCPIP, inOfferTCPIP ? 1 : 0);
            // Keeps the kind in step with the offered first page, so pressing OK without changing
            // tabs takes the address.
            if (inOfferTCPIP)
                delegate.fSourceKind = kTCPIP;
        });
    if (answer == V8ZDialog::kModal_NoDialog) {
        // Without the built-in dialogs the dialog is only logged, as
        // headless.
        const VString text("Intercepted Dialog: [ODBC Login]");
        if (I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current())
            (void)presenter->InterceptDialog(text);
        else if (VLanguage_GetHost().fLogInterceptedDialog != nullptr)
            VLanguage_GetHost().fLogInterceptedDialog(inLink, text);
    }
    const bool validated = answer == V8ZDialog::kModal_Validated;
    if (validated) {
        outDataSource = delegate.fDataSource;
        outUser = delegate.fUser;
        outPassword = delegate.fPassword;
    }
    // Runs for a cancelled dialog too, so the delegate's copy of the password is emptied on both
    // paths.
    delegate.fPassword.Clear();
    return validated ? 0 : 100;
}
