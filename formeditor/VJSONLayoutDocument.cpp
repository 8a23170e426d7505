// A project form open in the form editor: its objects, names, entry order,
// method files and undo steps.
#include "formeditor/VJSONLayoutDocument.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/project/V8ZFileExtensions.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormCSSParser.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"
#include "values/IntegerText8Z.h"

namespace ovak {

namespace fs = std::filesystem;

VJSONLayoutDocument::VJSONLayoutDocument(V8ZDatabase* inDatabase, const VFilePath& inFormFile)
    : fDatabase(inDatabase), fFormFile(inFormFile)
{
    (void)fFormFile.GetFolder(fFolder);
    fFolder.GetFolderName(fName);
}

VJSONLayoutDocument::~VJSONLayoutDocument()
{
    // The records may point at the objects: they go first.
    fUndo.Reset();
    ::LayoutObject* object = fFirst;
    while (object != nullptr) {
        ::LayoutObject* next = object->GetNextObject();
        delete object;
        object = next;
    }
}

// ---- Reading the form

bool VJSONLayoutDocument::ReadLayout(int inPage, int* outSkipped)
{
    if (outSkipped != nullptr)
        *outSkipped = 0;
    std::ifstream in(fFormFile.GetPath().ToStdString(), std::ios::binary);
    if (!in)
        return false;
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    VJSONValue value;
    if (VJSONImporter::ParseUTF8(text.data(), text.size(), value) != VE_OK || value.GetObject() == nullptr)
        return false;
    VRefPtr<VJSONObject> form(value.GetObject());
    VRefPtr<VFolder> folder(new VFolder(fFolder), false);
    VJSONFormCSSParser::Parse(fDatabase, folder.Get(), form.Get(), nullptr);
    fForm = form;

    std::vector<VRefPtr<VJSONObject>> pages;
    VJSONForm::GetPageObjects(form.Get(), pages);
    if (inPage < 0 || size_t(inPage) >= pages.size() || !pages[size_t(inPage)])
        return true;
    const VJSONObject* objects = pages[size_t(inPage)].Get();
    for (VIndex i = 0; i < objects->GetCount(); ++i) {
        VJsonLayoutObject* object = nullptr;
        if (VJsonLayoutObject::CreateFromJSON(*objects->GetNthName(i), *objects->GetNthValue(i), this, object)) {
            AddObject(object);
        } else if (outSkipped != nullptr) {
            ++*outSkipped;
        }
    }
    // The page's entry order names its objects.
    VJSONValue pageValue;
    const VJSONArray* pageList = form->GetProperty(VString("pages"), pageValue) ? pageValue.GetArray() : nullptr;
    const VJSONObject* page = pageList != nullptr && size_t(inPage) < pageList->GetCount()
                                  ? pageList->GetAtPtr(size_t(inPage))->GetObject()
                                  : nullptr;
    VJSONValue order;
    if (page != nullptr && page->GetProperty(VString("entryOrder"), order))
        if (const VJSONArray* names = order.GetArray())
            for (size_t i = 0; i < names->GetCount(); ++i)
                if (const VString* name = names->GetAtPtr(i)->GetStringPtr())
                    AppendToEntryOrder(FindObject(*name));
    fDirty = false;
    return true;
}

// ---- Objects

void VJSONLayoutDocument::AddObject(VJsonLayoutObject* inObject)
{
    if (inObject == nullptr)
        return;
    inObject->SetDocument(this);
    inObject->SetPreviousObject(fLast);
    inObject->SetNextObject(nullptr);
    if (fLast != nullptr)
        fLast->SetNextObject(inObject);
    else
        fFirst = inObject;
    fLast = inObject;
    fDirty = true;
}

bool VJSONLayoutDocument::RemoveObject(VJsonLayoutObject* inObject)
{
    ::LayoutObject* found = fFirst;
    while (found != nullptr && found != inObject)
        found = found->GetNextObject();
    if (found == nullptr)
        return false;
    ::LayoutObject* previous = found->GetPreviousObject();
    ::LayoutObject* next = found->GetNextObject();
    if (previous != nullptr)
        previous->SetNextObject(next);
    else
        fFirst = next;
    if (next != nullptr)
        next->SetPreviousObject(previous);
    else
        fLast = previous;
    found->SetNextObject(nullptr);
    found->SetPreviousObject(nullptr);
    std::erase(fEntryOrder, inObject);
    fDirty = true;
    return true;
}

VJsonLayoutObject* VJSONLayoutDocument::FindObject(const VString& inName) const
{
    VJsonLayoutObjectIterator it(fFirst, false, true, true);
    for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
        if (object->GetName().EqualToStringRaw(inName))
            return static_cast<VJsonLayoutObject*>(object);
    return nullptr;
}

// ---- Names

void VJSONLayoutDocument::MakeUniqueObjectName(VString& ioName, bool, std::vector<VString>* inOtherNames) const
{
    auto taken = [&](const VString& inName) {
        if (FindObject(inName) != nullptr)
            return true;
        if (inOtherNames != nullptr)
            for (const VString& other : *inOtherNames)
                if (other.EqualToStringRaw(inName))
                    return true;
        return false;
    };
    if (!taken(ioName))
        return;
    VString base;
    int32_t n = ExtractLastNumericValueFromString(ioName, base, nullptr);
    VString candidate;
    do {
        ++n;
        candidate = base;
        candidate.AppendString(VString(std::to_string(n).c_str()));
    } while (taken(candidate));
    ioName = candidate;
}

void VJSONLayoutDocument::AcceptObjectName(VString& ioName, ::LayoutObject* inObject,
                                           std::vector<VString>* inOtherNames)
{
    MakeUniqueObjectName(ioName, true, inOtherNames);
    if (inObject != nullptr)
        inObject->SetName(ioName);
}

bool VJSONLayoutDocument::RenameObject(VJsonLayoutObject* inObject, VString& ioName, bool)
{
    if (inObject == nullptr || ioName.IsEmpty())
        return false;
    if (inObject->GetName().EqualToStringRaw(ioName))
        return true;
    VJsonLayoutObject* other = FindObject(ioName);
    if (other != nullptr && other != inObject)
        return false;
    VLayoutMethodInfo info;
    if (GetObjectMethodInfo(&info, inObject) == 1 && (info.fBits & VLayoutMethodInfo::kFileExists) != 0 &&
        inObject->RenameObjectMethod(ioName) != VE_OK)
        return false;
    inObject->SetName(ioName);
    fDirty = true;
    return true;
}

// ---- Entry order

void VJSONLayoutDocument::AppendToEntryOrder(VJsonLayoutObject* inObject)
{
    if (inObject == nullptr || !inObject->CanBeInEntryOrder())
        return;
    for (VJsonLayoutObject* object : fEntryOrder)
        if (object == inObject)
            return;
    fEntryOrder.push_back(inObject);
    inObject->SetEntryOrderIndex(int(fEntryOrder.size()) - 1);
    fDirty = true;
}

int VJSONLayoutDocument::GetEntryOrderIndex(const ::LayoutObject* inObject, bool, bool) const
{
    for (size_t i = 0; i < fEntryOrder.size(); ++i)
        if (fEntryOrder[i] == inObject)
            return int(i) + 1;
    return 0;
}

// ---- Methods

bool VJSONLayoutDocument::ResolveFormPath(const VString& inRelativePath, VFilePath& outPath) const
{
    outPath.Clear();
    if (inRelativePath.IsEmpty() || !fFolder.IsValid() || inRelativePath.BeginsWith(VString("/"), true))
        return false;
    VFilePath path(fFolder, inRelativePath);
    path.Normalize();
    if (!path.IsFile() || !path.IsInside(fFolder, true))
        return false;
    outPath = path;
    return true;
}

int VJSONLayoutDocument::GetObjectMethodInfo(VLayoutMethodInfo* outInfo, const VJsonLayoutObject* inObject) const
{
    VLayoutMethodInfo info;
    VString text;
    if (inObject == nullptr || !inObject->GetObjectMethod(text)) {
        info.fKind = -1;
    } else {
        info.fText = text;
        VString suffix(".");
        suffix.AppendString(k8ZMethodExtension);
        VString standard;
        if (text.IsEmpty()) {
            info.fKind = 0;
        } else if (!text.EndsWith(suffix, false)) {
            info.fKind = 3;
        } else {
            const bool isStandard = VJsonLayoutObject::MakeStdObjectMethodPath(inObject->GetName(), standard) &&
                                    standard.EqualToStringRaw(text);
            info.fKind = isStandard ? 1 : 2;
            VFilePath file;
            if (ResolveFormPath(text, file) && fs::is_regular_file(file.GetPath().ToStdString()))
                info.fBits |= VLayoutMethodInfo::kFileExists;
            if (text.BeginsWith(VString("ObjectMethods/"), true))
                info.fBits |= VLayoutMethodInfo::kInObjectMethods;
        }
    }
    if (outInfo != nullptr)
        *outInfo = info;
    return info.fKind;
}

VError VJSONLayoutDocument::DuplicateMethod(const VString& inFrom, const VString& inTo)
{
    VFilePath from, to;
    if (!ResolveFormPath(inFrom, from) || !ResolveFormPath(inTo, to))
        return MakeError(kCOMPONENT_TOOLBOX, 682);
    std::error_code ec;
    const fs::path target(to.GetPath().ToStdString());
    if (fs::exists(target, ec))
        return MakeError(kCOMPONENT_TOOLBOX, 616);
    fs::create_directories(target.parent_path(), ec);
    if (!fs::copy_file(from.GetPath().ToStdString(), target, ec) || ec)
        return MakeError(kCOMPONENT_TOOLBOX, 9);
    return VE_OK;
}

void VJSONLayoutDocument::RequestUserAction_UseOrDuplicate(const VString& inName, const VString& inMethodPath,
                                                           UserActionRequestCtx& ioContext)
{
    ioContext.fAnswer = fUseOrDuplicate ? fUseOrDuplicate(inName, inMethodPath) : 0;
}

// ---- Undo

void VJSONLayoutDocument::StartUndoCommand(::LayoutObject::ObjectProperty inID) { fUndo.StartCmd(inID); }

void VJSONLayoutDocument::AddUndoCommand(VUndoCmd* inCommand) { fUndo.AddCmd(inCommand); }

}   // namespace ovak
