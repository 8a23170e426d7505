// The per-database design lists and their registries.
#include "designlists/VDesignLists.h"

#include "designlists/detail/VDesignFileLock.h"
#include "designlists/VDesignFilters.h"
#include "designlists/detail/VDesignRegistry.h"
#include "designlists/VModalDelegate.h"
#include "designlists/VTipsManager.h"
#include "values/VTree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDesignNotices.h"
#include "methods/detail/MethodFileSupport.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VBlob.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VLog.h"
#include "platform/core/VStream.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"
#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "values/VTreeBytes.h"
#include "platform/core/VMemoryBuffer.h"
#include "designlists/filters/VFilterManager.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// The three registries are function-local statics, so each is built on first use and does not
// depend on the order in which other static objects start. Each maps a database to its current
// manager. The Retain calls hand out a reference that the caller must give back, which is why
// callers here wrap the result in AdoptRef and test it for null. Setting null forgets the
// database's entry.
VDesignRegistry<VEnumManager>& EnumManagers()
{
    static VDesignRegistry<VEnumManager> sRegistry;
    return sRegistry;
}
VDesignRegistry<VStyleSheetManager>& StyleSheetManagers()
{
    static VDesignRegistry<VStyleSheetManager> sRegistry;
    return sRegistry;
}
VDesignRegistry<VMenuList>& MenuLists()
{
    static VDesignRegistry<VMenuList> sRegistry;
    return sRegistry;
}

}  // namespace

VEnumManager* VEnumManager::RetainManager(V8ZDatabase* inDatabase) { return EnumManagers().Retain(inDatabase); }
void VEnumManager::SetManager(V8ZDatabase* inDatabase, VEnumManager* inManager)
{
    EnumManagers().Set(inDatabase, inManager);
}

VStyleSheetManager* VStyleSheetManager::RetainManager(V8ZDatabase* inDatabase)
{
    return StyleSheetManagers().Retain(inDatabase);
}
void VStyleSheetManager::SetManager(V8ZDatabase* inDatabase, VStyleSheetManager* inManager)
{
    StyleSheetManagers().Set(inDatabase, inManager);
}

// Keeps two indexes in step: fSheets finds a sheet by ID and fByName holds the same sheets sorted
// by name. A null sheet removes the ID, and an ID already in use has its sheet replaced.
void VStyleSheetManager::SetStyleSheet(int inID, VStyleSheet* inSheet)
{
    if (inSheet == nullptr) {
        // The name index must be cleaned first: _RemoveFromMapByName finds the sheet through
        // fSheets, so erasing the ID earlier would leave a stale entry in fByName.
        _RemoveFromMapByName(inID);
        fSheets.erase(inID);
        return;
    }
    // A sheet made for one ID and given another keeps its own record: the
    // manager files it under the ID it was asked to.
    _RemoveFromMapByName(inID);
    // Until this assignment fSheets still holds the former sheet, so setting again a sheet that is
    // already filed does not destroy it when its name entry goes.
    fSheets[inID] = VRefPtr<VStyleSheet>(inSheet);
    // lower_bound gives the place before any entry of an equal name, so of several sheets with one
    // name the last one set stands first and is the one GetStyleSheetByName returns. The
    // comparison must stay the same as in that method, or its binary search fails.
    auto at = std::lower_bound(fByName.begin(), fByName.end(), inSheet->GetName(),
                               [](const VRefPtr<VStyleSheet>& inEntry, const VString& inName) {
                                   return inEntry->GetName().CompareToString(inName, false) == CR_SMALLER;
                               });
    fByName.insert(at, VRefPtr<VStyleSheet>(inSheet));
}

bool VStyleSheetManager::_RegisterStyleSheet(VStyleSheet* inSheet)
{
    // A null sheet is refused here because SetStyleSheet would take null as an order to remove an
    // ID.
    if (inSheet == nullptr)
        return false;
    SetStyleSheet(inSheet->GetID(), inSheet);
    return true;
}

// Takes the sheet filed under an ID out of the name index. It compares pointers, not names,
// because several sheets may share a name, and it erases one entry. An unknown ID changes nothing,
// so SetStyleSheet can call it for a new ID too.
void VStyleSheetManager::_RemoveFromMapByName(int32_t inID)
{
    auto found = fSheets.find(inID);
    if (found == fSheets.end())
        return;
    const VStyleSheet* sheet = found->second.Get();
    for (auto it = fByName.begin(); it != fByName.end(); ++it)
        if (it->Get() == sheet) {
            fByName.erase(it);
            return;
        }
}

// The pointer is borrowed: it stays good only while the manager or another holder keeps the sheet.
// Replacing or deleting the ID may end it, so a caller that goes on using the sheet must retain
// it.
VStyleSheet* VStyleSheetManager::GetStyleSheetById(int inID) const
{
    auto it = fSheets.find(inID);
    return it == fSheets.end() ? nullptr : it->second.Get();
}

VStyleSheet* VStyleSheetManager::GetStyleSheetByName(const VString& inName) const
{
    auto at = std::lower_bound(fByName.begin(), fByName.end(), inName,
                               [](const VRefPtr<VStyleSheet>& inEntry, const VString& inKey) {
                                   return inEntry->GetName().CompareToString(inKey, false) == CR_SMALLER;
                               });
    // lower_bound only finds the first name that is not smaller than the one asked for, so the
    // entry may be past the end or have another name; both give null.
    return at != fByName.end() && (*at)->GetName().EqualToString(inName, false) ? at->Get() : nullptr;
}

void VStyleSheetManager::GetOrderedStyleNames(std::vector<VString>& outNames) const
{
    outNames.clear();
    // Equal names lie side by side in fByName, so comparing with the last name added is enough to
    // list a shared name once.
    for (const auto& sheet : fByName)
        if (outNames.empty() || !outNames.back().EqualToString(sheet->GetName(), false))
            outNames.push_back(sheet->GetName());
}

// Fills the outputs in every case; the result tells only whether the ID has a sheet. Without one
// the size is 12 and the face 0. The font name is then empty for -1, the ID that means no sheet,
// and the standard font's name for another unknown ID. The size and face pointers may be null.
bool VStyleSheetManager::GetStyleInfo(int32_t inID, VString& outFontName, int16_t* outSize, int16_t* outFace) const
{
    const VStyleSheet* sheet = inID == -1 ? nullptr : GetStyleSheetById(inID);
    if (sheet != nullptr) {
        sheet->GetFontNameForPlatform(VStyleSheet::GetCurrentPlatform(), &outFontName);
        if (outSize != nullptr)
            *outSize = sheet->GetSizeForThisPlatform();
        if (outFace != nullptr)
            *outFace = sheet->GetFaceForThisPlatform();
        return true;
    }
    outFontName.Clear();
    if (inID != -1) {
        VRefPtr<VFont> standard = AdoptRef(VFontMgr::RetainStdFont(2));
        if (standard)
            outFontName = standard->GetName();
    }
    if (outSize != nullptr)
        *outSize = 12;
    if (outFace != nullptr)
        *outFace = 0;
    return false;
}

// Makes the font of a style at 72 dpi; the caller owns the reference returned. The extra face is
// added to the sheet's own face, never taken from it. A scale of 0 means the sheet's own size:
// size 12 gives 12 points with scale 0 and 24 points with scale 2. An unknown ID is served with
// the defaults of GetStyleInfo.
VFont* VStyleSheetManager::RetainVFont(int32_t inID, uint32_t inExtraFace, double inScale) const
{
    VString name;
    int16_t size = 12, face = 0;
    (void)GetStyleInfo(inID, name, &size, &face);
    const VFontFace fontFace = VFontFace(StyleToFontFace(uint8_t(face)) | inExtraFace);
    const double points = inScale == 0 ? double(size) : double(size) * inScale;
    return VFontMgr::RetainFont(name, fontFace, points, 72);
}

void VStyleSheetManager::SetupStyle(VGraphicContext& ioContext, int32_t inID, uint32_t inExtraFace) const
{
    // Outside printing the scale stays 1. When printing, only the first of the two scales affects
    // the font size. A font that cannot be made leaves the context's font as it was.
    double scale = 1, vertical = 1;
    if (ioContext.IsPrinting())
        ioContext.GetPrinterScale(scale, vertical);
    VRefPtr<VFont> font = AdoptRef(RetainVFont(inID, inExtraFace, scale));
    if (font)
        ioContext.SetFont(font.Get(), 1);
}

int16_t VStyleSheetManager::GetStyleSheetHeight(int32_t inID, VGraphicContext* /*inContext*/) const
{
    // The scale of 0 asks for the unscaled size, so the height is that of the sheet itself. The
    // metrics are rounded to the nearest whole number, so 14.4 gives 14 and 14.6 gives 15; with no
    // font the answer is 12.
    VRefPtr<VFont> font = AdoptRef(RetainVFont(inID, 0, 0));
    if (!font)
        return 12;
    // The font's own metrics: the same on every context at 72 dpi.
    VFontMetrics metrics(font.Get());
    return int16_t(std::lround(metrics.GetNormalizedTextHeight()));
}

// Asks for the style sheets lock of the database and passes on a lock the caller may already have.
// Null means that there is no database, no lock manager or no lock given, so a caller must test it
// before editing.
V8ZUserLock* VStyleSheetManager::Lock(V8ZUserLock* inExisting) const
{
    V8ZDatabase* database = GetDatabase();
    V8ZUserLockManager* locks = database != nullptr ? database->GetUserLockManager() : nullptr;
    return locks != nullptr ? locks->AcquireStyleSheets(V8ZUserLockManager::kLockOption_AskUser, inExisting) : nullptr;
}

// Adds the sheets of the bag to those already held and does not clear first. Each is filed under
// its own ID, so a later element with the same ID replaces an earlier one. A bag without
// "stylesheet" elements adds nothing. Elements are counted from 1.
void VStyleSheetManager::LoadFromBag(const VValueBag& inBag)
{
    const VBagArray* sheets = inBag.GetElements(VValueBag::StKey("stylesheet"));
    for (VIndex i = 1; sheets != nullptr && i <= sheets->GetCount(); ++i) {
        VRefPtr<VStyleSheet> sheet = AdoptRef(VStyleSheet::CreateFromBag_v11(*sheets->GetNth(i)));
        (void)_RegisterStyleSheet(sheet.Get());
    }
}

void VStyleSheetManager::SaveToBag(VValueBag& ioBag) const
{
    for (const auto& [id, sheet] : fSheets) {
        VRefPtr<VValueBag> one = AdoptRef(new VValueBag);
        // The sheet writes its own record first and the ID is set afterwards, so the manager's
        // number wins. A sheet made for ID 5 but filed under 9 is stored as 9 and comes back under
        // 9 when LoadFromBag registers it.
        sheet->SaveToBag(*one);
        // Filed under the ID the manager knows it by.
        (void)one->SetLong(VValueBag::StKey("id"), id);
        (void)ioBag.AddElement(VValueBag::StKey("stylesheet"), one.Get());
    }
}

VMenuList* VMenuList::RetainMenuList(V8ZDatabase* inDatabase) { return MenuLists().Retain(inDatabase); }
void VMenuList::SetMenuList(V8ZDatabase* inDatabase, VMenuList* inList) { MenuLists().Set(inDatabase, inList); }

// Looks among the stored menus only; the references of bars are kept apart in fBars and are not
// found here.
bool VMenuList::HasMenu(const VString& inReference) const
{
    for (const VString& reference : fMenus)
        if (reference.EqualToStringRaw(inReference))
            return true;
    return false;
}

std::vector<VString> VMenuList::GetMenuBarNames() const
{
    std::vector<VString> names;
    for (const auto& bar : fBars)
        names.push_back(bar.first);
    return names;
}

std::vector<VString> VMenuList::GetMenuBarReferences() const
{
    std::vector<VString> references;
    for (const auto& bar : fBars)
        references.push_back(bar.second);
    return references;
}

// The reference identifies a bar, not the name. A known reference is renamed in its place and a
// new one goes to the end, so fBars keeps the order of adding, on which FindMenuBar relies.
void VMenuList::SetMenuBar(const VString& inName, const VString& inReference)
{
    // Every bar stays listed, so that its menu is found by its number and
    // dropped with the list, even when another bar has the same name.
    for (auto& bar : fBars)
        if (bar.second.EqualToStringRaw(inReference)) {
            bar.first = inName;
            return;
        }
    fBars.emplace_back(inName, inReference);
}

// An empty string means that no bar has the name. KeptMenu turns an empty reference into a null
// menu, so the result can be passed on without a test.
VString VMenuList::FindMenuBar(const VString& inName) const
{
    // Of two bars of one name, the one read last answers.
    for (auto bar = fBars.rbegin(); bar != fBars.rend(); ++bar)
        if (bar->first.EqualToStringRaw(inName))
            return bar->second;
    return VString();
}

// Looks for a bar by the number its menu carries. The list holds references only, so each menu is
// fetched from the tree menu manager, and a reference whose menu is gone is passed over. The first
// match in list order wins.
VString VMenuList::GetTreeMenuRefFrom8ZID(int inID) const
{
    for (const auto& bar : fBars) {
        VRefPtr<VTreeMenu> menu = AdoptRef(VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(bar.second));
        if (menu && menu->Get8ZID() == inID)
            return bar.second;
    }
    return VString();
}

// Searches the stored menus, not the bars, for the number that menu items use as a link. SaveToBag
// uses it to go from an item's link to the menu itself.
VString VMenuList::GetTreeMenuRefFromDistantID(int inID) const
{
    for (const VString& reference : fMenus) {
        VRefPtr<VTreeMenu> menu = AdoptRef(VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(reference));
        if (menu && menu->GetMenuDistantID() == inID)
            return reference;
    }
    return VString();
}

// A bar's resource number may differ from the number GetTreeMenuRefFrom8ZID looks for:
// ImportMenuBar draws another resource number when the bar's own is already taken in the store.
// The two lookups are therefore not interchangeable.
VString VMenuList::GetTreeMenuRefFromResourceID(int inID) const
{
    for (const auto& bar : fBars) {
        VRefPtr<VTreeMenu> menu = AdoptRef(VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(bar.second));
        if (menu && menu->GetResourceID() == inID)
            return bar.second;
    }
    return VString();
}

// Takes the bar out of this list only. Its menu stays with the tree menu manager and its resource
// stays in the store, and since GetMenuReferences no longer gives the reference, dropping the list
// will not remove that menu.
void VMenuList::UnRegisterMenuBar(const VString& inReference)
{
    std::erase_if(fBars, [&](const auto& inBar) { return inBar.second.EqualToStringRaw(inReference); });
}

// Gives the bars first and then the stored menus. The code that drops a list goes through this
// result to remove its menus from the tree menu manager, so a new kind of menu kept by the list
// has to be added here.
std::vector<VString> VMenuList::GetMenuReferences() const
{
    std::vector<VString> references;
    references.reserve(fBars.size() + fMenus.size());
    for (const auto& bar : fBars)
        references.push_back(bar.second);
    references.insert(references.end(), fMenus.begin(), fMenus.end());
    return references;
}

namespace {

// The JSON value of a design file; undefined when it is missing or does not
// parse (the database opens without that list).
VJSONValue ReadDesignFile(const VFile* inFile)
{
    VJSONValue value;
    if (inFile == nullptr || !inFile->Exists())
        return value;
    VMemoryBuffer<> content;
    StErrorSilence silent;
    // A failed read or parse returns a fresh value instead of the one handed to the parser, so
    // that nothing half parsed reaches the caller. The error silence lasts to the end of the
    // function and covers both steps.
    if (inFile->GetContent(content) != VE_OK ||
        VJSONImporter::ParseUTF8(content.GetDataPtr(), content.GetDataSize(), value) != VE_OK)
        return VJSONValue();
    return value;
}

// The menu reference of a bar of a database: a new reference of the
// registry, unique in the run, so that each database drops only its own.
VString MenuBarReference(V8ZDatabase*, int32_t)
{
    return VTreeMenuManager::GetTreeMenuManager()->FetchNewTreeMenuRef();
}

// The choice lists of a project from its lists file (null: the project's
// own), registered in place of those the database had. A manager read
// before gives its names' numbers to the new one.
void LoadChoiceLists(V8ZDatabase* inDatabase, const VFile* inFile)
{
    // The former manager is held here so that it outlives the building of the new one, which reads
    // it. The cast gives null both when there was no manager and when it was not a JSON one, and
    // then no numbers are carried over.
    VRefPtr<VEnumManager> before = AdoptRef(VEnumManager::RetainManager(inDatabase));
    VRefPtr<VEnumManager> manager = AdoptRef<VEnumManager>(
        new VEnumManager_json(inDatabase, inFile, dynamic_cast<const VEnumManager_json*>(before.Get())));
    VEnumManager::SetManager(inDatabase, manager.Get());
}

// Reads a project's menu bars and menus from its menus file (defined with
// the stored menus below).
void LoadMenuBars(V8ZDatabase* inDatabase, const VJSONObject* inMenus);

}   // namespace

// ---- bags in the resource store of a binary database

namespace {

// The resource of the store (an empty one reads as no bytes); false when
// the store has none.
bool ReadResource(CPseudoResContainer* inStore, uint32_t inType, int32_t inID, VBlobWithPtr& outData)
{
    bool swap = false;
    const int16_t err = inStore->GetResBlob(inType, inID, false, outData, &swap);
    // A resource that exists without data counts as found, so callers that need bytes must also
    // test the size. InitFromPseudoResource depends on the difference between an empty resource
    // and none.
    return err == 0 || err == kPseudoRes_NoData;
}

}   // namespace

namespace {

// The menus file's stamp as just read, kept by the reload prompt of the
// database's new menu list.
void RecordMenusFileStamp(V8ZDatabase* inDatabase, const VFile* inFile)
{
    if (VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(inDatabase)))
        list->GetReloadPrompt()->UpdateTimeStamp(inFile);
}

}   // namespace

// Reads the lists and then the menus of a project being opened. A menus file that is missing or
// holds no JSON object leaves the menu list the database had, whereas ReloadMenuBars puts an empty
// one in its place.
void LoadProjectDesignLists(V8ZDatabase* inDatabase, const VFile* inListsFile, const VFile* inMenusFile)
{
    if (inDatabase == nullptr)
        return;
    // A project always has its choice lists manager, so that its first save
    // writes the file; a lists file beside no project is read when it exists.
    if (inDatabase->GetProject() != nullptr || (inListsFile != nullptr && inListsFile->Exists()))
        LoadChoiceLists(inDatabase, inListsFile);
    VJSONValue menus = ReadDesignFile(inMenusFile);
    if (const VJSONObject* object = menus.GetObject()) {
        LoadMenuBars(inDatabase, object);
        // The stamp can only be recorded after LoadMenuBars, because the prompt that keeps it
        // belongs to the menu list which that call has just installed.
        RecordMenusFileStamp(inDatabase, inMenusFile);
    }
}

void LoadProjectFilters(V8ZDatabase* inDatabase, const VFile* inFiltersFile)
{
    if (inDatabase == nullptr)
        return;
    // The reference-counted pointer needs a file that is not const, hence the cast. It holds the
    // file while the filter store is being made, and a null file stays null.
    VRefPtr<VFile> file(const_cast<VFile*>(inFiltersFile));
    VRefPtr<VFilterManager> filters = AdoptRef<VFilterManager>(new VFilterManager_json(inDatabase, file.Get()));
    VFilterManager::SetFilterManager(inDatabase, filters.Get());
}

bool LoadResourceFilters(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return false;
    VRefPtr<VFilterManager_resource> filters = AdoptRef(new VFilterManager_resource(inDatabase));
    const bool read = filters->InitFromPseudoResource();
    // A resource that does not read keeps the store the database had.
    if (read || !VFilterManager::GetFilterManager(inDatabase))
        VFilterManager::SetFilterManager(inDatabase, filters.Get());
    return read;
}

bool ReloadFilters(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return false;
    if (inDatabase->GetProject() != nullptr) {
        VRefPtr<VFilterManager> filters = AdoptRef<VFilterManager>(VFilterManager_json::Create(inDatabase));
        VFilterManager::SetFilterManager(inDatabase, filters.Get());
        return true;
    }
    return inDatabase->GetFirstResourceContainer() != nullptr && LoadResourceFilters(inDatabase);
}

// Reads the choice lists again from where the database keeps them. A null file passed to
// LoadChoiceLists means the project's own file. For a binary database, lists that cannot be
// created leave the former manager in place and give false.
bool ReloadChoiceLists(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return false;
    if (inDatabase->GetProject() != nullptr) {
        // A lists file that went away leaves no lists.
        LoadChoiceLists(inDatabase, nullptr);
        return true;
    }
    if (inDatabase->GetFirstResourceContainer() == nullptr)
        return false;
    VRefPtr<VEnumManager> lists = AdoptRef<VEnumManager>(VEnumManager_resource::Create(inDatabase));
    if (!lists)
        return false;
    VEnumManager::SetManager(inDatabase, lists.Get());
    return true;
}

// Reads a bar list: a 4-byte count followed by that many 4-byte bar numbers, in the byte order of
// the machine. The numbers 5 and 7 take 12 bytes: 4 for the count and 8 for the numbers. The
// output is emptied first, so it holds nothing when the result is false.
bool ReadMenuBarList(const void* inData, size_t inSize, std::vector<int32_t>& outNumbers)
{
    outNumbers.clear();
    if (inData == nullptr || inSize < 4)
        return false;
    int32_t count = 0;
    std::memcpy(&count, inData, 4);
    // The size must agree exactly with the count. With 12 bytes only a count of 2 is accepted, and
    // 14 bytes fail because the last 10 are no multiple of 4. Checking before the resize keeps a
    // wrong count from reserving memory or reading beyond the data. ReadBarList takes a failure
    // here as the older layout.
    if (count < 0 || (inSize - 4) % 4 != 0 || int64_t((inSize - 4) / 4) != count)
        return false;
    outNumbers.resize(size_t(count));
    if (count > 0)
        std::memcpy(outNumbers.data(), static_cast<const uint8_t*>(inData) + 4, size_t(count) * 4);
    return true;
}

namespace {

// The reference of a stored menu of a database, apart from its bars'.
VString StoredMenuReference(V8ZDatabase*, int32_t)
{
    return VTreeMenuManager::GetTreeMenuManager()->FetchNewTreeMenuRef();
}

using StoredMenus = std::map<int32_t, VRefPtr<VTreeMenu>>;

// Gives each item linking to a stored menu that menu as its submenu, depth
// first; a link back to a menu being walked is left unresolved, so that
// the menus never hold one another in a ring.
void ResolveMenuLinks(VTreeMenu& ioMenu, const StoredMenus& inMenus, std::set<const VTreeMenu*>& ioWalking,
                      std::set<const VTreeMenu*>& ioDone)
{
    // ioWalking holds the menus on the path being followed and ioDone those already finished.
    // Stopping at both makes each menu be gone through once, however many items link to it.
    if (ioDone.count(&ioMenu) != 0 || ioWalking.count(&ioMenu) != 0)
        return;
    ioWalking.insert(&ioMenu);
    for (int32_t i = 1; i <= ioMenu.GetMenuItemCount(); ++i) {
        VTreeMenuItem& item = *ioMenu.GetMenuItemAt(i);
        // An item that already has a submenu keeps it, and a link number of 0 or less links to
        // nothing. Say menu 1 links to 2 and 2 links to 1: starting at 1, its item receives menu
        // 2, the walk goes into 2, and there the link to 1 is found in ioWalking, logged and left
        // open.
        if (!item.HasSubMenu() && item.GetDistantMenuID() > 0) {
            auto found = inMenus.find(item.GetDistantMenuID());
            if (found != inMenus.end() && ioWalking.count(found->second.Get()) != 0)
                VTreeMenu::LogCyclicLink(*found->second, "menu links");
            else if (found != inMenus.end())
                item.SetSubMenu(found->second.Get());
        }
        // This also goes into submenus that came with the item itself, since their items may link
        // to stored menus as well.
        if (item.HasSubMenu())
            ResolveMenuLinks(*item.GetSubMenu(), inMenus, ioWalking, ioDone);
    }
    // The menu leaves the path only when its items are finished. Two bars may then share one
    // stored menu: the second finds it in ioDone and not in ioWalking, so the link is not taken
    // for a ring.
    ioWalking.erase(&ioMenu);
    ioDone.insert(&ioMenu);
}

// The bag of a resource; false when it is missing, empty or no bag.
bool ReadResourceBag(CPseudoResContainer* inStore, uint32_t inType, int32_t inID, VValueBag& outBag)
{
    VBlobWithPtr data;
    return ReadResource(inStore, inType, inID, data) && data.GetSize() != 0 &&
           outBag.ReadFromBytes(data.GetDataPtr(), data.GetSize());
}

// Each stored menu of a binary database read into a new menu (with its
// submenus when asked), numbered by its resource when it holds no number;
// resources that are no menu are skipped.
template <class Visit>
void ForEachStoredMenu(CPseudoResContainer* inStore, bool inLoadSubMenus, Visit&& inVisit)
{
    std::vector<int32_t> ids;
    if (inStore->GetResIDList(kMenuType, ids) != 0)
        return;
    for (int32_t id : ids) {
        VValueBag bag;
        if (!ReadResourceBag(inStore, kMenuType, id, bag))
            continue;
        VRefPtr<VTreeMenu> menu(new VTreeMenu(0), false);
        menu->LoadFromBag(bag, inLoadSubMenus);
        // A menu without a number of its own would be unreachable by links. One read from resource
        // 32005 without a number becomes menu 32005.
        if (menu->GetMenuDistantID() <= 0)
            menu->SetMenuDistantID(id);
        // The menu lasts only for this round of the loop unless the visitor keeps a reference.
        // KeepStoredMenu does so through its map, while Notify_Load only takes the number.
        inVisit(*menu);
    }
}

}   // namespace

namespace {

// Drops the menus of the list a database had, before it reads them again.
void DropMenuReferences(V8ZDatabase* inDatabase)
{
    // Must run while the old list is still the registered one: the references of the database's
    // menus are found through it, and once a new list replaces it those menus could no longer be
    // removed from the tree menu manager.
    if (VRefPtr<VMenuList> old = AdoptRef(VMenuList::RetainMenuList(inDatabase)))
        for (const VString& reference : old->GetMenuReferences())
            VTreeMenuManager::GetTreeMenuManager()->RemoveVTreeMenu(reference);
}

// Gives the items of the bars and of the stored menus the menus they link
// to as their submenus.
void ResolveAllMenuLinks(const std::vector<VRefPtr<VTreeMenu>>& inBars, const StoredMenus& inMenus)
{
    // Both loops share the two sets, so a stored menu already linked by way of a bar is not gone
    // through again. The second loop is for the stored menus that no bar leads to.
    std::set<const VTreeMenu*> walking, done;
    for (const auto& menu : inBars)
        ResolveMenuLinks(*menu, inMenus, walking, done);
    for (const auto& [number, menu] : inMenus)
        ResolveMenuLinks(*menu, inMenus, walking, done);
}

// A stored menu kept by the manager and the list under its number; false
// (nothing kept) for a menu without a number or whose number is taken.
bool KeepStoredMenu(V8ZDatabase* inDatabase, VMenuList& ioList, StoredMenus& ioMenus, VTreeMenu* inMenu)
{
    // The number is tested before the insertion, so a menu without one never enters the map. Of
    // two menus numbered 32001 the first is kept, since emplace does not replace an entry, and the
    // second gets no reference.
    if (inMenu->GetMenuDistantID() <= 0 || !ioMenus.emplace(inMenu->GetMenuDistantID(), inMenu).second)
        return false;
    // The menu, the tree menu manager and the list must all know the same reference: lookups start
    // at the list, go through the manager and end at the menu.
    VString reference = StoredMenuReference(inDatabase, inMenu->GetMenuDistantID());
    inMenu->SetReference(reference);
    VTreeMenuManager::GetTreeMenuManager()->SetVTreeMenu(reference, inMenu);
    ioList.AddMenu(reference);
    return true;
}

// The bars of the "bars" array of a menus file (each under its own "id", a
// whole number from 1, and its non-empty "name"; others are skipped) and
// the menus of its "menus" array (each under its "link"; the first of one
// number is kept), their items linking to those menus by number.
void LoadMenuBars(V8ZDatabase* inDatabase, const VJSONObject* inMenus)
{
    VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
    // The former menus are removed first, but the former list stays registered until the new one
    // is complete.
    DropMenuReferences(inDatabase);
    VRefPtr<VMenuList> list(new VMenuList(inDatabase), false);
    StoredMenus menus;
    VJSONValue array;
    // A missing "menus" or "bars" property, or one that is not an array, counts as having no
    // entries. An empty object therefore gives an empty list, and ReloadMenuBars uses this for a
    // file that is gone.
    if (inMenus->GetProperty(VString("menus"), array) && array.IsArray()) {
        const VJSONArray* entries = array.GetArray();
        for (size_t i = 0; i < entries->GetCount(); ++i) {
            VRefPtr<VTreeMenu> menu(new VTreeMenu(0), false);
            menu->LoadFromJSON(*entries->GetAtPtr(i), false);
            (void)KeepStoredMenu(inDatabase, *list, menus, menu.Get());
        }
    }
    // The bars are also collected here because their links can be resolved only when all menus and
    // bars have been read.
    std::vector<VRefPtr<VTreeMenu>> loaded;
    if (inMenus->GetProperty(VString("bars"), array) && array.IsArray()) {
        const VJSONArray* entries = array.GetArray();
        for (size_t i = 0; i < entries->GetCount(); ++i) {
            const VJSONObject* bar = entries->GetAtPtr(i)->GetObject();
            VString name;
            VJSONValue id;
            if (bar == nullptr || !bar->GetPropertyAsString(VString("name"), name) || name.IsEmpty() ||
                !bar->GetProperty(VString("id"), id) || !id.IsNumber())
                continue;
            const double number = id.GetNumber();
            // The range is tested before the conversion, as converting a double that does not fit
            // an int32_t is undefined. Writing the test as a negated "and" also refuses NaN, for
            // which every comparison is false. So 3 passes, while 3.5, 0 and 3000000000 are
            // skipped.
            if (!(number >= 1 && number <= 2147483647.0) || number != double(int32_t(number)))
                continue;
            VString reference = MenuBarReference(inDatabase, int32_t(number));
            list->SetMenuBar(name, reference);
            VRefPtr<VTreeMenu> menu(new VTreeMenu(int32_t(number)), false);
            menu->LoadFromJSON(*entries->GetAtPtr(i), true);
            // The name and the reference are set after loading, so that they hold whatever
            // LoadFromJSON has put into the menu, and agree with the entry made in the list.
            menu->SetName(name);
            menu->SetReference(reference);
            manager->SetVTreeMenu(reference, menu.Get());
            loaded.push_back(menu);
        }
    }
    ResolveAllMenuLinks(loaded, menus);
    // The list is registered last, when its menus are in the tree menu manager and their links are
    // resolved.
    VMenuList::SetMenuList(inDatabase, list.Get());
}

}   // namespace

// Builds the menu list of a binary database from its store. False means only that there is no
// store. With a store but without a readable bar list the database still gets a new, empty list,
// and the result is true.
bool LoadResourceMenuBars(V8ZDatabase* inDatabase)
{
    CPseudoResContainer* store = inDatabase != nullptr ? inDatabase->GetFirstResourceContainer() : nullptr;
    if (store == nullptr)
        return false;
    VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
    // The bars and menus of a list read before are dropped with it.
    DropMenuReferences(inDatabase);
    VRefPtr<VMenuList> bars(new VMenuList(inDatabase), false);
    std::vector<int32_t> lists, numbers;
    VBlobWithPtr list;
    // Only the first bar list resource is used. It decides which bars there are and in what order;
    // a bar resource that the list does not name is not loaded.
    if (store->GetResIDList(kMenuBarListType, lists) == 0 && !lists.empty() &&
        ReadResource(store, kMenuBarListType, lists.front(), list) &&
        ReadMenuBarList(list.GetDataPtr(), list.GetSize(), numbers)) {
        StoredMenus menus;
        // The first of two menus of one number is kept.
        ForEachStoredMenu(store, true,
                          [&](VTreeMenu& inMenu) { (void)KeepStoredMenu(inDatabase, *bars, menus, &inMenu); });
        std::vector<VRefPtr<VTreeMenu>> loaded;
        for (int32_t number : numbers) {
            VString name;
            // A resource without a name gives a bar with an empty name. It is listed all the same
            // and can be found by its number.
            if (store->GetResName(kMenuBarType, number, name) != 0)
                name.Clear();
            VString reference = MenuBarReference(inDatabase, number);
            bars->SetMenuBar(name, reference);
            VRefPtr<VTreeMenu> menu(new VTreeMenu(number), false);
            VValueBag bag;
            // A bar whose resource is missing or unreadable stays in the list as a menu without
            // loaded items, so that every number of the bar list has its entry.
            if (ReadResourceBag(store, kMenuBarType, number, bag))
                menu->LoadFromBag(bag, true);
            // These values are set after the bag is read, so they win over what the bag held and
            // match the store and the list.
            menu->SetResourceID(number);
            menu->SetName(name);
            menu->SetReference(reference);
            manager->SetVTreeMenu(reference, menu.Get());
            loaded.push_back(menu);
        }
        ResolveAllMenuLinks(loaded, menus);
    }
    VMenuList::SetMenuList(inDatabase, bars.Get());
    return true;
}

// Without a project the menus come from the resource store, which also answers false for a null
// database. With a project the result is true even when the menus file is missing or unreadable.
bool ReloadMenuBars(V8ZDatabase* inDatabase)
{
    const V8ZProject* project = inDatabase != nullptr ? inDatabase->GetProject() : nullptr;
    if (project == nullptr)
        return LoadResourceMenuBars(inDatabase);
    VRefPtr<VFile> file = AdoptRef(project->RetainMenusFile(eCheckExists));
    VJSONValue menus = ReadDesignFile(file.Get());
    // The empty object stands in when there is no usable file, so that the former bars go away
    // instead of staying. It is a named variable because LoadMenuBars receives a plain pointer to
    // it.
    VRefPtr<VJSONObject> empty = AdoptRef(new VJSONObject());
    LoadMenuBars(inDatabase, menus.GetObject() != nullptr ? menus.GetObject() : empty.Get());
    RecordMenusFileStamp(inDatabase, file.Get());
    return true;
}

// ---- writing the menus: the store of a binary database, a project's file

namespace {

// The result holds a reference to the menu, so the menu stays alive while a caller writes it, even
// if its entry is removed meanwhile. An empty or unknown reference gives null, which callers must
// test.
VRefPtr<VTreeMenu> KeptMenu(const VString& inReference)
{
    if (inReference.IsEmpty())
        return VRefPtr<VTreeMenu>();
    return AdoptRef(VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(inReference));
}

// The name a bar's resource takes: its shared name, else its title.
VString BarName(const VTreeMenu& inBar)
{
    return inBar.GetMenuDistantName().IsEmpty() ? inBar.GetName() : inBar.GetMenuDistantName();
}

// Writes a menu or a bar as a bag into one resource and returns 0 on success. If the bag cannot be
// turned into bytes, the store is not touched. The resource name is not written here; for bars the
// callers set it afterwards.
int16_t WriteBagResource(CPseudoResContainer* inStore, uint32_t inType, int32_t inID, const VTreeMenu& inMenu)
{
    VValueBag bag;
    inMenu.SaveToBag(bag);
    std::vector<uint8_t> bytes;
    if (!bag.WriteToBytes(bytes))
        return kPseudoRes_Failed;
    return inStore->AddResData(bytes.data(), int32_t(bytes.size()), inType, inID, nullptr, nullptr, true);
}

// The bar list of a store: its resource number and its bar numbers.
enum class BarListState { kNone, kOlder, kRead };
// Tells apart a store without a bar list (kNone), a list whose bytes do not fit the current layout
// (kOlder) and a list that was read (kRead). A list resource without data also counts as kOlder.
// The resource number is set for the last two, so that the caller can write the list back to the
// same place.
BarListState ReadBarList(CPseudoResContainer* inStore, int32_t& outID, std::vector<int32_t>& outNumbers)
{
    std::vector<int32_t> lists;
    VBlobWithPtr data;
    if (inStore == nullptr || inStore->GetResIDList(kMenuBarListType, lists) != 0 || lists.empty() ||
        !ReadResource(inStore, kMenuBarListType, lists.front(), data))
        return BarListState::kNone;
    outID = lists.front();
    return ReadMenuBarList(data.GetDataPtr(), data.GetSize(), outNumbers) ? BarListState::kRead : BarListState::kOlder;
}

// The counterpart of ReadMenuBarList: the count and then the numbers. No numbers give 4 bytes
// holding 0, which reads back as a valid empty list and not as the older layout.
int16_t WriteBarList(CPseudoResContainer* inStore, int32_t inID, const std::vector<int32_t>& inNumbers)
{
    std::vector<uint8_t> bytes(4 + inNumbers.size() * 4);
    const int32_t count = int32_t(inNumbers.size());
    std::memcpy(bytes.data(), &count, 4);
    if (!inNumbers.empty())
        std::memcpy(bytes.data() + 4, inNumbers.data(), inNumbers.size() * 4);
    return inStore->AddResData(bytes.data(), int32_t(bytes.size()), kMenuBarListType, inID, nullptr, nullptr, true);
}

// Draws the first number from inStart that is not in use, and keeps it.
int32_t DrawFreeNumber(std::vector<int32_t>& ioInUse, int32_t inStart)
{
    // The single pass needs sorted numbers. With 1, 2, 2 and 4 in use and a start of 1, the
    // candidate moves to 2 and then 3, the second 2 changes nothing, and 4 ends the search, so 3
    // is drawn. Numbers below the start are passed over.
    std::sort(ioInUse.begin(), ioInUse.end());
    int32_t candidate = inStart;
    for (int32_t used : ioInUse)
        if (used == candidate)
            ++candidate;
        else if (used > candidate)
            break;
    // The number counts as used at once, so two draws in a row differ even if nothing has been
    // stored in between.
    ioInUse.push_back(candidate);
    return candidate;
}

}   // namespace

// For a project the answer comes from the menus file and the project each time; fLocked counts
// only for a database without a project. The methods that change single menus or bars test this
// first, and ImportMenuBar demands the opposite.
bool VMenuList::IsLocked() const
{
    const V8ZProject* project = fDatabase != nullptr ? fDatabase->GetProject() : nullptr;
    if (project == nullptr)
        return fLocked;
    // A packed project's files are a copy that goes when it closes.
    if (project->IsPacked())
        return true;
    VRefPtr<VFile> file = AdoptRef(project->RetainMenusFile(eCheckNone));
    if (!file)
        return true;
    // An existing file answers for itself. A missing one would be created by the next save, so
    // then it matters whether the project can be written.
    if (file->Exists())
        return IsDesignFileLocked(*file);
    return !project->IsWritable();
}

bool VMenuList::Unlock()
{
    const V8ZProject* project = fDatabase != nullptr ? fDatabase->GetProject() : nullptr;
    VRefPtr<VFile> file = AdoptRef(project != nullptr ? project->RetainMenusFile(eCheckExists) : nullptr);
    if (file) {
        UnlockDesignFile(*file);
    }
    // The state is asked again instead of assumed, because unlocking the file may fail or
    // something else may still lock the list. Without a project the result is false.
    return project != nullptr && !IsLocked();
}

namespace {

// The keepers of the databases: each lives while a list of its database
// holds it. The counts change under the lock only.
std::mutex sNumberKeepersMutex;
// One keeper per database is shared by all its menu lists, so that two lists alive at the same
// time, such as during a reload, do not draw the same new number. The map holds one reference of
// its own, which ReleaseFor has to allow for.
std::map<V8ZDatabase*, VRefPtr<VIdMenuManger>> sNumberKeepers;

}   // namespace

// Gives the caller a reference to the database's keeper, making the keeper on first use. Looking
// up and retaining happen under one lock, so that ReleaseFor cannot erase the keeper between them.
// Without a database the caller gets a keeper of its own that is not in the map.
VIdMenuManger* VIdMenuManger::RetainFor(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return new VIdMenuManger(nullptr);
    std::lock_guard<std::mutex> lock(sNumberKeepersMutex);
    VRefPtr<VIdMenuManger>& keeper = sNumberKeepers[inDatabase];
    if (!keeper)
        keeper = AdoptRef(new VIdMenuManger(inDatabase));
    return RetainRefCountable(keeper.Get());
}

void VIdMenuManger::ReleaseFor(V8ZDatabase* inDatabase, VRefPtr<VIdMenuManger>& ioKeeper)
{
    if (inDatabase == nullptr) {
        ioKeeper = nullptr;
        return;
    }
    std::lock_guard<std::mutex> lock(sNumberKeepersMutex);
    // The caller's reference goes first, so a count of 1 then means that only the map still holds
    // the keeper and it can be erased. Both steps need the lock: otherwise RetainFor could hand
    // out the keeper just as it is being removed.
    ioKeeper = nullptr;
    auto found = sNumberKeepers.find(inDatabase);
    if (found != sNumberKeepers.end() && found->second->GetRefCount() == 1)
        sNumberKeepers.erase(found);
}

// Collects the numbers in use, once, before the first draw. With a resource store they come from
// the stored bars and menus; for a project, or without a store, they come from the list given. A
// forced load starts over and forgets numbers that were drawn but are not yet kept there.
void VIdMenuManger::Notify_Load(const VMenuList& inList, bool inForce)
{
    if (fLoaded && !inForce)
        return;
    fLoaded = true;
    fBarNumbers.clear();
    fMenuNumbers.clear();
    CPseudoResContainer* store =
        fDatabase != nullptr && fDatabase->GetProject() == nullptr ? fDatabase->GetFirstResourceContainer() : nullptr;
    if (store == nullptr) {
        for (const VString& reference : inList.GetMenuBarReferences())
            if (VRefPtr<VTreeMenu> menu = KeptMenu(reference))
                fBarNumbers.push_back(menu->Get8ZID());
        for (const VString& reference : inList.GetStoredMenuReferences())
            if (VRefPtr<VTreeMenu> menu = KeptMenu(reference); menu && menu->GetMenuDistantID() != 0)
                fMenuNumbers.push_back(menu->GetMenuDistantID());
        return;
    }
    int32_t listID = 0;
    std::vector<int32_t> numbers;
    // Without a bar list resource nothing is collected, not even from the stored menus. A list in
    // the older layout yields no bar numbers, but the stored menus are still read.
    if (ReadBarList(store, listID, numbers) == BarListState::kNone)
        return;
    for (int32_t number : numbers) {
        VValueBag bag;
        VRefPtr<VTreeMenu> bar(new VTreeMenu(number), false);
        // The bag is read because the number a bar holds may differ from its resource number. If
        // it cannot be read, the number of the resource stands. Submenus are not needed and are
        // not loaded.
        if (ReadResourceBag(store, kMenuBarType, number, bag))
            bar->LoadFromBag(bag, false);
        fBarNumbers.push_back(bar->Get8ZID());
    }
    ForEachStoredMenu(store, false, [&](VTreeMenu& inMenu) { fMenuNumbers.push_back(inMenu.GetMenuDistantID()); });
}

int32_t VIdMenuManger::_GetFreeId(std::vector<int32_t>& ioNumbers, int32_t inStart)
{
    return DrawFreeNumber(ioNumbers, inStart);
}

// Only the shared number keeper is fetched here. It reads the numbers in use when a new one is
// first asked for, so lists that are only shown cost no extra reading.
VMenuList::VMenuList(V8ZDatabase* inDatabase)
    : fDatabase(inDatabase), fNumbers(AdoptRef(VIdMenuManger::RetainFor(inDatabase)))
{}

// Draws a number for a stored menu, from 32000 up. It is reserved by the call itself, so asking
// twice gives two numbers even if no menu is made.
int32_t VMenuList::GetNewMenuId()
{
    fNumbers->Notify_Load(*this, false);
    return VIdMenuManger::_GetFreeId(fNumbers->MenuNumbers(), 32000);
}

// Bars have their own series, which starts at 1 and is independent of the numbers of stored menus.
int32_t VMenuList::GetNewMenuBarId()
{
    fNumbers->Notify_Load(*this, false);
    return VIdMenuManger::_GetFreeId(fNumbers->MenuBarNumbers(), 1);
}

// Writes to the store without asking whether the list is locked and without changing the list.
// AddMenuResource does both around it, while ImportMenuBar calls it directly since it works under
// the menus lock on a list that is locked.
void VMenuList::_AddMenuResource(const VTreeMenu& inMenu)
{
    if (CPseudoResContainer* store = fDatabase != nullptr ? fDatabase->GetFirstResourceContainer() : nullptr)
        (void)WriteBagResource(store, kMenuType, inMenu.GetMenuDistantID(), inMenu);
}

// Writes a bar to the store and returns the number used: the one given, or the bar's own resource
// number when 0 is given. The number comes back even when there is no store or the write failed.
// The list in memory is not changed.
int32_t VMenuList::_AddMenuBarResource(const VTreeMenu& inBar, int32_t inNumber)
{
    const int32_t number = inNumber != 0 ? inNumber : inBar.GetResourceID();
    CPseudoResContainer* store = fDatabase != nullptr ? fDatabase->GetFirstResourceContainer() : nullptr;
    if (store == nullptr || WriteBagResource(store, kMenuBarType, number, inBar) != 0)
        return number;
    if (const VString name = BarName(inBar); !name.IsEmpty())
        (void)store->SetResName(kMenuBarType, number, name);
    int32_t listID = 0;
    std::vector<int32_t> numbers;
    // The number joins the bar list only after the bar itself was written, so the list does not
    // name a bar that failed to be stored. A missing list or one in the older layout is left as it
    // is.
    if (ReadBarList(store, listID, numbers) == BarListState::kRead) {
        numbers.push_back(number);
        (void)WriteBarList(store, listID, numbers);
    }
    return number;
}

void VMenuList::AddMenuResource(const VString& inReference)
{
    VRefPtr<VTreeMenu> menu = KeptMenu(inReference);
    if (IsLocked() || !menu)
        return;
    // The store, the list and the shared numbers are all brought up to date here; without the last
    // step a later draw could give this menu's number to another one.
    _AddMenuResource(*menu);
    AddMenu(inReference);
    fNumbers->MenuNumbers().push_back(menu->GetMenuDistantID());
}

void VMenuList::WriteMenuResource(const VString& inReference)
{
    VRefPtr<VTreeMenu> menu = KeptMenu(inReference);
    CPseudoResContainer* store = fDatabase != nullptr ? fDatabase->GetFirstResourceContainer() : nullptr;
    // Only a resource that already exists is rewritten. A menu new to the store has to go through
    // AddMenuResource, which also lists it.
    if (IsLocked() || !menu || store == nullptr || !store->FindID(kMenuType, menu->GetMenuDistantID()))
        return;
    (void)WriteBagResource(store, kMenuType, menu->GetMenuDistantID(), *menu);
}

void VMenuList::DeleteMenuResource(const VString& inReference)
{
    VRefPtr<VTreeMenu> menu = KeptMenu(inReference);
    if (IsLocked() || !menu)
        return;
    // The resource and the list entry go, but the menu stays with the tree menu manager. Its
    // number also stays in the keeper, so it is not drawn again until the numbers are loaded anew.
    if (CPseudoResContainer* store = fDatabase != nullptr ? fDatabase->GetFirstResourceContainer() : nullptr)
        (void)store->RemoveResource(kMenuType, menu->GetMenuDistantID());
    fMenus.erase(std::remove_if(fMenus.begin(), fMenus.end(),
                                [&](const VString& reference) { return reference.EqualToStringRaw(inReference); }),
                 fMenus.end());
}

void VMenuList::AddMenuBarResource(const VString& inReference, int32_t inNumber)
{
    VRefPtr<VTreeMenu> bar = KeptMenu(inReference);
    if (IsLocked() || !bar)
        return;
    const int32_t number = _AddMenuBarResource(*bar, inNumber);
    // The number really used is stored in the bar, because writing or deleting the bar later finds
    // its resource by it.
    bar->SetResourceID(number);
    SetMenuBar(BarName(*bar), inReference);
    fNumbers->MenuBarNumbers().push_back(bar->Get8ZID());
}

void VMenuList::WriteMenuBarResource(const VString& inReference)
{
    VRefPtr<VTreeMenu> bar = KeptMenu(inReference);
    CPseudoResContainer* store = fDatabase != nullptr ? fDatabase->GetFirstResourceContainer() : nullptr;
    if (IsLocked() || !bar || store == nullptr)
        return;
    bool listed = false;
    for (const auto& entry : fBars)
        listed = listed || entry.second.EqualToStringRaw(inReference);
    const int32_t number = listed ? bar->GetResourceID() : 0;
    // Like WriteMenuResource, this rewrites a resource that is there and does not add one; a new
    // bar needs AddMenuBarResource, so that the stored bar list names it too.
    if (!store->FindID(kMenuBarType, number))
        return;
    if (WriteBagResource(store, kMenuBarType, number, *bar) == 0)
        if (const VString name = BarName(*bar); !name.IsEmpty())
            (void)store->SetResName(kMenuBarType, number, name);
}

void VMenuList::DeleteMenuBarResource(const VString& inReference)
{
    VRefPtr<VTreeMenu> bar = KeptMenu(inReference);
    if (IsLocked() || !bar)
        return;
    // The bar leaves the list in memory first, and this happens even for a database without a
    // store.
    fBars.erase(std::remove_if(fBars.begin(), fBars.end(),
                               [&](const auto& entry) { return entry.second.EqualToStringRaw(inReference); }),
                fBars.end());
    CPseudoResContainer* store = fDatabase != nullptr ? fDatabase->GetFirstResourceContainer() : nullptr;
    if (store == nullptr)
        return;
    const int32_t number = bar->GetResourceID();
    (void)store->RemoveResource(kMenuBarType, number);
    int32_t listID = 0;
    std::vector<int32_t> numbers;
    if (ReadBarList(store, listID, numbers) != BarListState::kRead)
        return;
    // The resource is gone by now, so its number must leave the stored bar list as well; otherwise
    // the next load would make a bar without loaded items for it. The list is rewritten only if it
    // held the number.
    auto found = std::find(numbers.begin(), numbers.end(), number);
    if (found == numbers.end())
        return;
    numbers.erase(found);
    (void)WriteBarList(store, listID, numbers);
}

VMenuList::~VMenuList()
{
    delete fPrompt;
    // The keeper is given back through ReleaseFor and not left to the member's own destructor,
    // because reference counts of keepers may change only under the lock.
    VIdMenuManger::ReleaseFor(fDatabase, fNumbers);
}

// The prompt is made on first use and belongs to the list, which deletes it. Callers must not keep
// the pointer longer than the list. Each new list starts with a new prompt, so the file's stamp
// has to be recorded again after every load.
VModalDelegate* VMenuList::GetReloadPrompt()
{
    if (fPrompt == nullptr)
        fPrompt = new VModalDelegate;
    return fPrompt;
}

// Writes the bars and menus given, not those of the list, to the project's menus file, replacing
// the whole content. False means no project or file, a refusal by the reload prompt, or a failed
// write.
bool VMenuList::SaveToJSON(const std::vector<VRefPtr<VTreeMenu>>& inBars,
                           const std::vector<VRefPtr<VTreeMenu>>& inMenus)
{
    const V8ZProject* project = fDatabase != nullptr ? fDatabase->GetProject() : nullptr;
    VRefPtr<VFile> file = AdoptRef(project != nullptr ? project->RetainMenusFile(eCheckNone) : nullptr);
    // The file is fetched without a check that it exists, so that a first save can create it. The
    // prompt is asked before anything is built or written.
    if (!file || !GetReloadPrompt()->CanOverwriteFile(file.Get()))
        return false;
    auto array = [](const std::vector<VRefPtr<VTreeMenu>>& inList, bool inAsBars) {
        VRefPtr<VJSONArray> out = AdoptRef(new VJSONArray);
        for (const auto& menu : inList) {
            VJSONValue value;
            menu->SaveToJSON(value, inAsBars);
            (void)out->Push(value);
        }
        return VJSONValue(out.Get());
    };
    VRefPtr<VJSONObject> root = AdoptRef(new VJSONObject);
    (void)root->SetProperty(VString("bars"), array(inBars, true));
    (void)root->SetProperty(VString("menus"), array(inMenus, false));
    const bool written = mrepo::WriteJSONFile(*file, VJSONValue(root.Get())) == VE_OK;
    // The stamp is renewed after writing, so that the list's own save is not taken for a change
    // from outside. The prompt can be used directly because GetReloadPrompt has made it above.
    fPrompt->UpdateTimeStamp(file.Get());
    return written;
}

// Packs a bar together with the stored menus that its own items link to, in the form that
// ImportMenuBar reads. The menus keep their present numbers, since the import needs them to match
// the links. A link whose menu is not in this list is left without a packed menu.
void VMenuList::SaveToBag(const VString& inReference, VValueBag& ioBag) const
{
    VRefPtr<VTreeMenu> bar = KeptMenu(inReference);
    if (!bar)
        return;
    VRefPtr<VValueBag> element = AdoptRef(new VValueBag);
    bar->SaveToBag(*element);
    (void)ioBag.AddElement(VValueBag::StKey("MenuBar"), element.Get());
    for (int32_t i = 1; i <= bar->GetMenuItemCount(); ++i) {
        const int32_t link = bar->GetMenuItemAt(i)->GetDistantMenuID();
        VRefPtr<VTreeMenu> menu = link > 0 ? KeptMenu(GetTreeMenuRefFromDistantID(link)) : VRefPtr<VTreeMenu>();
        if (!menu)
            continue;
        VRefPtr<VValueBag> packed = AdoptRef(new VValueBag);
        menu->SaveToBag(*packed);
        (void)ioBag.AddElement(VValueBag::StKey("Menu"), packed.Get());
    }
}

// Adds a packed bar and its menus to the store under new numbers. It changes the store only: the
// list in memory shows the bar after a reload. The bar's number is given out only once the bag has
// been accepted, and the menus lock is held until the end.
bool VMenuList::ImportMenuBar(const VValueBag& inBag, int32_t* outNumber, V8ZUserLock* inLock)
{
    // A list that holds the menus lock is being edited: the editor's own
    // store would be changed under it.
    if (!IsLocked() || fDatabase == nullptr)
        return false;
    V8ZUserLockManager* locks = fDatabase->GetUserLockManager();
    VRefPtr<V8ZUserLock> held =
        AdoptRef(locks != nullptr ? locks->AcquireMenu(V8ZUserLockManager::kLockOption_AskUser, inLock) : nullptr);
    if (!held)
        return false;
    const VBagArray* bars = inBag.GetElements(VValueBag::StKey("MenuBar"));
    CPseudoResContainer* store = fDatabase->GetFirstResourceContainer();
    // Exactly one bar is expected. All the conditions that lead to false are tested before the
    // first write, so a refused bag leaves the store unchanged.
    if (bars == nullptr || bars->GetCount() != 1 || bars->GetNth(1) == nullptr || store == nullptr)
        return false;
    VRefPtr<VTreeMenu> bar = AdoptRef(new VTreeMenu(0));
    bar->LoadFromBag(*bars->GetNth(1), true);

    std::vector<VRefPtr<VTreeMenu>> menus;
    std::vector<int32_t> formerNumbers;
    const VBagArray* packed = inBag.GetElements(VValueBag::StKey("Menu"));
    for (VIndex i = 1; packed != nullptr && i <= packed->GetCount(); ++i) {
        const VValueBag* element = packed->GetNth(i);
        if (element == nullptr || element->IsEmpty())
            continue;
        VRefPtr<VTreeMenu> menu = AdoptRef(new VTreeMenu(0));
        menu->LoadFromBag(*element, false);
        menus.push_back(menu);
    }
    // Every link to a menu's former number follows it to its new one. A
    // link already moved is not moved again, so that a new number equal
    // to another menu's former one does not carry that menu's links.
    std::set<const VTreeMenuItem*> moved;
    auto relink = [&](VTreeMenu& ioMenu, int32_t inFrom, int32_t inTo) {
        for (int32_t i = 1; i <= ioMenu.GetMenuItemCount(); ++i) {
            VTreeMenuItem* item = ioMenu.GetMenuItemAt(i);
            // Say the packed menus are 5 and 32000, and 32000 is the first free number. Menu 5
            // becomes 32000 and its links follow. Menu 32000 then becomes 32001, and the links
            // that just arrived at 32000 must stay: they are in the moved set, so only the
            // original links to 32000 go on to 32001.
            if (item->GetDistantMenuID() == inFrom && moved.insert(item).second)
                item->SetDistantMenuID(inTo);
        }
    };
    for (const auto& menu : menus) {
        const int32_t former = menu->GetMenuDistantID();
        const int32_t number = GetNewMenuId();
        menu->SetMenuDistantID(number);
        relink(*bar, former, number);
        for (const auto& other : menus)
            relink(*other, former, number);
    }
    // Writing waits until all menus are renumbered. Menus may link to one another, so one stored
    // earlier could still hold a former number.
    for (const auto& menu : menus)
        _AddMenuResource(*menu);

    const int32_t number = GetNewMenuBarId();
    if (outNumber != nullptr)
        *outNumber = number;
    bar->Set8ZID(number);
    int16_t err = 0;
    // The bar's number is free among the bars, but the store may already use it as a resource
    // number; then another resource number is taken. Both are set before the bar is written, and
    // the 0 passed below tells the writer to use the bar's own resource number.
    bar->SetResourceID(store->FindID(kMenuBarType, number) ? store->UniqueID32(kMenuBarType, &err) : number);
    (void)_AddMenuBarResource(*bar, 0);
    return true;
}

bool IsOldMenuBarList(V8ZDatabase* inDatabase)
{
    int32_t listID = 0;
    std::vector<int32_t> numbers;
    return ReadBarList(inDatabase != nullptr ? inDatabase->GetFirstResourceContainer() : nullptr, listID, numbers) ==
           BarListState::kOlder;
}

// Reads the menus again and, unless only reading is wanted, tries for the menus lock first. The
// caller owns the lock returned and keeps it for as long as it edits. Null means that the menus
// can only be read, or that the database was null.
V8ZUserLock* LoadMenuList(V8ZDatabase* inDatabase, bool inReadOnly)
{
    if (inDatabase == nullptr)
        return nullptr;
    V8ZUserLockManager* locks = inDatabase->GetUserLockManager();
    auto acquire = [&] {
        return AdoptRef(!inReadOnly && locks != nullptr
                            ? locks->AcquireMenu(V8ZUserLockManager::kLockOption_AskUser, nullptr)
                            : nullptr);
    };
    VRefPtr<V8ZUserLock> held = acquire();
    CPseudoResContainer* store = inDatabase->GetFirstResourceContainer();
    int32_t listID = 0;
    std::vector<int32_t> numbers;
    // The stored menus are emptied only while the lock is held and only for a database without a
    // project. A reader who meets the older layout leaves it alone and gets an empty list.
    if (inDatabase->GetProject() == nullptr && held && ReadBarList(store, listID, numbers) == BarListState::kOlder) {
        // Bars and menus of the older layout cannot be read: the stored
        // menus start again empty, in the current layout.
        (void)WriteBarList(store, listID, {});
        (void)store->RemoveResources(kMenuBarType);
        (void)store->RemoveResources(kMenuType);
        // The lock is let go before it is asked for again. Without this line the second request
        // would be made while the first lock is still held.
        held = nullptr;
        held = acquire();
    }
    (void)ReloadMenuBars(inDatabase);
    // The reload has installed a new list, so the locked state is set on that one and not on any
    // list fetched earlier. Without a project the list is locked exactly when no lock was
    // obtained.
    if (VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(inDatabase))) {
        if (inDatabase->GetProject() == nullptr)
            list->SetLocked(!held);
        else
            list->SetLocked(!held && list->IsLocked());
    }
    return held.Forget();
}

V8ZUserLock* ReloadMenuList(V8ZDatabase* inDatabase, int32_t inMode)
{
    VRefPtr<VMenuList> current = AdoptRef(VMenuList::RetainMenuList(inDatabase));
    // Mode 2 asks for editing and mode 1 for reading only. Any other mode keeps the state of the
    // current list, and a database without a list is opened for reading.
    const bool readOnly = inMode == 2 ? false : inMode == 1 || !current || current->IsLocked();
    return LoadMenuList(inDatabase, readOnly);
}

bool ReloadStyleSheets(V8ZDatabase* inDatabase)
{
    // A project's forms name their styles in their own files: nothing to read.
    if (inDatabase == nullptr || inDatabase->GetProject() != nullptr ||
        inDatabase->GetFirstResourceContainer() == nullptr)
        return false;
    VRefPtr<VStyleSheetManager_resource> sheets = AdoptRef(new VStyleSheetManager_resource(inDatabase));
    (void)sheets->InitFromPseudoResource();
    VStyleSheetManager::SetManager(inDatabase, sheets.Get());
    return true;
}

// Installs the managers a database needs when it opens. Every database gets a tips manager. One
// with a store and no project also gets its choice lists, filters, menus and style sheets from
// there, while a project gets an empty-handed style sheet manager of its own kind. One with
// neither gets only the tips manager.
void InitDesignManagers(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return;
    const bool project = inDatabase->GetProject() != nullptr;
    // A binary database keeps its tips in its resource store; a database
    // with neither (the built-in dialogs) has none.
    VRefPtr<VTipsManager> tips =
        AdoptRef(project                                              ? new VTipsManager_json(inDatabase)
                 : inDatabase->GetFirstResourceContainer() != nullptr ? new VTipsManager_resource(inDatabase)
                                                                      : new VTipsManager(inDatabase));
    VTipsManager::SetManager(inDatabase, tips.Get());
    // A binary database's choice lists and filters come from its store (a
    // project's from its files, read with its design).
    if (!project && inDatabase->GetFirstResourceContainer() != nullptr) {
        // If the choice lists cannot be created, no manager is set. SaveChoiceList makes one later
        // if a list is saved.
        if (VRefPtr<VEnumManager> lists = AdoptRef<VEnumManager>(VEnumManager_resource::Create(inDatabase)))
            VEnumManager::SetManager(inDatabase, lists.Get());
        (void)LoadResourceFilters(inDatabase);
        (void)LoadResourceMenuBars(inDatabase);
    }
    if (project) {
        VRefPtr<VStyleSheetManager> sheets = AdoptRef<VStyleSheetManager>(new VStyleSheetManager_void(inDatabase));
        VStyleSheetManager::SetManager(inDatabase, sheets.Get());
    } else if (inDatabase->GetFirstResourceContainer() != nullptr) {
        VRefPtr<VStyleSheetManager_resource> sheets = AdoptRef(new VStyleSheetManager_resource(inDatabase));
        (void)sheets->InitFromPseudoResource();
        VStyleSheetManager::SetManager(inDatabase, sheets.Get());
    }
}

// ---- the style sheets of a binary database

bool VStyleSheetManager_resource::CreateDefaultStyleSheet()
{
    VRefPtr<VStyleSheet> sheet = AdoptRef(VStyleSheet::Create(0, VString("default")));
    return _RegisterStyleSheet(sheet.Get());
}

// Reads the sheets from the store and makes sure there is at least the default one. The default is
// written back only to a store that may be written; otherwise it exists in memory alone. The
// result is true in every case, even without a database.
bool VStyleSheetManager_resource::InitFromPseudoResource()
{
    CPseudoResContainer* store = fDatabase != nullptr ? fDatabase->GetFirstResourceContainer() : nullptr;
    VBlobWithPtr data;
    if (store != nullptr && ReadResource(store, kResourceType, kResourceID, data)) {
        VValueBag bag;
        if (data.GetSize() > 0 && bag.ReadFromBytes(data.GetDataPtr(), data.GetSize()))
            LoadFromBag(bag);
    } else if (store != nullptr && !store->IsReadOnly()) {
        // The byte only provides a valid address: the size written is 0. This creates an empty
        // resource, which ReadResource later reports as present.
        static const uint8_t kNone = 0;
        (void)store->AddResData(&kNone, 0, kResourceType, kResourceID, nullptr, nullptr, true);
    }
    if (GetStyleSheets().empty()) {
        (void)CreateDefaultStyleSheet();
        if (store != nullptr && !store->IsReadOnly())
            (void)SaveToPseudoResource();
    }
    return true;
}

// Reads the sheets of a numbered resource, trying the current form first and the legacy one next.
// Unlike InitFromPseudoResource it writes nothing and makes no default sheet when the store holds
// none; it just returns false.
bool VStyleSheetManager_resource::InitFromResource(int16_t inBase)
{
    CPseudoResContainer* store = fDatabase != nullptr ? fDatabase->GetFirstResourceContainer() : nullptr;
    if (store == nullptr)
        return false;
    // Integer division brings the number down to a multiple of 3000: 7500 gives 6000 and 2999
    // gives 0. A negative number moves towards 0, so -100 also gives 0.
    const int32_t number = int32_t(inBase) / 3000 * 3000;
    VBlobWithPtr data;
    if (ReadResource(store, kResourceType, number, data) && data.GetSize() > 0) {
        VValueBag bag;
        if (bag.ReadFromBytes(data.GetDataPtr(), data.GetSize())) {
            LoadFromBag(bag);
            return true;
        }
    }
    VBlobWithPtr legacy;
    if (!ReadResource(store, kLegacyResourceType, number, legacy) || legacy.GetSize() == 0)
        return false;
    // The legacy reader takes a handle and changes its bytes while reading, so it works on a copy
    // of the resource. The handle is freed here after the reading, whatever its result.
    char** handle = nouvhandle(int32_t(legacy.GetSize()));
    if (handle == nullptr)
        return false;
    std::memcpy(*handle, legacy.GetDataPtr(), legacy.GetSize());
    const bool read = InitFromOldHandle(handle);
    effhandle(handle);
    return read;
}

namespace {

// An entry of 376 bytes is 36 bytes of name, ID and block count followed by 5 blocks of 68 bytes:
// 36 + 5 x 68 = 376.
constexpr size_t kOldSheetEntry = 376;
constexpr size_t kOldSheetBlock = 68;
constexpr size_t kOldSheetBlocksAt = 36;

// Copying the two bytes avoids reading an int16_t from an address that may not be aligned.
int16_t OldSheetGet16(const uint8_t* inAt)
{
    int16_t value;
    std::memcpy(&value, inAt, 2);
    return value;
}

void OldSheetPut16(uint8_t* ioAt, int16_t inValue) { std::memcpy(ioAt, &inValue, 2); }

// One platform block of a legacy entry into the description: a special
// font by the signed first byte when its high bit is set, else the name
// (at most 65 characters, up to its first zero byte, the shortened length
// written back).
void ReadOldSheetBlock(uint8_t* ioBlock, VStyleSheet_mutable& ioDescription, VStyleSheet::StyleSheetPlatform inPlatform)
{
    // A block starts with a length byte and up to 65 characters, which fill bytes 0 to 65; the
    // size and the face follow in bytes 66 and 67.
    const uint8_t size = ioBlock[66], face = ioBlock[67];
    // With the high bit set the byte is no length but a negative font number: 0xFE stands for -2.
    // No name is read then.
    if (ioBlock[0] & 0x80) {
        ioDescription.SetPlatformInfoSpecialFont(inPlatform, int16_t(int8_t(ioBlock[0])), size, face);
        return;
    }
    // A length byte of 70 is cut to 65, which keeps the search for a zero byte and the name inside
    // the block, ahead of the size byte.
    size_t length = std::min<size_t>(ioBlock[0], 65);
    const uint8_t* chars = ioBlock + 1;
    if (const void* zero = std::memchr(chars, 0, length))
        length = size_t(static_cast<const uint8_t*>(zero) - chars);
    ioBlock[0] = uint8_t(length);
    VString name;
    (void)name.FromBlock(chars, length, VTC_MacOSAnsi);
    ioDescription.SetPlatformInfo(inPlatform, name, size, face, true);
}

}   // namespace

// Turns a legacy table into sheets: a header of 4 bytes that starts with the entry count, then the
// entries. The bytes in the handle are changed along the way. A null handle gives the default
// sheet, and one shorter than the header gives no sheets but still succeeds.
bool VStyleSheetManager_resource::InitFromOldHandle(char** ioHandle)
{
    if (ioHandle == nullptr)
        return CreateDefaultStyleSheet();
    const size_t size = size_t(std::max<int32_t>(GetHandleSize(ioHandle), 0));
    if (size < 4)
        return true;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(*ioHandle);
    OldSheetPut16(bytes + 2, int16_t(kOldSheetEntry));
    // Only the whole entries the handle holds are read, whatever its count.
    const int16_t stated = OldSheetGet16(bytes);
    // The smaller of the stated count and the number of whole entries is used. A handle of 756
    // bytes has room for (756 - 4) / 376 = 2 entries, so a stated 5 becomes 2. A negative count
    // becomes 0.
    const size_t count = std::min<size_t>(stated > 0 ? size_t(stated) : 0, (size - 4) / kOldSheetEntry);
    auto entry = [&](size_t inIndex) { return bytes + 4 + inIndex * kOldSheetEntry; };
    // The largest ID is found over all entries before any sheet is made, so that a new ID given to
    // a duplicate cannot meet one that is still to be read.
    int32_t largest = 0;
    for (size_t i = 0; i < count; ++i)
        largest = std::max<int32_t>(largest, OldSheetGet16(entry(i) + 32));
    // The last entry first: of two alike IDs the later keeps it.
    for (size_t i = count; i-- > 0;) {
        uint8_t* at = entry(i);
        int32_t id = OldSheetGet16(at + 32);
        // With the IDs 3, 7 and 3, the last entry is read first and keeps 3, then comes 7, and the
        // first entry gets 8, one more than the largest. The new ID is also written back into the
        // entry.
        if (FindStyleId(id)) {
            id = ++largest;
            OldSheetPut16(at + 32, int16_t(id));
        }
        VStyleSheet_mutable description;
        // The name is a length byte and at most 31 characters, which ends just before the ID at
        // byte 32.
        const size_t nameLength = std::min<size_t>(at[0], 31);
        (void)description.fName.FromBlock(at + 1, nameLength, VTC_MacOSAnsi);
        const int16_t blocks = std::min<int16_t>(OldSheetGet16(at + 34), 5);
        // Pairs block positions with platforms; blocks 0 and 1 are not used. The last block serves
        // two platforms and is read twice, which gives the same result because the shortened
        // length written back by the first reading remains valid. An entry with 4 blocks fills
        // only the first two rows.
        const struct {
            int fBlock;
            VStyleSheet::StyleSheetPlatform fPlatform;
        } kBlocks[] = {{2, VStyleSheet::kPlatform_Win2000},
                       {3, VStyleSheet::kPlatform_Mac},
                       {4, VStyleSheet::kPlatform_XP},
                       {4, VStyleSheet::kPlatform_Vista}};
        for (const auto& block : kBlocks)
            if (block.fBlock < blocks)
                ReadOldSheetBlock(at + kOldSheetBlocksAt + size_t(block.fBlock) * kOldSheetBlock, description,
                                  block.fPlatform);
        VRefPtr<VStyleSheet> sheet = AdoptRef(VStyleSheet::Create(id, description));
        (void)_RegisterStyleSheet(sheet.Get());
    }
    return true;
}

bool VStyleSheetManager_resource::Reload()
{
    // Only a remote database's sheets change under it.
    if (fDatabase == nullptr || !fDatabase->IsRemote())
        return false;
    // Loading only adds and replaces sheets, so without clearing first a sheet deleted from the
    // store would remain here.
    _ClearStyleSheets();
    return InitFromPseudoResource();
}

// Writes all sheets of the manager as one resource and replaces the former one. Every change of a
// single sheet therefore saves the whole set, and the change has to be registered before this is
// called.
bool VStyleSheetManager_resource::SaveToPseudoResource()
{
    CPseudoResContainer* store = fDatabase != nullptr ? fDatabase->GetFirstResourceContainer() : nullptr;
    if (store == nullptr)
        return false;
    VValueBag bag;
    SaveToBag(bag);
    std::vector<uint8_t> bytes;
    if (!bag.WriteToBytes(bytes))
        return false;
    return store->AddResData(bytes.data(), int32_t(bytes.size()), kResourceType, kResourceID, nullptr, nullptr, true) ==
           0;
}

bool VStyleSheetManager_resource::AddStyleSheet(const VStyleSheet_mutable& inDescription, int32_t* outNewID)
{
    const int32_t id = _NextID();
    VRefPtr<VStyleSheet> sheet = AdoptRef(VStyleSheet::Create(id, inDescription));
    (void)_RegisterStyleSheet(sheet.Get());
    if (outNewID != nullptr)
        *outNewID = id;
    (void)SaveToPseudoResource();
    return true;
}

bool VStyleSheetManager_resource::UpdateStyleSheet(int32_t inID, const VStyleSheet_mutable& inDescription)
{
    // A changed sheet is a new object filed under the same ID. Registering it also moves it to its
    // place in the name order, which a change of the name inside the existing sheet would upset.
    VRefPtr<VStyleSheet> sheet = AdoptRef(VStyleSheet::Create(inID, inDescription));
    (void)_RegisterStyleSheet(sheet.Get());
    (void)SaveToPseudoResource();
    return true;
}

bool VStyleSheetManager_resource::RenameStyleSheet(int32_t inID, const VString& inName)
{
    if (const VStyleSheet* sheet = GetStyleSheetById(inID)) {
        VRefPtr<VStyleSheet> renamed = AdoptRef(sheet->CloneWithNewName(inName));
        // The clone is filed under the ID asked for and not registered under its own, since a
        // sheet may be filed under another ID than the one in its record. An unknown ID renames
        // nothing.
        SetStyleSheet(inID, renamed.Get());
    }
    (void)SaveToPseudoResource();
    return true;
}

// Removes the sheet from memory only. For the deletion to last, SaveToPseudoResource must be
// called afterwards; this lets a caller delete several sheets and save once.
void VStyleSheetManager_resource::DeleteOneStyleSheet(int32_t inID) { SetStyleSheet(inID, nullptr); }

// The caller owns the reference returned, and the manager holds one of its own from registering.
// Unlike AddStyleSheet this does not save, so the caller must do that when the sheet is to last.
VStyleSheet* VStyleSheetManager_resource::CreateAndRetainNewStyleSheet(const VString& inName)
{
    VStyleSheet* sheet = VStyleSheet::Create(_NextID(), inName);
    (void)_RegisterStyleSheet(sheet);
    return sheet;
}

bool VStyleSheetManager_resource::RepairMissingStyleSheet(int32_t inID)
{
    VRefPtr<VStyleSheet> sheet =
        AdoptRef(VStyleSheet::Create(inID, VString(("Missing_" + std::to_string(inID)).c_str())));
    (void)_RegisterStyleSheet(sheet.Get());
    (void)SaveToPseudoResource();
    return true;
}

// Saves one choice list under its name. If the database has no manager yet, one is made and
// registered first, of the JSON kind for a project, so that saving also works before any list
// exists.
bool SaveChoiceList(V8ZDatabase* inDatabase, const VString& inName, const VTree& inList)
{
    VRefPtr<VEnumManager> manager = AdoptRef(VEnumManager::RetainManager(inDatabase));
    if (!manager) {
        manager = AdoptRef(inDatabase != nullptr && inDatabase->GetProject() != nullptr
                               ? static_cast<VEnumManager*>(new VEnumManager_json(inDatabase))
                               : new VEnumManager(inDatabase));
        VEnumManager::SetManager(inDatabase, manager.Get());
    }
    // The number starts at -1 so that a save which reports no error but sets no number is still
    // taken as failed, and the display is not refreshed for a list that has no number.
    int number = -1;
    const int32_t err = manager->SaveByName(&inList, inName, nullptr, &number);
    if (err != 0 || number < 0)
        return false;
    // The host's design lists show the saved list (a client tells its
    // server).
    if (inDatabase != nullptr && inDatabase == db_GetHostDatabase())
        UpdateListsInList(number, false);
    return true;
}

// ---- byte order of legacy style sheets

namespace {

constexpr size_t kLegacySheetEntry = 376;
constexpr size_t kOlderSheetEntry = 238;
constexpr size_t kLegacySheetBlock = 68;
constexpr size_t kLegacySheetBlocksAt = 36;   // after the name, the ID and the block count
constexpr int16_t kLegacySheetBlocks = 5;

// Working on the unsigned value keeps the sign bit from spreading on the right shift: 0x1234
// becomes 0x3412 and 0x00FF becomes 0xFF00.
int16_t StyleSheetSwap16(int16_t inValue) { return int16_t(uint16_t(inValue) << 8 | uint16_t(inValue) >> 8); }

int16_t StyleSheetRead16(const uint8_t* inBytes)
{
    int16_t value = 0;
    std::memcpy(&value, inBytes, sizeof value);
    return value;
}

void StyleSheetSwapAt(uint8_t* ioBytes)
{
    const int16_t swapped = StyleSheetSwap16(StyleSheetRead16(ioBytes));
    std::memcpy(ioBytes, &swapped, sizeof swapped);
}

}   // namespace

// Swaps the 16-bit values of a legacy style sheet table in place, in either direction; names and
// blocks are bytes and stay as they are. The result is true in every case, also when the data is
// too short or fits no known layout and is left alone.
bool VStyleSheetManager::SwapStyleSheets(bool inToNative, int32_t inSize, void* ioData)
{
    if (inSize < 4 || ioData == nullptr)
        return true;
    auto* bytes = static_cast<uint8_t*>(ioData);
    const size_t size = size_t(inSize);
    // A value read in the running order: the data is foreign until swapped
    // when it comes in, native when it goes out.
    auto native16 = [inToNative](const uint8_t* inAt) {
        const int16_t raw = StyleSheetRead16(inAt);
        return inToNative ? StyleSheetSwap16(raw) : raw;
    };
    // The count is read before any byte is swapped, because native16 depends on the data still
    // being in its incoming order.
    const int16_t count = native16(bytes);
    const size_t rest = size - 4;
    const size_t whole376 = rest / kLegacySheetEntry;
    size_t entry = 0;
    // The size alone usually tells the layout. After the header, 752 bytes are 2 entries of 376
    // and no multiple of 238, while 476 bytes are 2 entries of 238 and no multiple of 376. Both
    // fit only for 0 or multiples of 44744, and then the block counts decide.
    if (rest % kLegacySheetEntry == 0 && rest % kOlderSheetEntry != 0) {
        entry = kLegacySheetEntry;
    } else if (rest % kLegacySheetEntry == 0) {
        entry = kLegacySheetEntry;
        // Both layouts fit: the newer one has five blocks in every entry.
        for (size_t k = 0; k < std::min<size_t>(count < 0 ? 0 : size_t(count), whole376); ++k)
            if (native16(bytes + 4 + k * kLegacySheetEntry + 34) != kLegacySheetBlocks)
                entry = kOlderSheetEntry;
    } else if (rest % kOlderSheetEntry == 0) {
        entry = kOlderSheetEntry;
    } else {
        // Fits neither layout: left alone, header included, so that no
        // half-converted resource is written back.
        return true;
    }
    StyleSheetSwapAt(bytes);
    StyleSheetSwapAt(bytes + 2);
    size_t at = 4;
    for (int16_t k = 0; k < count; ++k) {
        // Each entry is walked only while its fixed fields lie inside the
        // data, and the next one starts after this one's blocks.
        const size_t fixed = entry == kLegacySheetEntry ? kLegacySheetBlocksAt : 34;
        if (at + fixed > size)
            break;
        StyleSheetSwapAt(bytes + at + 32);
        size_t next = at + kOlderSheetEntry;
        if (entry == kLegacySheetEntry) {
            // The block count must be read before it is swapped, since it is needed in native
            // order to find the next entry. A negative count ends the walk.
            const int16_t blocks = native16(bytes + at + 34);
            StyleSheetSwapAt(bytes + at + 34);
            if (blocks < 0)
                break;
            // The step follows the entry's own block count: 5 blocks give 36 + 340 = 376 bytes. If
            // the blocks would end beyond the data, the walk stops there with this entry's ID and
            // count already swapped.
            next = at + kLegacySheetBlocksAt + size_t(blocks) * kLegacySheetBlock;
        }
        if (next > size)
            break;
        at = next;
    }
    return true;
}

// Writes a warning to the application log, or does nothing when there is no logger or warnings are
// turned off. An empty name is left out of the entry.
void DesignLists_LogWarning(const std::string& inText, const VString& inName)
{
    ILogger* logger = GetApplicationLogger();
    if (logger == nullptr || !logger->ShouldLog(kLOG_WARNING))
        return;
    VLogEntry entry(kLOG_WARNING, FourCC("DSGN"), VString(inText.c_str()));
    if (!inName.IsEmpty())
        entry.AddValue("name", inName);
    logger->Log(entry);
}

void InstallDamagedListLog()
{
    VTree::SetDamageReporter([](const char* inForm) {
        DesignLists_LogWarning("list is damaged: its sublists nest deeper than 256 levels; the levels above are kept",
                               VString(inForm));
    });
}

void DropDesignLists(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return;
    VTipsManager::SetManager(inDatabase, nullptr);
    VFilterManager::SetFilterManager(inDatabase, nullptr);
    VTreeMenuManager::GetTreeMenuManager()->ReleaseMenuList(inDatabase);
    // The menu list is needed to find the references of the menus, so they are removed from the
    // tree menu manager before the list itself is forgotten below. The reference held here keeps
    // the list alive during the loop.
    VRefPtr<VMenuList> bars = AdoptRef(VMenuList::RetainMenuList(inDatabase));
    if (bars)
        for (const VString& reference : bars->GetMenuReferences())
            VTreeMenuManager::GetTreeMenuManager()->RemoveVTreeMenu(reference);
    VEnumManager::SetManager(inDatabase, nullptr);
    VStyleSheetManager::SetManager(inDatabase, nullptr);
    VMenuList::SetMenuList(inDatabase, nullptr);
}

// Prepares a database opened next to the host one. A project's choice lists and filters are read
// from its files here, and InitDesignManagers adds the rest; for a binary database that call reads
// everything from the store. No menus file is passed, so this does not load a project's menu bars.
void InitDesignListsBesideHost(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return;
    if (const V8ZProject* project = inDatabase->GetProject()) {
        VRefPtr<VFile> lists = AdoptRef(project->RetainListsFile(eCheckExists));
        LoadProjectDesignLists(inDatabase, lists.Get(), nullptr);
        (void)ReloadFilters(inDatabase);
    }
    InitDesignManagers(inDatabase);
}

void InstallLibraryDesignHooks() { V8ZDatabase_Library::SetDesignHooks(&InitDesignListsBesideHost, &DropDesignLists); }

void InstallDialogDesignHooks()
{
    // The opening hook sets only a style sheet manager, so the closing hook has only that to take
    // away. InitFromResource is used because it does not write to the store, as
    // InitFromPseudoResource may.
    V8ZDatabase_dial8z::SetDesignHooks(
        [](V8ZDatabase_dial8z* inBase) {
            // The dialogs are read, never edited: nothing is made or
            // written when the resources hold no sheets.
            VRefPtr<VStyleSheetManager_resource> sheets = AdoptRef(new VStyleSheetManager_resource(inBase));
            (void)sheets->InitFromResource(0);
            VStyleSheetManager::SetManager(inBase, sheets.Get());
        },
        [](V8ZDatabase_dial8z* inBase) { VStyleSheetManager::SetManager(inBase, nullptr); });
}

}  // namespace ovak
