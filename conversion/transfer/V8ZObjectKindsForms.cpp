// The transfer objects' form kind: a form's payload (its stored document
// and form method), the design objects its objects use collected as its
// dependencies, its save into a target under each action type with those
// references renamed to what the paste made, and the undoing of a save.
// Also the objects the form editors copy and paste, which carry the same
// dependencies.
#include "conversion/transfer/detail/V8ZObjectKinds.h"
#include "conversion/transfer/detail/V8ZObjectKindsShared.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "conversion/transfer/VDBMover.h"
#include "database/V8ZDatabase.h"
#include "database/IDBResourceStore.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDesignNotices.h"
#include "database/VFormList.h"
#include "database/rform.h"
#include "designlists/VTipRef.h"
#include "designlists/filters/VFilterManager.h"
#include "formeditor/LayoutObject.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/binary/VIFFFormReader.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/VCommentManager.h"
#include "platform/engine/DB8Z.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VStream.h"
#include "values/EntryAttributes8Z.h"

namespace ovak {

// ---------------------------------------------------------------------------
// Forms

namespace {

constexpr uint32_t kFormTag = 0x464F385A;   // "FO8Z"
constexpr size_t kFormRecordSize = sizeof(rform);

// The action types under which a save writes.
bool mover_IsWritingAction(int32_t inAction)
{
    return inAction == mover_action::kCopy || inAction == mover_action::kReplace ||
           inAction == mover_action::kCopyNoTable;
}

// The binary form list of a table (0: the project's), or null.
VFormList_resource* forms_List(V8ZDatabase* inDatabase, int32_t inTable)
{
    if (inDatabase == nullptr)
        return nullptr;
    if (inTable <= 0)
        return dynamic_cast<VFormList_resource*>(inDatabase->GetProjectFormList());
    VDB8ZTableProxy* table = inDatabase->GetCritHandle(short(inTable));
    return table != nullptr ? dynamic_cast<VFormList_resource*>(table->GetFormList()) : nullptr;
}

// The position (from 1) of the form of that number, 0 when absent.
int32_t forms_PositionOf(const VFormList_resource& inList, int32_t inID)
{
    for (int32_t n = 1; n <= inList.GetCount(); ++n)
        if (inList.GetNthFormID(n) == inID)
            return n;
    return 0;
}

// The number of the form of exactly that name (no wildcard), 0 when absent.
int32_t forms_IDOfName(const VFormList_resource& inList, const VString& inName)
{
    for (int32_t n = 1; n <= inList.GetCount(); ++n)
        if (inList.GetNthFormName(n) == inName)
            return inList.GetNthFormID(n);
    return 0;
}

// The target table of a form whose source table had that name: the
// target's table of the same name, 0 (a project form) when it has none.
int32_t forms_TargetTable(V8ZDatabase* inTarget, int32_t inSourceTable, const VString& inTableName)
{
    if (inSourceTable <= 0 || inTableName.IsEmpty())
        return 0;
    const short found = inTarget->FindTableNoByName(inTableName);
    return found > 0 ? int32_t(found) : 0;
}

// The objects a walk visits: each start object and what follows it in
// the walk up to its stop (null: the end of its chain): the pages of a
// document, or form objects copied from one, each with its contents.
struct forms_Chains {
    std::vector<std::pair<::LayoutObject*, ::LayoutObject*>> fStarts;

    forms_Chains(VIFFLayoutContent& inDocument)   // NOLINT: a document is its pages
    {
        for (int16_t page = 0; page <= inDocument.GetLastPage(); ++page)
            fStarts.emplace_back(inDocument.GetFirstObject(page), nullptr);
    }
    explicit forms_Chains(::LayoutObject* inFirst) { fStarts.emplace_back(inFirst, nullptr); }
    explicit forms_Chains(const std::vector<::LayoutObject*>& inObjects)
    {
        for (::LayoutObject* object : inObjects)
            fStarts.emplace_back(object, object->GetNextObject());
    }

    template <typename Visit>
    void ForEach(Visit inVisit) const
    {
        for (const auto& [start, stop] : fStarts)
            for (LayoutObjectIterator it(start, false, true, true);
                 it.GetCurrent() != nullptr && it.GetCurrent() != stop; it.Advance())
                inVisit(it.GetCurrent());
    }
};

// Visits the object method number of every object of a stored form that
// has one (inVisit may change it).
template <typename Visit>
void forms_ForEachObjectMethod(const forms_Chains& inChains, Visit inVisit)
{
    inChains.ForEach([&](::LayoutObject* inObject) {
        if (int32_t* method = VIFFMethodOf(inObject); method != nullptr && *method != 0)
            inVisit(*method);
    });
}

// Visits the named entry filter ("|" and the filter's name) of every
// entry object of a stored form (inVisit may change the name).
template <typename Visit>
void forms_ForEachNamedFilter(const forms_Chains& inChains, Visit inVisit)
{
    inChains.ForEach([&](::LayoutObject* inObject) {
        auto* editable = dynamic_cast<EditableObject*>(inObject);
        if (editable == nullptr || editable->fEntryFilter.GetLength() < 2 ||
            editable->fEntryFilter.GetUniChar(1) != '|')
            return;
        VString name;
        editable->fEntryFilter.GetSubString(2, editable->fEntryFilter.GetLength() - 1, name);
        if (inVisit(name)) {
            VString changed("|");
            changed.AppendString(name);
            editable->fEntryFilter = changed;
        }
    });
}

// Visits the help tip of every entry object of a stored form that names a
// numbered tip (inVisit may change the number).
template <typename Visit>
void forms_ForEachNumberedTip(const forms_Chains& inChains, Visit inVisit)
{
    inChains.ForEach([&](::LayoutObject* inObject) {
        auto* editable = dynamic_cast<EditableObject*>(inObject);
        if (editable == nullptr || !editable->fHelpTip || editable->fHelpTip->GetList() != 0 ||
            editable->fHelpTip->GetNumber() < 1)
            return;
        int32_t number = editable->fHelpTip->GetNumber();
        if (inVisit(number))
            editable->fHelpTip = AdoptRef(VTipRef::CreateOldTipRef(number));
    });
}

const VValueBag::StKey kFontStyleSheet{"font_stylesheet"};

// Visits the style sheet every object's font names (inVisit may change
// the number; the object then gets a font description of its own, since
// objects read from one stored form may share theirs).
template <typename Visit>
void forms_ForEachStyleSheet(const forms_Chains& inChains, Visit inVisit)
{
    inChains.ForEach([&](::LayoutObject* inObject) {
        VIFFDescriptions* descriptions = VIFFDescriptionsOf(inObject);
        int32_t sheet = -1;
        if (descriptions == nullptr || !descriptions->font || !descriptions->font->GetLong(kFontStyleSheet, sheet) ||
            sheet < 0)
            return;
        if (!inVisit(sheet))
            return;
        VRefPtr<VValueBag> own = AdoptRef(descriptions->font->Clone());
        (void)own->SetLong(kFontStyleSheet, sheet);
        descriptions->font = own;
    });
}

// Visits the choice, required and excluded lists of every entry object's
// attributes (inVisit may change each number).
template <typename Visit>
void forms_ForEachChoiceList(const forms_Chains& inChains, Visit inVisit)
{
    inChains.ForEach([&](::LayoutObject* inObject) {
        VIFFDescriptions* descriptions = VIFFDescriptionsOf(inObject);
        saisieatt** attributes = descriptions != nullptr ? descriptions->GetAttributes() : nullptr;
        if (attributes == nullptr || *attributes == nullptr)
            return;
        for (int16_t* list : {&(*attributes)->choiceList, &(*attributes)->requiredList, &(*attributes)->excludedList}) {
            int32_t number = *list;
            if (number > 0 && inVisit(number))
                *list = int16_t(number);
        }
    });
}

// Visits the library picture number of every library picture object of a
// stored form (inVisit may change the number and the name).
template <typename Visit>
void forms_ForEachLibraryPicture(const forms_Chains& inChains, Visit inVisit)
{
    inChains.ForEach([&](::LayoutObject* inObject) {
        auto* image = dynamic_cast<LibraryImageObject*>(inObject);
        if (image == nullptr || image->IsURL() || image->GetPictID() < 1)
            return;
        int32_t number = image->GetPictID();
        VString name = image->GetPictName();
        if (inVisit(number, name)) {
            image->SetPictID(int16_t(number));
            image->SetPictName(name);
        }
    });
}

// Visits the named display format ("|" and the format's name) of every
// variable and field object (inVisit may change the name).
template <typename Visit>
void forms_ForEachNamedFormat(const forms_Chains& inChains, Visit inVisit)
{
    inChains.ForEach([&](::LayoutObject* inObject) {
        auto* editable = dynamic_cast<EditableObject*>(inObject);
        if (editable == nullptr ||
            (dynamic_cast<VarObject*>(inObject) == nullptr && dynamic_cast<FieldObject*>(inObject) == nullptr) ||
            !DisplayFormatIsString(editable->fFormat))
            return;
        VString text;
        DisplayFormatToVString(editable->fFormat, text);
        if (text.GetLength() < 2 || text.GetUniChar(1) != '|')
            return;
        VString name;
        text.GetSubString(2, text.GetLength() - 1, name);
        if (inVisit(name)) {
            VString changed("|");
            changed.AppendString(name);
            VStringToDisplayFormat(changed, editable->fFormat);
        }
    });
}

// Visits the picture file of the Resources folder that the format of
// every picture button, 3D button, check box and radio button and picture
// pop-up menu names (inVisit may change its path).
template <typename Visit>
void forms_ForEachPictureFile(const forms_Chains& inChains, Visit inVisit)
{
    inChains.ForEach([&](::LayoutObject* inObject) {
        auto* editable = dynamic_cast<EditableObject*>(inObject);
        if (editable == nullptr || !DisplayFormatIsString(editable->fFormat))
            return;
        int element = 0;
        switch (inObject->GetObjectKind()) {
            case 15:
            case 21:
            case 23:
                element = 2;
                break;
            case 18:
            case 29:
                element = 3;
                break;
            default:
                return;
        }
        const VString reference = editable->GetFormatNthString(element);
        short prefix = 0;
        if (reference.GetLength() < 2 ||
            V8ZPictureProxy::GetProxyKindFromURL(reference, prefix) != V8ZPictureProxy::kKind_ResourceFile ||
            V8ZPictureProxy::Is8ZRessourceFolderURL(reference))
            return;
        VString path = reference;
        if (!V8ZPictureProxy::RemoveURLTag(path) || path.IsEmpty())
            return;
        if (inVisit(path))
            editable->SetFormatNthString(
                V8ZPictureProxy::MakePictureProxyURL(V8ZPictureProxy::kKind_ResourceFile, path, prefix == 1), element,
                element, VString());
    });
}

// The design objects form objects use, each once: their object methods
// (with inWithMethods, named inMethodsName) and, when dependencies are
// copied, the entry filters and display formats they name, their numbered
// help tips, choice lists, library pictures and style sheets.
void forms_CollectDependencies(const forms_Chains& inChains, V8ZDatabase* inDatabase, bool inWithMethods,
                               const VString& inMethodsName, const std::function<void(V8ZObject*)>& inAdd)
{
    auto once = [](std::vector<int32_t>& ioSeen, int32_t inValue) {
        if (std::find(ioSeen.begin(), ioSeen.end(), inValue) != ioSeen.end())
            return false;
        ioSeen.push_back(inValue);
        return true;
    };
    if (inWithMethods) {
        std::vector<int32_t> methods;
        forms_ForEachObjectMethod(inChains, [&](int32_t& ioMethod) { (void)once(methods, ioMethod); });
        for (int32_t id : methods) {
            V8ZObject* method = new V8ZMethod(inDatabase, id);
            method->SetName(inMethodsName);
            inAdd(method);
        }
    }
    if (!VDBMover::sCopyDependencies)
        return;
    VRefPtr<VFilterManager> filters = small_Filters(inDatabase);
    std::vector<int32_t> used, formats;
    forms_ForEachNamedFilter(inChains, [&](VString& ioName) {
        const int32_t id = filters ? filters->FindIndex(ioName) : 0;
        if (id > 0)
            (void)once(used, id);
        return false;
    });
    forms_ForEachNamedFormat(inChains, [&](VString& ioName) {
        const int32_t id = filters ? filters->FindIndex(ioName) : 0;
        if (id > 0)
            (void)once(formats, id);
        return false;
    });
    for (int32_t id : used)
        inAdd(new V8ZFilter(VString(DBMOVER_SCRAP_KIND_TOOLBOX_FILTER), inDatabase, id));
    for (int32_t id : formats)
        inAdd(new V8ZFormat(inDatabase, id));
    // A numbered tip once, built from the first reference to it.
    std::vector<int32_t> tips;
    inChains.ForEach([&](::LayoutObject* inObject) {
        auto* editable = dynamic_cast<EditableObject*>(inObject);
        if (editable == nullptr || !editable->fHelpTip || editable->fHelpTip->GetList() != 0 ||
            editable->fHelpTip->GetNumber() < 1 || !once(tips, editable->fHelpTip->GetNumber()))
            return;
        inAdd(new V8ZTip(inDatabase, editable->fHelpTip.Get()));
    });
    // Numbers no object of the kind has bring nothing.
    auto addNamed = [&inAdd](V8ZObject* inObject) {
        if (inObject->GetName().IsEmpty())
            delete inObject;
        else
            inAdd(inObject);
    };
    std::vector<int32_t> lists;
    forms_ForEachChoiceList(inChains, [&](int32_t& ioList) {
        (void)once(lists, ioList);
        return false;
    });
    for (int32_t number : lists)
        addNamed(new V8ZList(inDatabase, number));
    std::vector<int32_t> pictures;
    forms_ForEachLibraryPicture(inChains, [&](int32_t& ioNumber, VString&) {
        (void)once(pictures, ioNumber);
        return false;
    });
    for (int32_t number : pictures)
        addNamed(new V8ZPict(inDatabase, number));
    std::vector<int32_t> sheets;
    forms_ForEachStyleSheet(inChains, [&](int32_t& ioSheet) {
        (void)once(sheets, ioSheet);
        return false;
    });
    for (int32_t id : sheets)
        addNamed(new V8ZStyleSheet(inDatabase, id));
    // The fields that field objects show, by their names.
    std::vector<std::pair<int32_t, int32_t>> fields;
    inChains.ForEach([&](::LayoutObject* inObject) {
        auto* field = dynamic_cast<FieldObject*>(inObject);
        if (field == nullptr || field->fTableNumber <= 0 || field->fFieldNumber <= 0)
            return;
        const std::pair<int32_t, int32_t> key{field->fTableNumber, field->fFieldNumber};
        if (std::find(fields.begin(), fields.end(), key) == fields.end())
            fields.push_back(key);
    });
    for (const auto& [table, field] : fields)
        addNamed(new V8ZField(inDatabase, table, field));
    std::vector<std::string> files;
    forms_ForEachPictureFile(inChains, [&](VString& ioPath) {
        std::string relative;
        if (V8ZPictureFile::NormalisePath(ioPath, relative) &&
            std::find(files.begin(), files.end(), relative) == files.end())
            files.push_back(relative);
        return false;
    });
    for (const std::string& path : files)
        addNamed(new V8ZPictureFile(inDatabase, VString(path.c_str())));
}

// What the saves of form objects' dependencies changed: the numbers and
// names the pasted objects must name instead of the source's.
struct forms_Renames {
    std::map<int32_t, int32_t> fMethods;
    std::map<std::string, VString> fFilters;   // source name to target name
    std::map<std::string, VString> fFormats;
    std::map<int32_t, int32_t> fTips, fSheets, fLists;
    std::map<int32_t, std::pair<int32_t, VString>> fPictures;                     // number and name
    std::map<std::string, VString> fPictureFiles;                                 // source path to target path
    std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> fFields;   // table and field

    bool IsEmpty() const
    {
        return fMethods.empty() && fFilters.empty() && fFormats.empty() && fTips.empty() && fSheets.empty() &&
               fLists.empty() && fPictures.empty() && fPictureFiles.empty() && fFields.empty();
    }
    // Notes what the saved (or standing-in) dependency is called in the target.
    void Note(const V8ZObject& inSaved)
    {
        const int32_t id = inSaved.GetID(), source = inSaved.GetSourceID();
        if (const auto* field = dynamic_cast<const V8ZField*>(&inSaved)) {
            if (field->GetTableNumber() > 0 && id > 0 &&
                (field->GetTableNumber() != field->GetSourceTable() || id != source))
                fFields[{field->GetSourceTable(), source}] = {field->GetTableNumber(), id};
        } else if (inSaved.GetKind() == VString(DBMOVER_SCRAP_KIND_PICTURE_FILE)) {
            std::string path;
            if (inSaved.GetName() != inSaved.GetSourceName() &&
                V8ZPictureFile::NormalisePath(inSaved.GetSourceName(), path))
                fPictureFiles[path] = inSaved.GetName();
        } else if (inSaved.IsPicture()) {
            if (id > 0 && (id != source || inSaved.GetName() != inSaved.GetSourceName()))
                fPictures[source] = {id, inSaved.GetName()};
        } else if (inSaved.IsTip() || inSaved.IsStyleSheet() || inSaved.IsList()) {
            std::map<int32_t, int32_t>& numbers = inSaved.IsTip() ? fTips : inSaved.IsList() ? fLists : fSheets;
            if (id >= 0 && id != source)
                numbers[source] = id;
        } else if (inSaved.IsFilter()) {
            if (inSaved.GetName() != inSaved.GetSourceName())
                (inSaved.IsFormat() ? fFormats : fFilters)[inSaved.GetSourceName().ToStdString()] = inSaved.GetName();
        } else if (inSaved.IsScript()) {
            fMethods[source] = id;
        }
    }
};

// Points the form objects at the numbers and names of the target.
void forms_Rewrite(const forms_Chains& inChains, const forms_Renames& inRenames)
{
    forms_ForEachObjectMethod(inChains, [&inRenames](int32_t& ioMethod) {
        if (const auto found = inRenames.fMethods.find(ioMethod); found != inRenames.fMethods.end())
            ioMethod = found->second;
    });
    auto rename = [](const std::map<std::string, VString>& inNames) {
        return [&inNames](VString& ioName) {
            const auto found = inNames.find(ioName.ToStdString());
            if (found == inNames.end())
                return false;
            ioName = found->second;
            return true;
        };
    };
    forms_ForEachNamedFilter(inChains, rename(inRenames.fFilters));
    forms_ForEachNamedFormat(inChains, rename(inRenames.fFormats));
    // A number of the source given its number in the target.
    auto renumber = [](const std::map<int32_t, int32_t>& inNumbers) {
        return [&inNumbers](int32_t& ioNumber) {
            const auto found = inNumbers.find(ioNumber);
            if (found == inNumbers.end())
                return false;
            ioNumber = found->second;
            return true;
        };
    };
    forms_ForEachNumberedTip(inChains, renumber(inRenames.fTips));
    forms_ForEachStyleSheet(inChains, renumber(inRenames.fSheets));
    forms_ForEachChoiceList(inChains, renumber(inRenames.fLists));
    inChains.ForEach([&inRenames](::LayoutObject* inObject) {
        auto* field = dynamic_cast<FieldObject*>(inObject);
        if (field == nullptr)
            return;
        const auto found = inRenames.fFields.find({field->fTableNumber, field->fFieldNumber});
        if (found == inRenames.fFields.end())
            return;
        field->fTableNumber = int16_t(found->second.first);
        field->fFieldNumber = int16_t(found->second.second);
    });
    forms_ForEachPictureFile(inChains, [&inRenames](VString& ioPath) {
        std::string path;
        if (!V8ZPictureFile::NormalisePath(ioPath, path))
            return false;
        const auto found = inRenames.fPictureFiles.find(path);
        if (found == inRenames.fPictureFiles.end())
            return false;
        ioPath = found->second;
        return true;
    });
    forms_ForEachLibraryPicture(inChains, [&inRenames](int32_t& ioNumber, VString& ioName) {
        const auto found = inRenames.fPictures.find(ioNumber);
        if (found == inRenames.fPictures.end())
            return false;
        ioNumber = found->second.first;
        ioName = found->second.second;
        return true;
    });
}

}   // namespace

struct V8ZForm::Parts {
    int32_t fTable = 0;
    VString fTableName;
    rform fRecord{};
    size_t fDocumentAt = 0;
    size_t fDocumentSize = 0;
    size_t fMethodAt = 0;   // the form method's payload, when it has one
    size_t fMethodSize = 0;
    size_t fCommentAt = 0;
};

V8ZForm::V8ZForm(V8ZDatabase* inDatabase, int32_t inID)
    : V8ZObject(VString(DBMOVER_SCRAP_KIND_EDITOR_FORM), inDatabase, inID)
{
    if (inDatabase == nullptr || inID == 0)
        return;
    std::vector<int32_t> tables{0};
    for (VTableIterator it(inDatabase); it.IsValid(); ++it)
        tables.push_back(it.GetCurrent());
    for (int32_t table : tables) {
        VFormList_resource* list = forms_List(inDatabase, table);
        const int32_t position = list != nullptr ? forms_PositionOf(*list, inID) : 0;
        rform record;
        if (position == 0 || !list->GetNthLegacyInfo(position, record))
            continue;
        fName = list->GetNthFormName(position);
        fTable = table;
        fMethodID = record.methodID;
        fMenuBar = record.menubarID;
        if (table > 0) {
            if (list->GetDefaultInputFormID() == inID)
                fAttributes |= 1;
            if (list->GetDefaultOutputFormID() == inID)
                fAttributes |= 2;
        }
        return;
    }
}

bool V8ZForm::CheckDependencies() const
{
    // Its table when dependencies are copied, and its object methods always.
    return fDatabase != nullptr && !fDatabase->IsProject();
}

void V8ZForm::BuildDependenciesList()
{
    if (fDatabase == nullptr || fDatabase->IsProject())
        return;
    GetOrCreateDependencies();
    if (VDBMover::sCopyDependencies && fTable > 0 && fDatabase->GetCritHandle(short(fTable)) != nullptr) {
        V8ZObject* table = new V8ZTable(fDatabase, fTable);
        AddDependency(table);
    }
    // Its menu bar (a project form's number is negative).
    if (VDBMover::sCopyDependencies && fMenuBar != 0) {
        V8ZObject* bar = new V8ZMBar(fDatabase, fMenuBar < 0 ? -fMenuBar : fMenuBar);
        if (bar->GetName().IsEmpty())
            delete bar;   // a number no bar has: nothing to bring
        else
            AddDependency(bar);
    }
    // The object methods go with the form, in a copy as in a duplicate;
    // the rest when dependencies are copied.
    IDBResourceStore* store = fDatabase->GetFirstResourceStore();
    VBlobWithPtr stored;
    VIFFLayoutContent document;
    if (store == nullptr || store->GetResBlob(kFormResourceTypeFO8Z, fID, false, stored, nullptr) != 0 ||
        document.ReadLayout(static_cast<const uint8_t*>(stored.GetDataPtr()), stored.GetSize()) != kIFFOkay)
        return;
    forms_CollectDependencies(document, fDatabase, true, fName,
                              [this](V8ZObject* inObject) { AddDependency(inObject); });
}

void V8ZForm::ToValueBag(VValueBag& ioBag)
{
    V8ZObject::ToValueBag(ioBag);
    (void)ioBag.SetLong(MoverBagKeys::table_id, fTable);
    (void)ioBag.SetLong(MoverBagKeys::menu_bar, fMenuBar);
}

void V8ZForm::FromValueBag(const VValueBag& inBag)
{
    V8ZObject::FromValueBag(inBag);
    fTable = 0;
    fMenuBar = 0;
    (void)inBag.GetLong(MoverBagKeys::table_id, fTable);
    (void)inBag.GetLong(MoverBagKeys::menu_bar, fMenuBar);
}

bool V8ZForm::LoadData(VMoverPayload& outPayload)
{
    IDBResourceStore* store = fDatabase != nullptr ? fDatabase->GetFirstResourceStore() : nullptr;
    VFormList_resource* list = forms_List(fDatabase, fTable);
    const int32_t position = list != nullptr ? forms_PositionOf(*list, fID) : 0;
    rform record;
    if (store == nullptr || position == 0 || !list->GetNthLegacyInfo(position, record))
        return false;
    if (fName.IsEmpty())
        fName = list->GetNthFormName(position);
    VBlobWithPtr document;
    if (store->GetResBlob(kFormResourceTypeFO8Z, fID, false, document, nullptr) != 0 ||
        document.GetSize() > size_t(INT32_MAX))
        return false;
    VPtrStream stream;
    if (stream.OpenWriting() != VE_OK)
        return false;
    (void)stream.PutLong(int32_t(kFormTag));
    (void)stream.PutLong(fTable);
    if (fTable > 0) {
        uint8_t pascal[32] = {};
        VString tableName;
        VDB8ZTableProxy::GetName(fDatabase->GetCritHandle(short(fTable)), tableName);
        std::string legacy;
        if (!tableName.ToBlock(legacy, VTC_MacOSAnsi))
            legacy = tableName.ToStdString();
        legacy.resize(std::min<size_t>(legacy.size(), 31));
        pascal[0] = uint8_t(legacy.size());
        std::memcpy(pascal + 1, legacy.data(), legacy.size());
        (void)stream.PutData(pascal, sizeof pascal);
    }
    (void)stream.PutData(&record, kFormRecordSize);
    (void)stream.PutLong(int32_t(document.GetSize()));
    (void)stream.PutData(document.GetDataPtr(), document.GetSize());
    // The form method travels in the form's payload.
    (void)stream.PutLong(int32_t(kMethodTag));
    (void)stream.PutLong(fMethodID);
    VMoverPayload method;
    if (fMethodID != 0) {
        V8ZMethod formMethod(fDatabase, fMethodID);
        (void)formMethod.LoadData(method);
    }
    if (method.IsEmpty() || method.GetDataSize() > size_t(INT32_MAX)) {
        (void)stream.PutLong(0);
    } else {
        (void)stream.PutLong(int32_t(method.GetDataSize()));
        (void)stream.PutLong(int32_t(method.GetDataSize()));
        (void)stream.PutData(method.GetDataPtr(), method.GetDataSize());
    }
    (void)ExportCommentToStream(VCommentManager::kFormComment, fID, stream);
    (void)stream.CloseWriting();
    outPayload.Clear();
    return stream.GetLastError() == VE_OK && outPayload.AddData(stream.GetDataPtr(), stream.GetDataSize());
}

bool V8ZForm::_ReadPayload(Parts& outParts) const
{
    VConstPtrStream stream(fPayload.GetDataPtr(), fPayload.GetDataSize());
    if (fPayload.IsEmpty() || stream.OpenReading() != VE_OK)
        return false;
    if (uint32_t(stream.GetLong()) != kFormTag)
        return false;
    outParts.fTable = stream.GetLong();
    if (stream.GetLastError() != VE_OK)
        return false;
    if (outParts.fTable > 0) {
        uint8_t pascal[32];
        if (stream.GetRemaining() < 32 || stream.GetData(pascal, sizeof pascal) != VE_OK || pascal[0] > 31)
            return false;
        outParts.fTableName.FromBlock(pascal + 1, pascal[0], VTC_MacOSAnsi);
    }
    if (stream.GetRemaining() < int64_t(kFormRecordSize) || stream.GetData(&outParts.fRecord, kFormRecordSize) != VE_OK)
        return false;
    const int32_t length = stream.GetLong();
    if (stream.GetLastError() != VE_OK || length <= 0 || int64_t(length) > stream.GetRemaining())
        return false;
    outParts.fDocumentAt = size_t(stream.GetPos());
    outParts.fDocumentSize = size_t(length);
    if (stream.SetPos(stream.GetPos() + length) != VE_OK)
        return false;
    // The method part: its tag, its number, then a count, the count again
    // and the method's payload (a count of 0 alone: no method).
    const uint32_t methodTag = uint32_t(stream.GetLong());
    (void)stream.GetLong();
    const int32_t count = stream.GetLong();
    if (stream.GetLastError() != VE_OK || count < 0)
        return false;
    if (count > 0) {
        const int32_t again = stream.GetLong();
        if (stream.GetLastError() != VE_OK || methodTag != kMethodTag || again != count ||
            int64_t(count) > stream.GetRemaining())
            return false;
        outParts.fMethodAt = size_t(stream.GetPos());
        outParts.fMethodSize = size_t(count);
        if (stream.SetPos(stream.GetPos() + count) != VE_OK)
            return false;
    }
    outParts.fCommentAt = size_t(stream.GetPos());
    return true;
}

bool V8ZForm::CheckPayload() const
{
    Parts parts;
    if (!_ReadPayload(parts))
        return false;
    std::vector<VBinaryFormObject> objects;
    bool complete = false;
    const uint8_t* document = static_cast<const uint8_t*>(fPayload.GetDataPtr()) + parts.fDocumentAt;
    if (!ReadBinaryFormObjects(document, parts.fDocumentSize, nullptr, nullptr, objects, complete) || !complete)
        return false;
    if (parts.fMethodSize == 0)
        return true;
    V8ZMethod method(nullptr, 0);
    const uint8_t* code = static_cast<const uint8_t*>(fPayload.GetDataPtr()) + parts.fMethodAt;
    return method.GetPayload().AddData(code, parts.fMethodSize) && method.CheckPayload();
}

bool V8ZForm::AlreadyExists(V8ZDatabase* inTarget)
{
    V8ZDatabase* target = inTarget != nullptr ? inTarget : fDatabase;
    if (target == nullptr)
        return false;
    // A pasted form names its table in its payload; a form of the
    // database itself has its number.
    Parts parts;
    const int32_t table = _ReadPayload(parts) ? forms_TargetTable(target, parts.fTable, parts.fTableName) : fTable;
    VFormList_resource* list = forms_List(target, table);
    return list != nullptr && forms_IDOfName(*list, fName) != 0;
}

bool V8ZForm::GetUniqueName(VString& outName, V8ZDatabase* inTarget)
{
    VFormList_resource* list = forms_List(inTarget != nullptr ? inTarget : fDatabase, fTable);
    if (list == nullptr)
        return false;
    outName = mover_UniqueName(fName, kMoverNameLimit_Form,
                               [list](const VString& inName) { return forms_IDOfName(*list, inName) != 0; });
    return !outName.IsEmpty();
}

bool V8ZForm::SaveData(V8ZDatabase* inTarget, bool, bool)
{
    V8ZDatabase* target = nullptr;
    if (bool ended = false; _SaveEndsEarly(inTarget, target, ended))
        return ended;
    const int32_t action = int32_t(fActionType);
    Parts parts;
    if (!_ReadPayload(parts))
        return false;
    int32_t table = forms_TargetTable(target, parts.fTable, parts.fTableName);
    // A table that travelled with the form (saved in the pass before) is
    // where it goes, whatever name the table took.
    for (V8ZObject* dependency : fDependencies != nullptr ? *fDependencies : V8ZObjectList()) {
        if (dependency->IsTable() && dependency->GetSourceID() == parts.fTable && dependency->GetID() > 0 &&
            dependency->IsSaved())
            table = dependency->GetID();
    }
    VFormList_resource* list = forms_List(target, table);
    if (_UsesExisting()) {
        fID = list != nullptr ? forms_IDOfName(*list, fName) : 0;
        return fSaved;
    }
    IDBResourceStore* store = target->GetFirstResourceStore();
    if (list == nullptr || store == nullptr || !CheckPayload())
        return false;
    fTable = table;
    if (action == mover_action::kReplace) {
        if (fName != fSourceName && !fSourceName.IsEmpty())
            fName = fSourceName;
        const int32_t existing = forms_IDOfName(*list, fName);
        if (existing != 0 &&
            (!list->Remove(existing, nullptr) || store->RemoveResource(kFormResourceTypeFO8Z, existing) != 0))
            return false;
    }
    VString name;
    if (!GetUniqueName(name, target))
        return false;
    // The object methods that travelled with the form get numbers of their
    // own, and the document names those.
    const uint8_t* document = static_cast<const uint8_t*>(fPayload.GetDataPtr()) + parts.fDocumentAt;
    size_t documentSize = parts.fDocumentSize;
    std::vector<uint8_t> rewritten;
    forms_Renames renames;
    fWrittenObjectMethods.clear();
    auto undoMethods = [this] {
        for (V8ZObject* method : fWrittenObjectMethods)
            (void)method->UndoSave();
        fWrittenObjectMethods.clear();
    };
    for (V8ZObject* dependency : fDependencies != nullptr ? *fDependencies : V8ZObjectList()) {
        // The objects the form refers to by name, written first (an undone
        // form takes them back with it).
        const bool named = dependency->IsPicture() || dependency->IsTip() || dependency->IsStyleSheet() ||
                           dependency->IsList() || dependency->IsMenuBar() || dependency->IsFilter();
        if (named && int32_t(dependency->GetActionType()) != mover_action::kNothing) {
            if (!dependency->IsSaved()) {
                dependency->SetDatabase(target);
                const bool wasWriting = mover_IsWritingAction(int32_t(dependency->GetActionType()));
                if (!dependency->SaveData(target, true, false) && wasWriting) {
                    undoMethods();
                    return false;
                }
                if (dependency->IsSaved())
                    fWrittenObjectMethods.push_back(dependency);
            }
            renames.Note(*dependency);
            continue;
        }
        if (dependency->IsField()) {
            // The field objects show the target's fields of those names.
            dependency->SetDatabase(target);
            (void)dependency->SaveData(target, true, false);
            if (dependency->GetID() > 0)
                renames.Note(*dependency);
            continue;
        }
        auto* method = dynamic_cast<V8ZMethod*>(dependency);
        if (method == nullptr || int32_t(method->GetActionType()) == mover_action::kNothing)
            continue;
        if (!method->IsSaved()) {
            if (table > 0 && parts.fTable > 0)
                method->SetTableNumberInTarget(parts.fTable, table);
            method->SetDatabase(target);
            if (!method->SaveData(target, true, false)) {
                undoMethods();
                return false;
            }
            fWrittenObjectMethods.push_back(method);
        }
        renames.Note(*method);
    }
    if (!renames.IsEmpty()) {
        VIFFLayoutContent content;
        const bool read = content.ReadLayout(document, documentSize) == kIFFOkay;
        if (read)
            forms_Rewrite(content, renames);
        if (!read || content.PackFormat(rewritten) != kIFFOkay || rewritten.empty()) {
            undoMethods();
            return false;
        }
        document = rewritten.data();
        documentSize = rewritten.size();
    }
    int16_t err = 0;
    const int32_t id = store->UniqueID32(kFormResourceTypeFO8Z, &err);
    if (err != 0 || id == 0 ||
        store->AddResData(document, int32_t(documentSize), kFormResourceTypeFO8Z, id, nullptr, nullptr, true) != 0) {
        undoMethods();
        return false;
    }
    // The form method, under a new number.
    int32_t methodID = 0;
    std::unique_ptr<V8ZMethod> method;
    if (parts.fMethodSize > 0) {
        method = std::make_unique<V8ZMethod>(target, 0);
        method->SetName(fName);
        if (table > 0 && parts.fTable > 0)
            method->SetTableNumberInTarget(parts.fTable, table);
        const uint8_t* code = static_cast<const uint8_t*>(fPayload.GetDataPtr()) + parts.fMethodAt;
        if (!method->GetPayload().AddData(code, parts.fMethodSize) || !method->SaveData(target, true, false)) {
            (void)store->RemoveResource(kFormResourceTypeFO8Z, id);
            undoMethods();
            return false;
        }
        methodID = method->GetID();
    }
    rform record = parts.fRecord;
    VFormList_resource::SetLegacyName(record, name);
    record.formID = id;
    record.methodID = methodID;
    // The menu bar that travelled with it (or the target's that stands in)
    // under its number in the target; none otherwise.
    const int32_t sourceBar = parts.fRecord.menubarID;
    record.menubarID = 0;
    for (V8ZObject* dependency : fDependencies != nullptr ? *fDependencies : V8ZObjectList())
        if (sourceBar != 0 && dependency->IsMenuBar() && dependency->GetID() > 0 &&
            dependency->GetSourceID() == (sourceBar < 0 ? -sourceBar : sourceBar))
            record.menubarID = sourceBar < 0 ? -dependency->GetID() : dependency->GetID();
    if (!list->AddFormWithLegacyInfo(id, record, nullptr)) {
        // The document goes again: a stored form no list names would be an orphan.
        (void)store->RemoveResource(kFormResourceTypeFO8Z, id);
        if (method)
            (void)method->UndoSave();
        undoMethods();
        return false;
    }
    fMethodID = methodID;
    fWrittenMethod = methodID;
    fID = id;
    fName = name;
    fDatabase = target;
    fWrittenInto = target;
    fWrittenTable = table;
    UpdateFormInList(table > 0 ? target->GetCritHandle(short(table)) : nullptr, id, 1, 0, 0);
    VConstPtrStream comment(static_cast<const uint8_t*>(fPayload.GetDataPtr()) + parts.fCommentAt,
                            fPayload.GetDataSize() - parts.fCommentAt);
    if (comment.OpenReading() == VE_OK)
        (void)ImportCommentFromStream(comment, VCommentManager::kFormComment, id);
    fPayload.Clear();
    fSaved = true;
    return true;
}

bool V8ZForm::UndoSave()
{
    if (!fSaved || fWrittenInto == nullptr)
        return false;
    VFormList_resource* list = forms_List(fWrittenInto, fWrittenTable);
    IDBResourceStore* store = fWrittenInto->GetFirstResourceStore();
    bool ok = list != nullptr && list->Remove(fID, nullptr);
    ok = store != nullptr && store->RemoveResource(kFormResourceTypeFO8Z, fID) == 0 && ok;
    V8ZRepository_resource* repository = kinds_Repository(fWrittenInto);
    if (fWrittenMethod != 0)
        ok = repository != nullptr && repository->DeleteMethod(fWrittenMethod) == 0 && ok;
    fWrittenMethod = 0;
    for (V8ZObject* method : fWrittenObjectMethods)
        ok = method->UndoSave() && ok;
    fWrittenObjectMethods.clear();
    fSaved = false;
    fWrittenInto = nullptr;
    return ok;
}
// ---------------------------------------------------------------------------
// Form objects copied and pasted in the form editors

void mover_CollectLayoutDependencies(const std::vector<::LayoutObject*>& inObjects, V8ZDatabase* inDatabase,
                                     V8ZObjectList& ioList)
{
    if (inDatabase == nullptr || inObjects.empty())
        return;
    // Their object methods travel inside the copied objects themselves.
    forms_CollectDependencies(forms_Chains(inObjects), inDatabase, false, VString(),
                              [&ioList](V8ZObject* inObject) { (void)ioList.AddOnce(inObject); });
}

void mover_RewriteLayoutReferences(::LayoutObject* inFirst, const std::vector<V8ZObject*>& inSaved)
{
    if (inFirst == nullptr)
        return;
    forms_Renames renames;
    for (const V8ZObject* object : inSaved)
        renames.Note(*object);
    if (!renames.IsEmpty())
        forms_Rewrite(forms_Chains(inFirst), renames);
}
}   // namespace ovak
