// The connect-to-server dialog (see DBOpenClientInterface.h).
#include "app/dialogs/detail/DBOpenClientInterface.h"

#include <vector>

#include "app/detail/V8ZApplication.h"
#include "app/commands/detail/V8ZAppMenus.h"
#include "prefs/V8ZPrefsKeys.h"
#include "app/startup/detail/V8ZEnginedClient.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VTickClock.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

// Runs a modal dialog with three pages (recent shortcuts, servers answering a broadcast, typed
// address) and hands back one database name and address. The dialog calls back into the delegate:
// loading fills the shortcut lists and picks the first page, then a timer opens and closes pages
// and polls for servers. Whatever the page, ReadSelection turns its state into fName and fAddress,
// which decide whether OK works and what Show returns. Each list is three parallel arrays, so a
// row number must mean the same entry in all three.
constexpr int32_t kPage_Recent = 1;
constexpr int32_t kPage_Available = 2;
constexpr int32_t kPage_Address = 3;
// A new discovery query at most every 10 seconds while the page is shown.
constexpr uint32_t kQueryTicks = 600;
// Values of the startup_mode preference that the "chkAlwaysDisplay" box switches between; other
// modes can be stored too and are left alone.
constexpr int32_t kStartupMode_Normal = 0;
constexpr int32_t kStartupMode_ConnectDialog = 3;
constexpr uint16_t kKey_Delete = 46;
constexpr uint16_t kKey_Backspace = 8;
const char* const kShortcutExtension = "8ZLink";

VString V(const char* inText) { return VString(inText); }

// The element at the current row of a text array (false: no current row).
bool CurrentElement(V8ZDialog* inDialog, const char* inArray, VString& outText)
{
    const int32_t row = inDialog->GetArraySelection(V(inArray));
    std::vector<VString> elements;
    // Rows count from 1, so a row below 1 means no selection and is tested before the cast to
    // size_t. On false outText keeps its old value; ReadSelection passes fName here, so the last
    // chosen name survives a list without a current row.
    if (row < 1 || !inDialog->GetTextArray(V(inArray), elements) || size_t(row) > elements.size())
        return false;
    outText = elements[size_t(row) - 1];
    return true;
}

// Gives an empty text for a row outside the array, which ReadSelection then takes as no address.
VString ElementAt(V8ZDialog* inDialog, const char* inArray, int32_t inRow)
{
    std::vector<VString> elements;
    if (inRow < 1 || !inDialog->GetTextArray(V(inArray), elements) || size_t(inRow) > elements.size())
        return VString();
    return elements[size_t(inRow) - 1];
}

void Append(V8ZDialog* inDialog, const char* inArray, const VString& inText)
{
    std::vector<VString> elements;
    (void)inDialog->GetTextArray(V(inArray), elements);
    // The current row is read before the array is replaced and set again afterwards, so that
    // servers arriving while the user looks at the list do not disturb the selection.
    const int32_t row = inDialog->GetArraySelection(V(inArray));
    elements.push_back(inText);
    inDialog->SetTextArray(V(inArray), elements);
    inDialog->SetArraySelection(V(inArray), row);
}

// A row out of range changes nothing. The selection is not restored here: the caller sets it once
// all three arrays are shortened.
void RemoveRow(V8ZDialog* inDialog, const char* inArray, int32_t inRow)
{
    std::vector<VString> elements;
    if (!inDialog->GetTextArray(V(inArray), elements) || inRow < 1 || size_t(inRow) > elements.size())
        return;
    elements.erase(elements.begin() + (inRow - 1));
    inDialog->SetTextArray(V(inArray), elements);
}

int32_t CountRows(V8ZDialog* inDialog, const char* inArray)
{
    std::vector<VString> elements;
    (void)inDialog->GetTextArray(V(inArray), elements);
    return int32_t(elements.size());
}

// The host part of "host:port".
VString HostOf(const VString& inAddress)
{
    std::string text = inAddress.ToStdString();
    // Cuts at the last colon, so "srv:1234" gives "srv" and "srv" stays as it is. A text holding a
    // closing bracket is returned whole, port included, because its colons may belong to the host.
    if (const size_t colon = text.rfind(':'); colon != std::string::npos && text.find(']') == std::string::npos)
        text.erase(colon);
    return VString(text.c_str());
}

}   // namespace

// Both arguments may be null: without a service text the resources check box is hidden, without
// preferences the startup mode is read from and written to the application's own.
DBOpenClientInterface::DBOpenClientInterface(const char* inServiceText, VPreferences* inPreferences)
    : fServiceText(inServiceText), fPreferences(inPreferences)
{}

// A dialog that ends on the available page gets no ClosePage call from the code here, so the
// discovery still open is closed with the delegate. ClosePage resets fDiscovering, which keeps
// this from closing it a second time.
DBOpenClientInterface::~DBOpenClientInterface()
{
    if (fDiscovering)
        GetClientServerServices().CloseBroadcast();
}

// Blocks until the dialog ends. The out parameters are written only when it was validated; on
// false they keep the caller's values. outUpdateClientResources may be null.
bool DBOpenClientInterface::Show(bool inGoToAvailable, VString& outName, VString& outAddress, const char* inServiceText,
                                 bool* outUpdateClientResources, VPreferences* inPreferences)
{
    DBOpenClientInterface delegate(inServiceText, inPreferences);
    delegate.SetStartOnAvailableServers(inGoToAvailable);
    if (V8ZDialog::RunModal(V("AssistantOpenClient"), &delegate) != V8ZDialog::kModal_Validated)
        return false;
    outName = delegate.GetName();
    outAddress = delegate.GetAddress();
    if (outUpdateClientResources != nullptr)
        *outUpdateClientResources = delegate.GetUpdateClientResources();
    return true;
}

// Uses the preferences given to the constructor, else the application's; with neither the answer
// is 0, the normal mode.
int32_t DBOpenClientInterface::GetStartupMode() const
{
    VPreferences* prefs = fPreferences;
    if (prefs == nullptr && V8ZApplication::sSingleton != nullptr)
        prefs = V8ZApplication::sSingleton->GetPreferences();
    return prefs != nullptr ? int32_t(prefs->GetValue(Prefs8Z::startup_mode)) : 0;
}

// Looks for the preferences in the same order as GetStartupMode, so that the box shows what was
// set; with none the change is dropped.
void DBOpenClientInterface::SetStartupMode(int32_t inMode)
{
    VPreferences* prefs = fPreferences;
    if (prefs == nullptr && V8ZApplication::sSingleton != nullptr)
        prefs = V8ZApplication::sSingleton->GetPreferences();
    if (prefs != nullptr)
        prefs->SetValue(Prefs8Z::startup_mode, static_cast<E8ZStartupMode>(inMode));
}

void DBOpenClientInterface::DoDialogLoaded(V8ZDialog* inDialog)
{
    for (const char* name : {"tFavoris", "tFavoris2", "tFavoris3", "tIPList", "tIPList2", "tIPList3"})
        inDialog->SetTextArray(V(name), {});
    inDialog->SetLong(V("chkUpdateClientResources"), 0);
    inDialog->SetLong(V("chkAlwaysDisplay"), 0);
    // The folder comes back already retained, so AdoptRef takes that reference over without adding
    // another.
    VRefPtr<VFolder> folder = AdoptRef(Retain8ZFolder(eFolder_RemoteFavorites, true, nullptr));
    std::vector<VRefPtr<VFile>> files;
    std::vector<VRefPtr<VFolder>> folders;
    // A missing or unreadable folder is no error: the list stays empty and the dialog opens on the
    // available page.
    if (folder && folder->GetContents(files, folders, true) == VE_OK) {
        for (const VRefPtr<VFile>& file : files) {
            VString extension;
            if (!file->GetExtension(extension) || !extension.EqualToString(V(kShortcutExtension), false))
                continue;
            auto params = AdoptRef(new VDatabaseStartupParameters());
            if (!params->LoadFromFile(file.Get()))
                continue;   // a shortcut that does not parse is left out
            VString name;
            file->GetNameWithoutExtension(name);
            Append(inDialog, "tFavoris", name);
            // The second column has nothing to show for a shortcut but still gets an empty row,
            // which keeps the three arrays the same length.
            Append(inDialog, "tFavoris2", VString());
            Append(inDialog, "tFavoris3", params->GetServerPath());
        }
    }
    // With no shortcut the recent page would be empty, so the available page comes first even if
    // the caller did not ask for it.
    inDialog->GotoPage(fStartOnAvailable || CountRows(inDialog, "tFavoris") == 0 ? kPage_Available : kPage_Recent);
}

void DBOpenClientInterface::DoDialogWillShow(V8ZDialog* inDialog)
{
    inDialog->StartTimer(15, 0);
    if (fServiceText == nullptr)
        inDialog->SetVisible(V("chkUpdateClientResources"), false, false);
    // One row per page, in page order: row 2 of "fTab" is page 2, which lets the selection be set
    // from GetPage here and used as a page number in DoUserAction.
    std::vector<VString> tabs = {V("1"), V("2"), V("3")};
    inDialog->SetTextArray(V("fTab"), tabs);
    inDialog->SetArraySelection(V("fTab"), inDialog->GetPage());
    inDialog->SetLong(V("chkAlwaysDisplay"), GetStartupMode() == kStartupMode_ConnectDialog ? 1 : 0);
    // The page shown first is opened now rather than at the first tick.
    DoDialogTimer(inDialog);
    // Comes after DoDialogTimer, which has set fCurrentPage and opened the page that ReadSelection
    // looks at.
    inDialog->SetEnabled(V("bOK"), false, ReadSelection(inDialog));
}

// Compares the dialog's page with the one last opened, so a page change made outside DoUserAction
// is also followed by its close and open steps. Polling goes on only while discovery is open.
void DBOpenClientInterface::DoDialogTimer(V8ZDialog* inDialog)
{
    const int32_t page = inDialog->GetPage();
    if (page != fCurrentPage) {
        ClosePage(inDialog, fCurrentPage);
        OpenPage(inDialog, page);
        fCurrentPage = page;
        fLastQueryTime = 0;
    }
    if (fCurrentPage == kPage_Available && fDiscovering)
        xDoTimer(inDialog);
}

void DBOpenClientInterface::OpenPage(V8ZDialog* inDialog, int32_t inPage)
{
    if (inPage == kPage_Address) {
        // ReadSelection may have emptied fAddress yet left an old fName. That name is dropped so
        // it is not shown beside another address, and the texts typed earlier come back. If a list
        // row was selected, its address and name fill the fields instead.
        if (fAddress.IsEmpty()) {
            fName.Clear();
            if (!fTypedAddress.IsEmpty())
                fAddress = fTypedAddress;
        }
        if (fName.IsEmpty() && !fTypedName.IsEmpty())
            fName = fTypedName;
        inDialog->SetString(V("vAddress"), fAddress, false);
        inDialog->SetString(V("vBaseName"), fName, false);
        // OK is enabled whatever the fields hold; empty ones are caught by ReadSelection when it
        // is clicked.
        inDialog->SetEnabled(V("bOK"), false, true);
    } else if (inPage == kPage_Available) {
        // When discovery cannot be opened the flag stays false: the timer sends no query and
        // ClosePage has nothing to close.
        fDiscovering = GetClientServerServices().OpenBroadcast();
    }
}

void DBOpenClientInterface::ClosePage(V8ZDialog* inDialog, int32_t inPage)
{
    // The typed texts are kept apart from fAddress and fName, which the next list selection
    // overwrites. A page of 0, before any was opened, matches no branch.
    if (inPage == kPage_Address) {
        (void)inDialog->GetString(V("vAddress"), fTypedAddress);
        (void)inDialog->GetString(V("vBaseName"), fTypedName);
    } else if (inPage == kPage_Available && fDiscovering) {
        GetClientServerServices().CloseBroadcast();
        fDiscovering = false;
    }
}

void DBOpenClientInterface::xDoTimer(V8ZDialog* inDialog)
{
    IClientServerServices& services = GetClientServerServices();
    const uint32_t now = VTickClock::GetTicks();
    // The distance is taken in either direction, so a tick count that restarts lower does not give
    // a huge unsigned difference. With a last query at 1000, tick 1600 is still too early and 1601
    // sends a new one.
    const uint32_t since = now >= fLastQueryTime ? now - fLastQueryTime : fLastQueryTime - now;
    if (fLastQueryTime == 0 || since > kQueryTicks) {
        // Zero is kept to mean "query at once", as set on a page change, so a real tick of 0 is
        // stored as 1.
        fLastQueryTime = now == 0 ? 1 : now;
        fRefreshPending = true;
        services.DoBroadcast();
    }
    VServerInfoList servers;
    services.ReadBroadcast(servers);
    if (servers.empty())
        return;
    // The rows of earlier answers stay until the first answer to a new query.
    if (fRefreshPending) {
        for (const char* name : {"tIPList", "tIPList2", "tIPList3"})
            inDialog->SetTextArray(V(name), {});
        fRefreshPending = false;
    }
    for (const VRefPtr<VServerInfo>& server : servers) {
        const VString host = HostOf(server->GetAddress());
        // Read again for each server, so rows added earlier in this loop count too. "Sales"
        // answering twice from one host gives one row, from two hosts two rows.
        std::vector<VString> names;
        (void)inDialog->GetTextArray(V("tIPList"), names);
        bool listed = false;
        for (size_t i = 0; i < names.size() && !listed; ++i) {
            const int32_t row = int32_t(i) + 1;
            listed = names[i].EqualToString(server->GetDatabaseName(), false) &&
                     (ElementAt(inDialog, "tIPList2", row).EqualToString(host, false) ||
                      ElementAt(inDialog, "tIPList3", row).EqualToString(server->GetAddress(), false));
        }
        if (listed)
            continue;
        Append(inDialog, "tIPList", server->GetDatabaseName());
        Append(inDialog, "tIPList2", host);
        Append(inDialog, "tIPList3", server->GetAddress());
    }
    std::vector<VString> names;
    (void)inDialog->GetTextArray(V("tIPList"), names);
    // Emptying the arrays for a new round of answers can lose the current row; it is found again
    // by the name kept in fName and set in all three arrays.
    for (size_t i = 0; i < names.size(); ++i) {
        if (!fName.IsEmpty() && names[i].EqualToString(fName, false)) {
            for (const char* name : {"tIPList", "tIPList2", "tIPList3"})
                inDialog->SetArraySelection(V(name), int32_t(i) + 1);
            break;
        }
    }
    VString address;
    inDialog->SetEnabled(V("bOK"), false, CurrentElement(inDialog, "tIPList3", address) && !address.IsEmpty());
}

// Fills fName and fAddress from the current page and returns whether there is an address. fAddress
// is cleared first, so a list without a current row gives false.
bool DBOpenClientInterface::ReadSelection(V8ZDialog* inDialog)
{
    fAddress.Clear();
    const int32_t page = fCurrentPage != 0 ? fCurrentPage : inDialog->GetPage();
    if (page == kPage_Recent) {
        if (CurrentElement(inDialog, "tFavoris", fName))
            fAddress = ElementAt(inDialog, "tFavoris3", inDialog->GetArraySelection(V("tFavoris")));
    } else if (page == kPage_Available) {
        if (CurrentElement(inDialog, "tIPList", fName))
            fAddress = ElementAt(inDialog, "tIPList3", inDialog->GetArraySelection(V("tIPList")));
    } else if (page == kPage_Address) {
        (void)inDialog->GetString(V("vAddress"), fAddress);
        (void)inDialog->GetString(V("vBaseName"), fName);
        // The address page needs both texts: "srv" without a database name clears both and returns
        // false.
        if (fAddress.IsEmpty() || fName.IsEmpty()) {
            fAddress.Clear();
            fName.Clear();
        }
    }
    return !fAddress.IsEmpty();
}

void DBOpenClientInterface::ScrollSelection(V8ZDialog* inDialog, bool inUp)
{
    const char* list = fCurrentPage == kPage_Recent      ? "tFavoris"
                       : fCurrentPage == kPage_Available ? "tIPList"
                                                         : nullptr;
    if (list == nullptr)
        return;
    const int32_t count = CountRows(inDialog, list);
    int32_t row = inDialog->GetArraySelection(V(list)) + (inUp ? -1 : 1);
    // The lower bound is applied before the upper one. In a list of 3 rows, down from row 3 gives
    // 4, then 3; in an empty list row 1 is cut back to 0, no selection.
    if (row <= 0)
        row = 1;
    if (row > count)
        row = count;
    inDialog->SetArraySelection(V(list), row);
    // The other columns must follow, since xDoTimer reads the current row of "tIPList3" to enable
    // OK.
    if (fCurrentPage == kPage_Available) {
        inDialog->SetArraySelection(V("tIPList2"), row);
        inDialog->SetArraySelection(V("tIPList3"), row);
    } else {
        inDialog->SetArraySelection(V("tFavoris3"), row);
    }
}

void DBOpenClientInterface::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    const std::string action = inActionName.ToStdString();
    if (action == "fTab") {
        const int32_t page = inDialog->GetArraySelection(V("fTab"));
        if (page >= kPage_Recent && page <= kPage_Address) {
            // The old page is closed before the dialog leaves it, while its fields can still be
            // read. Setting fCurrentPage afterwards keeps the next timer tick from closing and
            // opening the page again.
            ClosePage(inDialog, fCurrentPage);
            inDialog->GotoPage(page);
            OpenPage(inDialog, page);
            fCurrentPage = page;
            fLastQueryTime = 0;
        }
    } else if (action == "bUp" || action == "bDown") {
        ScrollSelection(inDialog, action == "bUp");
    } else if (action == "chkUpdateClientResources") {
        fUpdateClientResources = inDialog->GetLong(V("chkUpdateClientResources")) != 0;
    } else if (action == "chkAlwaysDisplay") {
        const bool checked = inDialog->GetLong(V("chkAlwaysDisplay")) != 0;
        const int32_t mode = GetStartupMode();
        if (checked && mode != kStartupMode_ConnectDialog)
            SetStartupMode(kStartupMode_ConnectDialog);
        else if (!checked && mode == kStartupMode_ConnectDialog)
            SetStartupMode(kStartupMode_Normal);
    } else if (action == "bOK") {
        VString resolved;
        // ReadSelection must run first because it fills fAddress. An address that does not resolve
        // leaves the dialog open; the resolved text only serves as this test.
        if (ReadSelection(inDialog) && GetClientServerServices().FindAddrComm(fAddress, resolved) == 0 &&
            !resolved.IsEmpty())
            inDialog->Validate();
    }
    const bool found = ReadSelection(inDialog);
    // On the address page OK stays enabled as OpenPage left it, because the fields are not checked
    // while the user types.
    if (fCurrentPage != kPage_Address)
        inDialog->SetEnabled(V("bOK"), false, found);
}

bool DBOpenClientInterface::DoDialogShortcut(V8ZDialog* inDialog, const VKeyEvent& inEvent)
{
    // Returning false leaves the key to the dialog, for instance Backspace in the address fields.
    // Past this test the key counts as handled, even when nothing could be deleted.
    if (fCurrentPage != kPage_Recent || inEvent.GetSubKind() != kEventSub_KeyDown ||
        (inEvent.GetKeyCode() != kKey_Delete && inEvent.GetKeyCode() != kKey_Backspace))
        return false;
    const int32_t row = inDialog->GetArraySelection(V("tFavoris"));
    VString name;
    if (!CurrentElement(inDialog, "tFavoris", name))
        return true;
    VRefPtr<VFolder> folder = AdoptRef(Retain8ZFolder(eFolder_RemoteFavorites, true, nullptr));
    if (!folder)
        return true;
    VString fileName = name;
    fileName += V(".");
    fileName += V(kShortcutExtension);
    VFile file(*folder, fileName);
    // The file goes first: if it cannot be deleted the rows stay, and the list still matches the
    // folder.
    if (file.Delete() != VE_OK)
        return true;
    for (const char* list : {"tFavoris", "tFavoris2", "tFavoris3"})
        RemoveRow(inDialog, list, row);
    const int32_t count = CountRows(inDialog, "tFavoris");
    // The selection stays at the same position, now the next entry. Deleting row 3 of 3 selects
    // row 2; deleting the only row gives 0, no selection.
    const int32_t current = row > count ? count : row;
    for (const char* list : {"tFavoris", "tFavoris2", "tFavoris3"})
        inDialog->SetArraySelection(V(list), current);
    if (V8ZApplication* app = V8ZApplication::sSingleton; app != nullptr && !app->IsHeadLess()) {
        VAppOpenRecentSource recent(app->GetFavoritesManager(), V8ZAppMenus::Get().GetMenuBar());
        recent.DoUpdateOpenRecentMenu();
    }
    return true;
}

// Reads the page a last time so that the name and address Show returns are those on screen when
// the dialog was validated.
void DBOpenClientInterface::DoDialogValidated(V8ZDialog* inDialog) { (void)ReadSelection(inDialog); }

}   // namespace ovak
