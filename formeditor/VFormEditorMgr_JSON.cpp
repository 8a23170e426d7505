// The JSON form editor's choice lists, control definitions and manager.
#include "formeditor/VFormEditorMgr_JSON.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJsonWidgetDefaults.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"
#include "platform/gui/VDisplay.h"
#include "platform/core/VJSONWriter.h"

namespace ovak {

namespace {

bool LessRaw(const VString& inA, const VString& inB) { return inA.ToStdString() < inB.ToStdString(); }

std::atomic<VFormEditorMgr_JSON::EditorOpener> sOpener{nullptr};

bool ReadWholeFile(const VFilePath& inFile, std::string& outBytes)
{
    std::ifstream in(inFile.GetPath().ToStdString(), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    outBytes = text.str();
    return true;
}

// Writes beside the file, then moves it in place: a failed write leaves
// the old file whole.
bool WriteWholeFile(const VFilePath& inFile, const std::string& inBytes)
{
    const std::string path = inFile.GetPath().ToStdString();
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << inBytes;
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The positions file's object; null when it is missing or is no JSON
// object.
VRefPtr<VJSONObject> ReadPositions(const VFilePath& inFile)
{
    std::string bytes;
    if (!ReadWholeFile(inFile, bytes))
        return VRefPtr<VJSONObject>();
    VJSONValue value;
    if (VJSONImporter::ParseUTF8(bytes.data(), bytes.size(), value) != VE_OK || value.GetObject() == nullptr)
        return VRefPtr<VJSONObject>();
    return VRefPtr<VJSONObject>(value.GetObject());
}

// A window rectangle kept on the screens: no larger than their visible
// frame, its title reachable.
VRect ClampToScreens(VRect inRect)
{
    const VRect screens = VDisplay::GetVisibleFrameOfAll();
    if (screens.IsEmpty())
        return inRect;
    inRect.width = std::clamp(inRect.width, 1.0, screens.width);
    inRect.height = std::clamp(inRect.height, 1.0, screens.height);
    inRect.x = std::clamp(inRect.x, screens.x, screens.GetRight() - inRect.width);
    inRect.y = std::clamp(inRect.y, screens.y, screens.GetBottom() - inRect.height);
    return inRect;
}

bool SameValue(const VJSONValue& inA, const VJSONValue& inB)
{
    if (inA.GetType() != inB.GetType())
        return false;
    if (inA.IsNumber())
        return inA.GetNumber() == inB.GetNumber();
    VString a, b;
    VJSONWriter writer;
    if (writer.StringifyValue(inA, a) != VE_OK || writer.StringifyValue(inB, b) != VE_OK)
        return false;
    return a.EqualToStringRaw(b);
}

std::atomic<VFormEditorMgr_JSON*> sManager{nullptr};

}   // namespace

int VChoiceListEx::IndexFromJSONProp(const VJSONValue& inValue) const
{
    for (size_t i = 0; i < fEntries.size(); ++i)
        if (SameValue(fEntries[i].fValue, inValue))
            return int(i) + 1;
    return 0;
}

LayoutEditor_Globals_JSONForm::LayoutEditor_Globals_JSONForm() : fLists(&LessRaw) {}

VChoiceListEx* LayoutEditor_Globals_JSONForm::GetChoiceListEx(const VString& inName) const
{
    auto it = fLists.find(inName);
    return it != fLists.end() ? it->second.get() : nullptr;
}

void LayoutEditor_Globals_JSONForm::SetChoiceListEx(const VString& inName, std::vector<VChoiceListEx::Entry> inEntries)
{
    auto it = fLists.find(inName);
    if (it != fLists.end())
        it->second->SetEntries(std::move(inEntries));
    else
        fLists.emplace(inName, std::make_unique<VChoiceListEx>(std::move(inEntries)));
}

bool LayoutEditor_Globals_JSONForm::Synchronize_ToolTips()
{
    VChoiceListEx* tips = GetChoiceListEx(VString("tooltip"));
    const uint32_t stamp = tips != nullptr ? tips->GetStamp() : 0;
    const bool changed = stamp != fTipsStamp;
    fTipsStamp = stamp;
    return changed;
}

void LayoutEditor_Globals_JSONForm::Synchronize_SizingNames(const std::vector<VString>& inNames)
{
    std::vector<VChoiceListEx::Entry> entries;
    entries.push_back({VJSONValue(1.0), VString("Automatic size")});
    entries.push_back({VJSONValue(2.0), VString("Fixed size")});
    for (const VString& name : inNames)
        entries.push_back({VJSONValue(name), name});
    VChoiceListEx* list = GetChoiceListEx(VString("OP_FormSizing"));
    if (list != nullptr && list->GetEntries().size() == entries.size() &&
        std::equal(entries.begin(), entries.end(), list->GetEntries().begin(),
                   [](const VChoiceListEx::Entry& a, const VChoiceListEx::Entry& b) {
                       return a.fLabel.EqualToStringRaw(b.fLabel) && SameValue(a.fValue, b.fValue);
                   }))
        return;   // unchanged: its stamp stays, and the list is not rebuilt
    SetChoiceListEx(VString("OP_FormSizing"), std::move(entries));
}

void LayoutEditor_Globals_JSONForm::SetControlDefinition(int inKind, std::set<int32_t> inIDs)
{
    fControls[inKind] = std::move(inIDs);
}

void LayoutEditor_Globals_JSONForm::SetSubObjectDefinition(int inKind, std::set<int32_t> inIDs)
{
    fSubObjects[inKind] = std::move(inIDs);
}

bool LayoutEditor_Globals_JSONForm::IsListed(int inKind, bool inSubObject, int32_t inID) const
{
    const auto& definitions = inSubObject ? fSubObjects : fControls;
    auto it = definitions.find(inKind);
    return it == definitions.end() || it->second.count(inID) != 0;
}

void LayoutEditor_Globals_JSONForm::SetTransformKindList(int inIndex, std::vector<int32_t> inKinds, VJSONArray* inNames)
{
    if (inIndex < 0 || inIndex >= kTransformKindLists)
        return;
    fKindLists[inIndex].fKinds = std::move(inKinds);
    fKindLists[inIndex].fNames = VRefPtr<VJSONArray>(inNames);
}

const std::vector<int32_t>* LayoutEditor_Globals_JSONForm::GetTransformKindList(int inIndex) const
{
    return inIndex >= 0 && inIndex < kTransformKindLists ? &fKindLists[inIndex].fKinds : nullptr;
}

VJSONArray* LayoutEditor_Globals_JSONForm::GetTransformKindNames(const std::vector<int32_t>* inList) const
{
    for (const KindList& list : fKindLists)
        if (&list.fKinds == inList)
            return list.fNames.Get();
    return nullptr;
}

void LayoutEditor_Globals_JSONForm::SetKindNames(int inKind, VJSONArray* inNames)
{
    fKindNames[inKind] = VRefPtr<VJSONArray>(inNames);
}

VJSONArray* LayoutEditor_Globals_JSONForm::GetKindNames(int inKind) const
{
    auto it = fKindNames.find(inKind);
    return it != fKindNames.end() ? it->second.Get() : nullptr;
}

VFormEditorMgr_JSON* VFormEditorMgr_JSON::Get() { return sManager.load(); }

VFormEditorMgr_JSON::VFormEditorMgr_JSON() : fPreferences(AdoptRef(new VFormEditorPref()))
{
    // The widgets' defaults are read at the first lookup and held while the
    // manager lives.
    VJsonWidgetDefaultForm::Init(false);
}

VFormEditorMgr_JSON::~VFormEditorMgr_JSON() { VJsonWidgetDefaultForm::DeInit(); }

bool VFormEditorMgr_JSON::Init(bool)
{
    if (VFormEditorMgr_JSON* manager = sManager.load()) {
        ++manager->fReferences;
        return true;
    }
    sManager.store(new VFormEditorMgr_JSON());
    return true;
}

void VFormEditorMgr_JSON::DeInit()
{
    VFormEditorMgr_JSON* manager = sManager.load();
    if (manager == nullptr || --manager->fReferences > 0)
        return;
    sManager.store(nullptr);
    delete manager;
}

void VFormEditorMgr_JSON::DoPreferencesChanged(const VPreferences* inPreferences)
{
    VFormEditorMgr_JSON* manager = Get();
    if (manager == nullptr)
        return;
    manager->fPreferences->Load(inPreferences);
    RefreshAllEditors();
}

void VFormEditorMgr_JSON::RefreshAllEditors()
{
    if (VFormEditorMgr_JSON* manager = Get())
        for (IFormEditorWindow* window : manager->fEditors)
            window->RedrawEditor();
}

void VFormEditorMgr_JSON::RegisterEditor(IFormEditorWindow* inWindow)
{
    if (inWindow != nullptr && std::find(fEditors.begin(), fEditors.end(), inWindow) == fEditors.end())
        fEditors.insert(fEditors.begin(), inWindow);
}

void VFormEditorMgr_JSON::UnregisterEditor(IFormEditorWindow* inWindow)
{
    fEditors.erase(std::remove(fEditors.begin(), fEditors.end(), inWindow), fEditors.end());
}

IFormEditorWindow* VFormEditorMgr_JSON::FindDelegate(const VFilePath& inFormFile) const
{
    for (IFormEditorWindow* window : fEditors)
        if (window->GetFormFile().GetPath() == inFormFile.GetPath())
            return window;
    return nullptr;
}

bool VFormEditorMgr_JSON::FindAndSelectEditor(const VFilePath& inFormFile)
{
    IFormEditorWindow* window = FindDelegate(inFormFile);
    if (window == nullptr)
        return false;
    window->BringToFront();
    return true;
}

void VFormEditorMgr_JSON::CloseAllEditors()
{
    VFormEditorMgr_JSON* manager = Get();
    if (manager == nullptr)
        return;
    // Closing a window takes it out of the list.
    const std::vector<IFormEditorWindow*> windows = manager->fEditors;
    for (IFormEditorWindow* window : windows)
        window->CloseWindow();
}

bool VFormEditorMgr_JSON::IsJSONForm(const VFilePath& inFile)
{
    VString extension;
    inFile.GetExtension(extension);
    if (extension.ToStdString() != "json")
        return false;
    std::string bytes;
    if (!ReadWholeFile(inFile, bytes))
        return false;
    VJSONValue value;
    if (VJSONImporter::ParseUTF8(bytes.data(), bytes.size(), value) != VE_OK)
        return false;
    return VJSONLayoutDocument::IsJSONForm(value);
}

void VFormEditorMgr_JSON::SetEditorOpener(EditorOpener inOpener) { sOpener.store(inOpener); }

bool VFormEditorMgr_JSON::EditForm(V8ZDatabase* inDatabase, const VFilePath& inFormFile)
{
    if (FindAndSelectEditor(inFormFile))
        return true;
    EditorOpener opener = sOpener.load();
    return opener != nullptr && opener(inDatabase, inFormFile);
}

bool VFormEditorMgr_JSON::_GetFormKey(const VFilePath& inFormFile, V8ZDatabase* inDatabase, VString& outKey)
{
    outKey.Clear();
    V8ZProject* project = inDatabase != nullptr ? inDatabase->GetProject() : nullptr;
    if (project == nullptr || project->GetProjectFolder() == nullptr)
        return false;
    return inFormFile.GetRelativePosixPath(project->GetProjectFolder()->GetPath(), outKey) && !outKey.IsEmpty();
}

bool VFormEditorMgr_JSON::SaveFormWindowPosition(V8ZDatabase* inDatabase, const VFilePath& inFormFile,
                                                 const VRect& inRect)
{
    VString key;
    V8ZProject* project = inDatabase != nullptr ? inDatabase->GetProject() : nullptr;
    if (project == nullptr || !_GetFormKey(inFormFile, inDatabase, key))
        return false;
    VRefPtr<VFile> file = AdoptRef(project->RetainFormWindowPositionsFile());
    return file && SaveFormWindowPositionIn(file->GetPath(), key, inRect);
}

bool VFormEditorMgr_JSON::LoadFormWindowPosition(V8ZDatabase* inDatabase, const VFilePath& inFormFile, VRect& ioRect)
{
    VString key;
    V8ZProject* project = inDatabase != nullptr ? inDatabase->GetProject() : nullptr;
    if (project == nullptr || !_GetFormKey(inFormFile, inDatabase, key))
        return false;
    VRefPtr<VFile> file = AdoptRef(project->RetainFormWindowPositionsFile());
    return file && LoadFormWindowPositionIn(file->GetPath(), key, ioRect);
}

bool VFormEditorMgr_JSON::SaveFormWindowPositionIn(const VFilePath& inPositionsFile, const VString& inKey,
                                                   const VRect& inRect)
{
    // The entries of forms not opened in this run stay: the file is read
    // and merged before it is written (a file that does not parse is
    // replaced).
    VRefPtr<VJSONObject> positions = ReadPositions(inPositionsFile);
    if (!positions)
        positions = AdoptRef(new VJSONObject());
    VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject());
    bool stored = entry->SetProperty(VString("left"), VJSONValue(double(inRect.x))) &&
                  entry->SetProperty(VString("top"), VJSONValue(double(inRect.y))) &&
                  entry->SetProperty(VString("width"), VJSONValue(double(inRect.width))) &&
                  entry->SetProperty(VString("height"), VJSONValue(double(inRect.height))) &&
                  positions->SetProperty(inKey, VJSONValue(entry.Get()));
    if (!stored)
        return false;
    VString text;
    VJSONWriter writer(kJSONWriter_EscapeControls | kJSONWriter_Pretty);
    if (writer.StringifyObject(positions.Get(), text) != VE_OK)
        return false;
    return WriteWholeFile(inPositionsFile, text.ToStdString());
}

bool VFormEditorMgr_JSON::LoadFormWindowPositionIn(const VFilePath& inPositionsFile, const VString& inKey,
                                                   VRect& ioRect)
{
    VRefPtr<VJSONObject> positions = ReadPositions(inPositionsFile);
    if (!positions)
        return false;
    const VJSONValue found = positions->GetProperty(inKey);
    const VJSONObject* entry = found.GetObject();
    if (entry == nullptr)
        return false;
    double values[4];
    const char* const names[4] = {"left", "top", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        const VJSONValue value = entry->GetProperty(VString(names[i]));
        if (!value.IsNumber() || !std::isfinite(value.GetNumber()))
            return false;   // an entry with a non-number is ignored whole
        values[i] = std::trunc(value.GetNumber());
    }
    // Left and top move the rectangle keeping its right and bottom edges,
    // then the stored size is applied.
    VRect rect = ioRect;
    rect.width = rect.GetRight() - values[0];
    rect.x = values[0];
    rect.height = rect.GetBottom() - values[1];
    rect.y = values[1];
    rect.width = values[2];
    rect.height = values[3];
    ioRect = ClampToScreens(rect);
    return true;
}

}   // namespace ovak
