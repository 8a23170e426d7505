// The help tips of a database and their registry.
#include "design/toolbox/VTipsManager.h"

#include <unistd.h>

#include <string>

#include "app/project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "design/toolbox/VDesignRegistry.h"
#include "design/toolbox/VTipRef.h"
#include "methods/detail/MethodFileSupport.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"

namespace ovak {

namespace {

VDesignRegistry<VTipsManager>& TipsManagers()
{
    // Built at the first call, so it is ready for any caller, whatever the order in which static
    // objects are initialised.
    static VDesignRegistry<VTipsManager> sRegistry;
    return sRegistry;
}

bool BeginsWithColon(const VString& inText) { return inText.GetLength() > 0 && inText[0] == ':'; }

// The database's localization of a text, which it replaces when it is a
// localization reference; false when the database has no manager or the
// text is none.
bool Localize(const V8ZDatabase* inDatabase, const VString& inText, VDBLanguageContext* inContext, VString& outText)
{
    const V8ZLocalizationManager* manager = inDatabase != nullptr ? inDatabase->GetLocalizationManager() : nullptr;
    return manager != nullptr && manager->LocalizeString(inText, nullptr, inContext, outText);
}

}   // namespace

VTipsManager* VTipsManager::RetainManager(const V8ZDatabase* inDatabase) { return TipsManagers().Retain(inDatabase); }

void VTipsManager::SetManager(const V8ZDatabase* inDatabase, VTipsManager* inManager)
{
    TipsManagers().Set(inDatabase, inManager);
}

// Finds the text that stands for the tip before its localization. Number -1 gives the stored name;
// a numbered list gives a reference, so list 5 with number 3 becomes ":5,3"; otherwise a number
// without a name is looked up among the old tips. False means the tip led to no text.
bool VTipsManager::GetRawName(const VTipRef& inTip, VString& outName) const
{
    outName.Clear();
    if (inTip.GetNumber() == -1) {
        outName = inTip.GetName();
    } else if (inTip.GetList() != 0) {
        const std::string text = ":" + std::to_string(inTip.GetList()) + "," + std::to_string(inTip.GetNumber());
        outName = VString(text.c_str());
    } else if (inTip.GetName().IsEmpty()) {
        if (inTip.GetNumber() != 0)
            (void)DoGetOldTipName(inTip.GetNumber(), outName);
    } else {
        outName = inTip.GetName();
    }
    return !outName.IsEmpty();
}

// Turns a tip into the text to show, by one path for named tips (number -1) and another for all
// others. False goes with an empty outText.
bool VTipsManager::GetHelpText(const VTipRef& inTip, VString& outText, VDBLanguageContext* inContext) const
{
    outText.Clear();
    if (inTip.GetNumber() == -1) {
        const VString& name = inTip.GetName();
        // A reference that localizes ends the search here, even when its text is empty; the name
        // itself is then not shown.
        if (BeginsWithColon(name) && Localize(fDatabase, name, nullptr, outText))
            return !outText.IsEmpty();
        // With no stored tip of that name, the name serves as the text, so an unresolved reference
        // shows as it was typed.
        if (!DoGetTipText(name, outText))
            outText = name;
        return !outText.IsEmpty();
    }
    VString text;
    if (!GetRawName(inTip, text))
        return false;
    // Without a colon the raw name is a key and not yet a text, so the stored text of that number
    // replaces it. A ":5,3" form skips this step and goes straight to localization.
    if (!BeginsWithColon(text))
        (void)DoGetOldTipText(inTip.GetNumber(), text, true);
    if (!text.IsEmpty()) {
        VString localized;
        if (Localize(fDatabase, text, inContext, localized))
            text = localized;
    }
    outText = text;
    return !outText.IsEmpty();
}

// ---- the tips file of a project

namespace {

// The result may name a file that is not on disk, which is why IsLocked tests for existence
// itself. Callers adopt the returned reference.
VFile* RetainTipsFile(const V8ZDatabase* inDatabase)
{
    const V8ZProject* project = inDatabase != nullptr ? inDatabase->GetProject() : nullptr;
    return project != nullptr ? project->RetainTipsFile(eCheckNone) : nullptr;
}

}   // namespace

VTipsManager_json::VTipsManager_json(V8ZDatabase* inDatabase) : VTipsManager(inDatabase) { Reload(); }

// Reads the file again while keeping the number of each name already known, since tips hold these
// numbers. If a and b have 1 and 2 and the file now lists b and c, b stays 2, c gets the next
// unused number and 1 is dropped. A file that does not read leaves the earlier content and numbers
// in place.
void VTipsManager_json::Reload()
{
    VRefPtr<VFile> file = AdoptRef(RetainTipsFile(GetDatabase()));
    VJSONValue content;
    bool read = false;
    if (file != nullptr) {
        // Errors are silenced just for the read, and a file whose top value is not an object
        // counts as unread.
        StErrorSilence silent;
        read = mrepo::ReadJSONFile(*file, content) && content.IsObject();
    }
    if (read) {
        fContent = content;
        std::map<int32_t, VString> names;
        std::map<std::string, int32_t> numbers;
        const VJSONObject* tips = _Tips();
        for (VIndex i = 0; i < tips->GetCount(); ++i) {
            const VString& name = *tips->GetNthName(i);
            const std::string key = name.ToStdString();
            auto known = fNumbers.find(key);
            const int32_t number = known != fNumbers.end() ? known->second : ++fLastNumber;
            names[number] = name;
            numbers[key] = number;
        }
        // The maps are swapped in after the loop because it looks up the old fNumbers while it
        // fills the new ones.
        fNames = std::move(names);
        fNumbers = std::move(numbers);
    }
    // After a first load that fails there is still no object, and the other methods need one to
    // read and edit.
    if (!fContent.IsObject())
        fContent = VJSONValue(AdoptRef(new VJSONObject).Get());
    _Changed();
}

// Writes the content held in memory; false when there is no file to write or the write fails. The
// change is announced in either case, because the edit in memory stands.
bool VTipsManager_json::Save()
{
    VRefPtr<VFile> file = AdoptRef(RetainTipsFile(GetDatabase()));
    bool saved = false;
    if (file != nullptr)
        saved = mrepo::WriteJSONFile(*file, fContent) == VE_OK;
    _Changed();
    return saved;
}

// An existing file answers by its own write permission. One not yet written answers by the
// project, as a save would have to create it.
bool VTipsManager_json::IsLocked() const
{
    VRefPtr<VFile> file = AdoptRef(RetainTipsFile(GetDatabase()));
    if (file == nullptr)
        return true;
    if (file->Exists())
        return ::access(file->GetPath().GetPath().ToStdString().c_str(), W_OK) != 0;
    const V8ZProject* project = GetDatabase()->GetProject();
    return project == nullptr || !project->IsWritable();
}

bool VTipsManager_json::DoGetOldTipName(int32_t inNumber, VString& outName) const
{
    auto found = fNames.find(inNumber);
    if (found == fNames.end()) {
        outName.Clear();
        return false;
    }
    outName = found->second;
    return true;
}

bool VTipsManager_json::DoGetOldTipText(int32_t inNumber, VString& outText, bool inFlag) const
{
    outText.Clear();
    auto found = fNames.find(inNumber);
    return found != fNames.end() && _Tips()->GetPropertyAsString(found->second, outText);
}

// The two lists run in parallel, in rising number order, because fNames is sorted by number.
void VTipsManager_json::DoGetOldTipsList(std::vector<VString>& outNames, std::vector<int32_t>& outNumbers) const
{
    outNames.clear();
    outNumbers.clear();
    for (const auto& [number, name] : fNames) {
        outNames.push_back(name);
        outNumbers.push_back(number);
    }
}

// A name already known keeps its number and just gets the new text, so no name ever has two
// numbers. The number is returned whatever the save gives.
int32_t VTipsManager_json::CreateOldTip(const VString& inName, const VString& inText, V8ZUserLock* inLock)
{
    const std::string key = inName.ToStdString();
    auto known = fNumbers.find(key);
    int32_t number = 0;
    if (known != fNumbers.end()) {
        number = known->second;
    } else {
        number = ++fLastNumber;
        fNumbers[key] = number;
        fNames[number] = inName;
    }
    (void)_Tips()->SetPropertyAsString(inName, inText);
    (void)Save();
    return number;
}

// Moves the text to the new name while the number stays, so tips that refer to the number still
// find it. False for an unknown number, a name held by another number or a failed save.
bool VTipsManager_json::SetOldTipName(int32_t inNumber, const VString& inName, V8ZUserLock* inLock)
{
    auto found = fNames.find(inNumber);
    if (found == fNames.end())
        return false;
    const VString old = found->second;
    // Another tip of the new name would be lost under it.
    auto holder = fNumbers.find(inName.ToStdString());
    if (holder != fNumbers.end() && holder->second != inNumber)
        return false;
    VJSONObject* tips = _Tips();
    // The text is taken before its property goes, and removal comes before the new entry: a rename
    // to the same name would otherwise delete what it had just set. The fNumbers pair below
    // follows the same order.
    const VJSONValue text = tips->GetProperty(old);
    (void)tips->RemoveProperty(old);
    (void)tips->SetProperty(inName, text);
    fNumbers.erase(old.ToStdString());
    fNumbers[inName.ToStdString()] = inNumber;
    found->second = inName;
    return Save();
}

bool VTipsManager_json::SetOldTipText(int32_t inNumber, const VString& inText, V8ZUserLock* inLock)
{
    auto found = fNames.find(inNumber);
    if (found == fNames.end())
        return false;
    (void)_Tips()->SetPropertyAsString(found->second, inText);
    return Save();
}

// An unknown number counts as removed and writes nothing.
bool VTipsManager_json::RemoveOldTip(int32_t inNumber, V8ZUserLock* inLock)
{
    auto found = fNames.find(inNumber);
    if (found == fNames.end())
        return true;
    (void)_Tips()->RemoveProperty(found->second);
    // The name lives in the fNames entry, so that entry has to be erased last.
    fNumbers.erase(found->second.ToStdString());
    fNames.erase(found);
    return Save();
}

}   // namespace ovak
