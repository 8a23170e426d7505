// The form document commands: the repository of open documents and the
// handlers that open, read, change, undo, save and close project forms
// without an editor window. Objects are named by their names; an empty name
// is the form itself. Every change goes through the document and its undo
// stack, as the editor's own actions do.
#include "formeditor/shared/cmd_layouteditor.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VCurrentForm.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/VJsonWidgetDefaults.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "formeditor/widgets/detail/VJsonGridSubObject.h"
#include "formeditor/widgets/listbox/detail/VJsonWidgetListBox.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "forms/model/VJSONForm.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VLog.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VParamReader.h"

namespace ovak {

namespace {

// The property numbers of the form itself, the highest of objects, the
// method properties and the geometry the object writes back into its JSON.
constexpr int32_t kFormPropFirst = 60, kFormPropLast = 168;
constexpr int32_t kObjectPropLast = 633;
constexpr int32_t kFormMethodProp = 105, kObjectMethodProp = 245;
constexpr int32_t kRewriteJSONFirst = 210, kRewriteJSONLast = 215;
// The undo id of a deletion of objects.
constexpr int32_t kDeleteObjectsUndoID = 1;
constexpr int32_t kNewObjectUndoID = 2;
constexpr int kFormEventCount = 61;
constexpr short kDuplicateOffset = 20;

// Refused in a preemptive process: the documents are shared without locks.
constexpr VError kErrFormDocumentsPreemptive = MakeError(FourCC("jfed"), 1);

// The repository: one per application, the documents it owns by reference.
// Never destroyed: documents still open when the program ends are not torn
// down after the databases and lists they point into.
std::map<int32_t, std::unique_ptr<VJSONLayoutDocument>>& Repository()
{
    static auto* sDocRepository = new std::map<int32_t, std::unique_ptr<VJSONLayoutDocument>>();
    return *sDocRepository;
}

// The document last found by its reference: a method changing one form
// names it at each command. Forgotten whenever the repository changes, so
// that it never outlives its document.
struct LastDocument {
    int32_t fReference = 0;
    VJSONLayoutDocument* fDocument = nullptr;
};

LastDocument& LastFound()
{
    static LastDocument sLast;
    return sLast;
}

void le_ForgetLastDocument() { LastFound() = LastDocument(); }

// False, with the error raised, in a preemptive process.
bool le_MayRun(runtime8zLink* ioLink)
{
    auto* context = VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(ioLink));
    if (context == nullptr || !context->IsPreemptive())
        return true;
    (void)vThrowError(kErrFormDocumentsPreemptive, VString("Form documents are not shared with preemptive processes"));
    return false;
}

VJSONLayoutDocument* _GetDoc(runtime8zLink* ioLink) { return layouteditor_GetDocument(GetLongParam(ioLink, 1)); }

VString _GetObjectName(runtime8zLink* ioLink)
{
    // A text value is shared rather than copied: the name is only looked up.
    VString name;
    if (PeekSharedUnicodeParam(ioLink, 2, name))
        return name;
    if (!GetStringParam(ioLink, 2, name))
        name.Clear();
    return name;
}

// The first object of that exact name, walking every page in order and
// entering containers, not groups.
VJsonLayoutObject* _GetObject(VJSONLayoutDocument* inDocument, const VString& inName)
{
    return inDocument != nullptr ? inDocument->FindFirstNamed(inName) : nullptr;
}

bool le_IsFormLevel(int32_t inProperty, VIndex inNameLength)
{
    return (inProperty >= kFormPropFirst && inProperty <= kFormPropLast) || inNameLength <= 0;
}

VJSONValue le_DeepCopy(const VJSONValue& inValue)
{
    VJSONValue copy;
    VJSONCloner cloner;
    if (cloner.CloneValue(inValue, copy) != VE_OK)
        return VJSONValue();
    return copy;
}

void le_ReturnEmptyObject(runtime8zLink* ioLink)
{
    VRefPtr<VJSONObject> empty = AdoptRef(new VJSONObject());
    returnJSONObject(ioLink, empty.Get());
}

void le_ReturnObjectValue(runtime8zLink* ioLink, const VJSONValue& inValue)
{
    if (inValue.IsObject() && inValue.GetObject() != nullptr)
        returnJSONObject(ioLink, inValue.GetObject());
    else
        le_ReturnEmptyObject(ioLink);
}

void le_DeselectEverything(VJSONLayoutDocument& ioDocument)
{
    for (int page = 0; page <= ioDocument.GetPageCount(); ++page) {
        VJsonLayoutObjectIterator it(ioDocument.GetFirstOfPage(page), false, true, true);
        for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
            object->DeselectObject();
    }
}

void le_SelectObject(VJsonLayoutObject* inObject)
{
    if (inObject != nullptr)
        inObject->SelectObject(nullptr, true);
}

// The selection by names: every object deselected, then the named ones
// selected; a missing or empty collection selects every object of the
// current page. False when nothing ends up selected.
bool le_SelectByNames(runtime8zLink* ioLink, VJSONLayoutDocument& ioDocument, int inNumber)
{
    le_DeselectEverything(ioDocument);
    VRefPtr<VJSONArray> names = AdoptRef(RetainJSONArrayParam(ioLink, inNumber, true));
    if (!names || names->IsEmpty()) {
        ioDocument.SelectAll(true);
        return ioDocument.CountSelectedObjects() > 0;
    }
    bool any = false;
    for (size_t i = 0; i < names->GetCount(); ++i) {
        const VJSONValue name = names->GetAt(i);
        const VString* text = name.GetStringPtr();
        if (text == nullptr || text->IsEmpty())
            continue;
        if (VJsonLayoutObject* object = _GetObject(&ioDocument, *text)) {
            le_SelectObject(object);
            any = true;
        }
    }
    return any;
}

// The names of the objects of a chain in order, into containers when asked.
void le_ListNames(::LayoutObject* inFirst, bool inIntoContainers, VJSONArray& ioNames)
{
    VJsonLayoutObjectIterator it(inFirst, false, true, inIntoContainers);
    for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
        if (dynamic_cast<VJsonLayoutObject*>(object) != nullptr)
            (void)ioNames.Push(VJSONValue(object->GetName()));
}

// ---- The value of a property command, by the kind of the value given

bool le_IsNumberKind(uint8_t inKind)
{
    return inKind == CV_Real || inKind == CV_Long || inKind == CV_Word || inKind == CV_Long8 || inKind == CV_Float;
}

bool le_IsTextKind(uint8_t inKind)
{
    return inKind == CV_Text || inKind == CV_Alpha || inKind == CV_StrUnicode || inKind == CV_StrVar;
}

// A list by value: a list of texts or JSON values shown in a row whose
// control is a choice list, so any value may be typed in.
bool le_IsListByValue(const VJSONLayoutDocument& inDocument, int32_t inProperty,
                      VJSONLayoutCommand::eChoiceListExMode inMode)
{
    if (inMode == VJSONLayoutCommand::eChoiceList_Positions)
        return false;
    const VJSONLayoutCommandMgr* manager = inDocument.GetCommandMgr();
    const VJSONLayoutCommand* row = manager != nullptr ? manager->FindJSONCommand(inProperty) : nullptr;
    const VJSONObject* control = row != nullptr ? row->GetJSONObject() : nullptr;
    return control != nullptr && control->HasProperty(VString("choiceList"));
}

// Fills the command from the value at parameter 4. False (the command
// untouched) for a value the property cannot take: a number or text its
// list of numbers lacks, a text a list offers no entry for.
bool le_FillCommand(runtime8zLink* ioLink, const VJSONLayoutDocument& inDocument, VJSONLayoutCommand& ioCommand)
{
    VChoiceListEx* list = ioCommand.GetChoiceListEx(nullptr);
    const VJSONLayoutCommand::eChoiceListExMode mode = ioCommand.GetChoiceListMode();
    // The kind and a number read with one look-up of the argument.
    VParamReader value(ioLink, 4);
    const uint8_t kind = value.Kind();
    if (le_IsNumberKind(kind)) {
        const auto number = int32_t(value.Real());
        VJSONValue json;
        if (list != nullptr && mode == VJSONLayoutCommand::eChoiceList_Positions &&
            !list->JSONPropFromBinaryProp(number, json))
            return false;
        ioCommand.SetLong(number, true);
        return true;
    }
    if (kind == CV_Bool) {
        ioCommand.SetBool(GetBoolParam(ioLink, 4), true);
        return true;
    }
    if (le_IsTextKind(kind)) {
        VString text;
        if (!GetStringParam(ioLink, 4, text))
            return false;
        if (list == nullptr) {
            ioCommand.SetString(text, true);
            return true;
        }
        const bool byValue = le_IsListByValue(inDocument, ioCommand.GetCommand(), mode);
        switch (mode) {
            case VJSONLayoutCommand::eChoiceList_Positions: {
                int binary = 0;
                if (!list->BinaryPropFromJSONProp(VJSONValue(text), binary))
                    return false;
                ioCommand.SetLong(binary, true);
                return true;
            }
            case VJSONLayoutCommand::eChoiceList_Values:
                if (!byValue && list->IndexFromJSONProp(VJSONValue(text)) < 1)
                    return false;
                ioCommand.SetString(text, true);
                return true;
            case VJSONLayoutCommand::eChoiceList_Suggest: {
                if (byValue) {
                    ioCommand.SetString(text, true);
                    return true;
                }
                // The list shows its labels: the command carries the label.
                VString display;
                if (!list->DisplayValueFromJSONProp(VJSONValue(text), display))
                    return false;
                ioCommand.SetString(display, true);
                return true;
            }
        }
        return false;
    }
    if (kind == CV_Object) {
        VRefPtr<VJSONObject> object = AdoptRef(RetainJSONObjectParam(ioLink, 4, true));
        ioCommand.SetValue(object ? le_DeepCopy(VJSONValue(object.Get())) : VJSONValue(), true);
        return true;
    }
    if (kind == CV_Collection) {
        VRefPtr<VJSONArray> array = AdoptRef(RetainJSONArrayParam(ioLink, 4, true));
        ioCommand.SetValue(array ? le_DeepCopy(VJSONValue(array.Get())) : VJSONValue(), true);
        return true;
    }
    return false;
}

// ---- Handlers

// 1612: opens the form of the optional table and name; its reference, 0
// when it cannot be opened.
void do_JFO_OpenLayoutDoc(runtime8zLink* ioLink)
{
    returnLong(ioLink, 0);
    if (!le_MayRun(ioLink))
        return;
    V8ZDatabase* database = db_GetHostDatabase();
    VCurrentForm form(database);
    (void)ParseFirstFormParam(ioLink, false, false, form, false);
    const int32_t reference = form.GetResourceID();
    if (database == nullptr || database->GetProject() == nullptr || reference < 1)
        return;
    if (Repository().count(reference) != 0) {
        returnLong(ioLink, reference);
        return;
    }
    // A file the system does not let us write opens read-only; its
    // permissions are never changed.
    auto document = std::make_unique<VJSONLayoutDocument>(form.GetCritRoot(), reference, database);
    if (document->GetDocumentPath().GetPath().IsEmpty() || !document->ReadLayout(0, false))
        return;
    // No editor asks: the document gives its silent answers (1675). Its
    // property commands are the project editor's, with the shared lists.
    document->InitCommandManager(gDatabase_dial8z, true);
    le_ForgetLastDocument();
    Repository()[reference] = std::move(document);
    returnLong(ioLink, reference);
}

// 1613: closes a document, saved first with the flag; -1 closes every
// document without saving, and logs the forms whose changes are lost.
void do_JFO_CloseLayoutDoc(runtime8zLink* ioLink)
{
    if (!le_MayRun(ioLink))
        return;
    const int32_t reference = GetLongParam(ioLink, 1);
    bool save = false;
    (void)GetBoolOptParam(ioLink, 2, save);
    if (reference == -1) {
        for (auto& [number, document] : Repository()) {
            if (!document->IsDirty() && !document->CanUndo())
                continue;
            if (ILogger* logger = GetApplicationLogger()) {
                VLogEntry entry(kLOG_WARNING, FourCC("jfed"), VString("Form closed without saving its changes"));
                entry.AddValue("form", document->GetName());
                logger->Log(entry);
            }
        }
        Repository().clear();
        le_ForgetLastDocument();
        return;
    }
    auto found = reference >= 1 ? Repository().find(reference) : Repository().end();
    if (found == Repository().end())
        return;
    if (save && !found->second->Save())
        (void)vThrowError(MakeError(kCOMPONENT_TOOLBOX, 9), found->second->GetName());
    Repository().erase(found);
    le_ForgetLastDocument();
}

void do_JFO_GetPageCount(runtime8zLink* ioLink)
{
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    returnLong(ioLink, document != nullptr ? document->GetPageCount() : -1);
}

void do_JFO_SetCurrentPage(runtime8zLink* ioLink)
{
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    if (document == nullptr) {
        returnLong(ioLink, -1);
        return;
    }
    const int32_t page = GetLongParam(ioLink, 2);
    if (page >= 0 && page <= document->GetPageCount())
        document->SetCurrentPage(page);
    returnLong(ioLink, document->GetCurrentPage());
}

void do_JFO_GetCurrentPage(runtime8zLink* ioLink)
{
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    returnLong(ioLink, document != nullptr ? document->GetCurrentPage() : -1);
}

// 1617: the names of the objects of every page in order (with the objects
// inside containers when asked).
void do_JFO_GetObjectList(runtime8zLink* ioLink)
{
    VRefPtr<VJSONArray> names = AdoptRef(new VJSONArray());
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    bool intoContainers = false;
    (void)GetBoolOptParam(ioLink, 2, intoContainers);
    if (document != nullptr)
        for (int page = 0; page <= document->GetPageCount(); ++page)
            le_ListNames(document->GetFirstOfPage(page), intoContainers, *names);
    returnJSONArray(ioLink, names.Get());
}

// 1618: a copy of the whole form as it would be saved (empty name), or of
// an object's JSON.
void do_JFO_GetObject(runtime8zLink* ioLink)
{
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    if (document == nullptr) {
        le_ReturnEmptyObject(ioLink);
        return;
    }
    const VString name = _GetObjectName(ioLink);
    if (name.IsEmpty()) {
        VJSONValue form;
        if (!document->SaveToJson(form)) {
            le_ReturnEmptyObject(ioLink);
            return;
        }
        le_ReturnObjectValue(ioLink, le_DeepCopy(form));
        return;
    }
    VJsonLayoutObject* object = _GetObject(document, name);
    if (object == nullptr) {
        le_ReturnEmptyObject(ioLink);
        return;
    }
    le_ReturnObjectValue(ioLink, le_DeepCopy(object->GetJson()));
}

// 1619: a copy of the defaults of the object's kind.
void do_JFO_GetObjectDefaultValue(runtime8zLink* ioLink)
{
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    VJsonLayoutObject* object = _GetObject(document, _GetObjectName(ioLink));
    const VJSONObject* defaults = object != nullptr ? object->GetAccessor().GetDefaults() : nullptr;
    if (defaults == nullptr) {
        le_ReturnEmptyObject(ioLink);
        return;
    }
    le_ReturnObjectValue(ioLink, le_DeepCopy(VJSONValue(const_cast<VJSONObject*>(defaults))));
}

// A test list box and a part of it made on a new empty JSON object: a
// column, a header or a footer; null for any other kind.
std::unique_ptr<VJsonLayoutObject> le_MakeListBoxPart(const VString& inKind, VJSONLayoutDocument& ioDocument,
                                                      std::unique_ptr<VJsonLayoutObject>& outListBox)
{
    const bool column = inKind.EqualToStringRaw(VString("listboxColumn"));
    const bool header = inKind.EqualToStringRaw(VString("listboxHeader"));
    const bool footer = inKind.EqualToStringRaw(VString("listboxFooter"));
    if (!column && !header && !footer)
        return nullptr;
    VJsonLayoutObject* made = nullptr;
    if (!VJsonLayoutObject::CreateForTestU(VString("test"), VString("listbox"), &ioDocument, made) || made == nullptr)
        return nullptr;
    outListBox.reset(made);
    auto* listBox = dynamic_cast<VJsonWidgetListBox*>(made);
    if (listBox == nullptr)
        return nullptr;
    VRefPtr<VJSONObject> json = AdoptRef(new VJSONObject());
    if (column)
        return std::make_unique<VJsonGridSubObjectColumn>(&ioDocument, json.Get(), listBox, 0);
    if (header)
        return std::make_unique<VJsonGridSubObjectHeader>(&ioDocument, json.Get(), listBox, 0);
    return std::make_unique<VJsonGridSubObjectFooter>(&ioDocument, json.Get(), listBox, 0);
}

// 1623: the JSON keys objects of a kind register, read from an object made
// on a throw-away document ("listboxColumn", "listboxHeader" and
// "listboxFooter": a part of a test list box); null for a kind no object
// is made of.
void do_JFO_GetRegisteredJSONProp(runtime8zLink* ioLink)
{
    VRefPtr<VJSONArray> result;
    VString kind;
    if (le_MayRun(ioLink) && GetStringParam(ioLink, 1, kind) && !kind.IsEmpty()) {
        VJSONLayoutDocument test(db_GetHostDatabase(), VFilePath());
        std::unique_ptr<VJsonLayoutObject> listBox;
        std::unique_ptr<VJsonLayoutObject> object = le_MakeListBoxPart(kind, test, listBox);
        VJsonLayoutObject* made = nullptr;
        if (!object && !listBox && VJsonLayoutObject::CreateForTestU(VString("test"), kind, &test, made))
            object.reset(made);
        if (object) {
            VJSONArray* keys = nullptr;
            object->DumpProps(keys);
            result = AdoptRef(keys);
        }
        // The part goes before the list box it belongs to.
        object.reset();
    }
    // Returned once: a second return into the same result is not read.
    returnJSONArray(ioLink, result.Get());
}

// Sets a property of an object or of the form through a property command,
// as the property list does, with undo; true when it is set.
bool le_SetProperty(runtime8zLink* ioLink)
{
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    if (document == nullptr || document->IsLocked())
        return false;
    // The name only looked up: a text value is read where it lies (no
    // method runs before the look-up), another value converted.
    const UniChar* units = nullptr;
    VIndex length = 0;
    // Made only for a name that is not a text already.
    std::optional<VString> converted;
    if (!PeekUnicodeParam(ioLink, 2, units, length)) {
        converted.emplace();
        if (!GetStringParam(ioLink, 2, *converted))
            converted->Clear();
        units = converted->GetCPointer();
        length = converted->GetLength();
    }
    const int32_t property = GetLongParam(ioLink, 3);
    if (property < 0 || property > kObjectPropLast)
        return false;
    const bool formLevel = le_IsFormLevel(property, length);
    VJsonLayoutObject* object = formLevel ? nullptr : document->FindFirstNamed(units, length);
    if (!formLevel && object == nullptr)
        return false;
    VJSONLayoutCommand command(property);
    if (object != nullptr)
        object->UpdateChoiceList(property, &command);
    else
        document->UpdateChoiceList(property, &command);
    bool refresh = false;
    bool redraw = false;
    if (object != nullptr) {
        if (object->CanHandleProperty(property) != 1 || !le_FillCommand(ioLink, *document, command))
            return false;
        if (property == VJsonLayoutObject::kProp_ObjectName) {
            // A rename is the document's: it keeps names unique, renames the
            // object's method file and the form's size anchor, and records
            // its own undo step. A name another object has is refused.
            VString newName = command.GetString();
            const VString oldName = object->GetName();
            const bool renamed = document->RenameObject(object, newName, true);
            if (renamed && !oldName.EqualToStringRaw(newName))
                document->SetDirty(true);
            return renamed;
        }
        // The undo step of a change of the selection, made for the one
        // object (whatever page it is on) without walking the others.
        (void)document->AddObjectUndo(*object, property, true);
        const bool set = object->SetProperty(property, &command, refresh, redraw);
        if (set && property >= kRewriteJSONFirst && property <= kRewriteJSONLast)
            object->UpdateJsonObject();
        if (set)
            document->SetDirty(true);
        return set && command.GetError() == 0;
    }
    le_DeselectEverything(*document);
    if (document->CanHandleProperty(property) != 1 || !le_FillCommand(ioLink, *document, command))
        return false;
    document->BuildUndoSetProp(property);
    const bool set = document->SetProperty(property, &command, refresh, redraw);
    if (set)
        document->SetDirty(true);
    return set && command.GetError() == 0;
}

// 1620: the property set, its flag returned once (at the end).
void do_JFO_ObjectSetProp(runtime8zLink* ioLink) { returnBool(ioLink, le_SetProperty(ioLink)); }

// ---- The command list (1621)

constexpr int32_t kThemeFirst = 470, kThemeLast = 483;
constexpr int32_t kBothFirst = 355, kBothLast = 415;
constexpr int32_t kObjectPropFirst = 170, kObjectValueLast = 632;

bool le_InRange(int32_t inID, int32_t inFirst, int32_t inLast) { return inID >= inFirst && inID <= inLast; }

// The statuses of the commands for the selected object (none: the form).
void _UpdateCommand(VJSONLayoutDocument& ioDocument, VJSONLayoutCommandMgr& ioManager, VJsonLayoutObject* inSelected)
{
    ioManager.ResetCommandStatus(inSelected != nullptr ? PropCanBeHandled : PropNeverHandled);
    for (int32_t id = kThemeFirst; id <= kThemeLast; ++id)
        ioManager.SetCommandStatus(id, PropCanBeHandled);
    if (inSelected == nullptr) {
        for (int32_t id = kFormPropFirst; id <= kFormPropLast; ++id)
            ioManager.SetCommandStatus(id, ioDocument.CanHandleProperty(id));
        for (int32_t id = kBothFirst; id <= kBothLast; ++id)
            ioManager.SetCommandStatus(id, ioDocument.CanHandleProperty(id));
        return;
    }
    for (int32_t id = kFormPropFirst; id <= kFormPropLast; ++id)
        ioManager.SetCommandStatus(id, PropNeverHandled);
    for (int32_t id = kObjectPropFirst; id <= ioManager.GetHighestCommand(); ++id) {
        const int32_t status = ioManager.GetCommandStatus(id);
        if (le_InRange(id, kThemeFirst, kThemeLast)) {
            if (status != PropNeverHandled)
                ioManager.SetCommandStatus(id, inSelected->IsThemeEditable(id) ? PropCanBeHandled : PropNeverHandled);
        } else if (status == PropCanBeHandled) {
            ioManager.SetCommandStatus(id, inSelected->CanHandleProperty(id));
        }
    }
}

// The values of the commands the object handles, with their lists and
// sub-commands; the form's own values when nothing is selected.
void _UpdateCommandValues(VJSONLayoutDocument& ioDocument, VJSONLayoutCommandMgr& ioManager,
                          VJsonLayoutObject* inSelected)
{
    if (inSelected == nullptr) {
        for (int32_t id = kFormPropFirst; id <= kBothLast; ++id) {
            VJSONLayoutCommand* command = ioManager.FindJSONCommand(id);
            if (command == nullptr || ioManager.GetCommandStatus(id) != PropCanBeHandled)
                continue;
            ioDocument.UpdateChoiceList(id, command);
            ioDocument.GetProperty(id, command);
        }
        return;
    }
    const int32_t last = std::min(kObjectValueLast, ioManager.GetHighestCommand());
    for (int32_t id = kObjectPropFirst; id <= last; ++id) {
        VJSONLayoutCommand* command = ioManager.FindJSONCommand(id);
        if (command == nullptr || inSelected->CanHandleProperty(id) != 1)
            continue;
        inSelected->UpdateChoiceList(id, command);
        inSelected->GetProperty(id, command);
        const int32_t subID = command->GetSubCommandID();
        VJSONLayoutCommand* sub = subID > 0 ? ioManager.FindJSONCommand(subID) : nullptr;
        if (sub == nullptr)
            continue;
        inSelected->GetProperty(subID, sub);
        uint32_t kind = 0;
        int32_t controlID = 0;
        command->GetControlInfo(kind, controlID);
        if (kind == FourCC("XEST"))
            if (VJSONObject* control = command->GetJSONObject())
                (void)control->SetPropertyAsNumber(VString("unitReference"), double(sub->GetLong()));
    }
}

// A copied value as the dump shows it: an array as "array : " and its text.
VJSONValue le_DumpValue(const VJSONValue& inValue, bool inBooleanAsText)
{
    if (inBooleanAsText && inValue.IsBool())
        return VJSONValue(VString(inValue.IsTrue() ? "true" : "false"));
    if (inValue.IsArray()) {
        VString text("array : ");
        VString json;
        VJSONWriter writer;
        if (writer.StringifyValue(inValue, json) == VE_OK)
            text.AppendString(json);
        return VJSONValue(text);
    }
    return inValue;
}

// One object per command of the manager, in its order, for the form-level
// or object-level numbers (and those shared by both); only the handled
// ones with inHandledOnly.
VJSONArray* _DumpCommandManager(VJSONLayoutCommandMgr& ioManager, bool inWithSelection, bool inHandledOnly)
{
    auto* dump = new VJSONArray();
    for (int32_t i = 0; i < ioManager.GetCommandCount(); ++i) {
        auto* command = static_cast<VJSONLayoutCommand*>(ioManager.GetNthCommand(i));
        const int32_t id = command != nullptr ? command->GetCommand() : -1;
        if (id < kFormPropFirst)
            continue;
        const bool listed = le_InRange(id, kBothFirst, kBothLast) ||
                            (inWithSelection ? le_InRange(id, kObjectPropFirst, kObjectPropLast)
                                             : le_InRange(id, kFormPropFirst, kFormPropLast));
        const int32_t status = command->GetHandlerStatus();
        if (!listed || (inHandledOnly && status != PropCanBeHandled))
            continue;
        VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject());
        (void)entry->SetPropertyAsNumber(VString("commandID"), double(id));
        (void)entry->SetPropertyAsString(VString("commandName"), command->GetName());
        const char* statusName = status == PropCanBeHandled     ? "PropCanBeHandled"
                                 : status == PropCouldBeHandled ? "PropCouldBeHandled"
                                 : status == PropNeverHandled   ? "PropNeverHandled"
                                                                : nullptr;
        if (statusName != nullptr)
            (void)entry->SetPropertyAsString(VString("commandStatus"), VString(statusName));
        (void)entry->SetProperty(VString("enabled"), VJSONValue::Bool(command->IsEnabled()));
        (void)entry->SetProperty(VString("defaultValue"), VJSONValue::Bool(command->IsDefault()));
        (void)entry->SetPropertyAsNumber(VString("error"), double(command->GetError()));
        (void)entry->SetProperty(VString("commandValue"), command->GetJSONValue());
        VJSONValue json;
        bool hasJSON = false;
        if (const VChoiceListEx* list = command->GetChoiceListEx(nullptr)) {
            switch (command->GetChoiceListMode()) {
                case VJSONLayoutCommand::eChoiceList_Suggest:
                    hasJSON = list->JSONPropFromDisplayValue(command->GetString(), json, true);
                    break;
                case VJSONLayoutCommand::eChoiceList_Values:
                    json = le_DumpValue(command->GetJSONValue(), false);
                    hasJSON = true;
                    break;
                case VJSONLayoutCommand::eChoiceList_Positions:
                    hasJSON = list->JSONPropFromBinaryProp(command->GetLong(), json);
                    break;
            }
        } else {
            json = le_DumpValue(command->GetJSONValue(), true);
            hasJSON = true;
        }
        if (hasJSON && !json.IsUndefined())
            (void)entry->SetProperty(VString("jsonValue"), json);
        if (!dump->Push(VJSONValue(entry.Get())))
            break;
    }
    return dump;
}

// 1621: the property commands of the form (empty name) or of the object,
// with their statuses and values; null without document, commands or
// object.
void do_JFO_GetCommandList(runtime8zLink* ioLink)
{
    VRefPtr<VJSONArray> result;
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    VJSONLayoutCommandMgr* manager = document != nullptr ? document->GetCommandMgr() : nullptr;
    if (manager != nullptr && manager->GetCommandCount() > 0) {
        le_DeselectEverything(*document);
        const VString name = _GetObjectName(ioLink);
        VJsonLayoutObject* object = name.IsEmpty() ? nullptr : _GetObject(document, name);
        if (name.IsEmpty() || object != nullptr) {
            if (object != nullptr) {
                ::LayoutObject* parent = object->GetParent();
                if (object->IsSubObject() && parent != nullptr)
                    parent->DoSelectSubObject(object);
                else
                    le_SelectObject(object);
            }
            _UpdateCommand(*document, *manager, object);
            _UpdateCommandValues(*document, *manager, object);
            result = AdoptRef(_DumpCommandManager(*manager, object != nullptr, true));
            le_DeselectEverything(*document);
        }
    }
    returnJSONArray(ioLink, result.Get());
}

// 1622: 1 when the object (or the form, for a form-level request) handles
// the property and it is enabled, 0 otherwise, -1 without document or
// object.
void do_JFO_ObjectCanHandleProp(runtime8zLink* ioLink)
{
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    if (document == nullptr) {
        returnLong(ioLink, -1);
        return;
    }
    const VString name = _GetObjectName(ioLink);
    const int32_t property = GetLongParam(ioLink, 3);
    if (le_IsFormLevel(property, name.GetLength())) {
        returnLong(ioLink, document->CanHandleProperty(property) == 1 ? 1 : 0);
        return;
    }
    VJsonLayoutObject* object = _GetObject(document, name);
    if (object == nullptr) {
        returnLong(ioLink, -1);
        return;
    }
    returnLong(ioLink, object->CanHandleProperty(property) == 1 ? 1 : 0);
}

// 1624: {key: value} when the form or the object has the key, else null.
void do_JFO_ObjectGetJSONProp(runtime8zLink* ioLink)
{
    VRefPtr<VJSONObject> result;
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    const VString name = _GetObjectName(ioLink);
    VString key;
    bool withDefault = false;
    (void)GetBoolOptParam(ioLink, 4, withDefault);
    if (document != nullptr && GetStringParam(ioLink, 3, key)) {
        VJSONValue value;
        bool found = false;
        if (name.IsEmpty()) {
            found = document->GetProps().GetJSONProperty(key, value, withDefault);
        } else if (VJsonLayoutObject* object = _GetObject(document, name)) {
            object->UpdateJsonObject();
            found = object->GetJSONProperty(key, value, withDefault);
        }
        // A slot whose key the JSON does not hold (and no default asked
        // for) gives nothing.
        if (found && !value.IsUndefined()) {
            result = AdoptRef(new VJSONObject());
            if (!result->SetProperty(key, value))
                result = nullptr;
        }
    }
    returnJSONObject(ioLink, result.Get());
}

void do_JFO_Init(runtime8zLink* ioLink)
{
    (void)ioLink;
    VFormEditorMgr_JSON::Init(true);
}

// The manager lives as long as the application: nothing to give back.
void do_JFO_Deinit(runtime8zLink* ioLink) { (void)ioLink; }

// 1627: properties back to their defaults (every one without a key), no
// undo.
void do_JFO_ObjectResetProp(runtime8zLink* ioLink)
{
    returnBool(ioLink, false);
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    if (document == nullptr || document->IsLocked())
        return;
    const VString name = _GetObjectName(ioLink);
    VString key;
    (void)GetStringOptParam(ioLink, 3, key);
    if (name.IsEmpty()) {
        if (key.IsEmpty()) {
            document->GetProps().ResetAllProps();
            document->SetDirty(true);
            returnBool(ioLink, true);
            return;
        }
        const bool reset = document->GetProps().ResetProperty(key);
        if (reset)
            document->SetDirty(true);
        returnBool(ioLink, reset);
        return;
    }
    VJsonLayoutObject* object = _GetObject(document, name);
    if (object == nullptr)
        return;
    document->SetDirty(true);
    if (key.IsEmpty()) {
        object->ResetAllProps();
        returnBool(ioLink, true);
        return;
    }
    returnBool(ioLink, object->ResetProperty(key));
}

// 1628: a new object of the JSON kind on the current page, with undo; the
// name it finally has (made unique), empty when nothing was made.
void do_JFO_ObjectNew(runtime8zLink* ioLink)
{
    returnString(ioLink, VString());
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    if (document == nullptr || document->IsLocked() || document->GetPageList() == nullptr)
        return;
    VString type, name;
    if (!GetStringParam(ioLink, 2, type) || !GetStringParam(ioLink, 3, name) || name.IsEmpty())
        return;
    if (VJSONLayoutDocument::ObjectKindFromJSONKind(type) < 0)
        return;
    // Coordinates are 16-bit: kept inside that range, sizes never
    // negative, so that the rectangle never turns inside out.
    auto coordinate = [](int64_t inValue) { return int16_t(std::clamp<int64_t>(inValue, INT16_MIN, INT16_MAX)); };
    const int16_t left = coordinate(GetLongParam(ioLink, 4));
    const int16_t top = coordinate(GetLongParam(ioLink, 5));
    const int64_t width = std::max<int64_t>(0, GetLongParam(ioLink, 6));
    const int64_t height = std::max<int64_t>(0, GetLongParam(ioLink, 7));
    VRefPtr<VJSONObject> json = AdoptRef(VJsonWidgetTemplateMgr::NewWidgetJSON(type));
    if (!json)
        return;
    VString unique = name;
    (void)document->MakeUniqueObjectName(unique, true, nullptr);
    VJsonLayoutObject* object = nullptr;
    if (!VJsonLayoutObject::CreateFromJSON(unique, VJSONValue(json.Get()), document, object) || object == nullptr)
        return;
    Rect bounds;
    bounds.left = left;
    bounds.top = top;
    bounds.right = coordinate(left + width);
    bounds.bottom = coordinate(top + height);
    object->SetBounds(bounds);
    object->Bounds2Props();
    document->AddObject(object);
    // An implicit entry order (the z-order) takes the object as it is; a
    // listed one gets it at its end, as the editor adds objects.
    if (VJSONLayoutEntryOrder* order = document->GetEntryOrder(-1); order != nullptr && order->IsExplicit())
        document->AppendToEntryOrder(object);
    document->StartUndoCommand(kNewObjectUndoID);
    document->AddUndoCommand(new VJSONUndo_CreateWidgetCmd(document, object));
    document->TouchGeometryStamp();
    document->SetDirty(true);
    returnString(ioLink, object->GetName());
}

// 1629: {"events": [...]}: the JSON name of each form event number.
void do_JFO_GetFormEventsKeys(runtime8zLink* ioLink)
{
    VRefPtr<VJSONArray> events = AdoptRef(new VJSONArray());
    for (int code = 0; code < kFormEventCount; ++code) {
        VString name;
        if (!VJSONForm::GetFormEventName(code, name))
            name.Clear();
        (void)events->Push(VJSONValue(name));
    }
    VRefPtr<VJSONObject> result = AdoptRef(new VJSONObject());
    (void)result->SetProperty(VString("events"), VJSONValue(events.Get()));
    returnJSONObject(ioLink, result.Get());
}

void do_JFO_Undo(runtime8zLink* ioLink)
{
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    const bool done = document != nullptr && document->CanUndo() && document->Undo();
    if (done)
        document->SetDirty(true);
    returnBool(ioLink, done);
}

void do_JFO_Redo(runtime8zLink* ioLink)
{
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    const bool done = document != nullptr && document->CanRedo() && document->Redo();
    if (done)
        document->SetDirty(true);
    returnBool(ioLink, done);
}

void do_JFO_ClearUndoRedo(runtime8zLink* ioLink)
{
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    if (document == nullptr)
        return;
    document->GetUndoLayout().KillDeferred(true);
    document->GetUndoLayout().Reset();
}

// 1663: copies of the named objects (every object of the current page
// without names), moved by 20 points, as one undo step.
void do_JFO_DuplicateObject(runtime8zLink* ioLink)
{
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    if (document == nullptr || document->IsLocked())
        return;
    if (le_SelectByNames(ioLink, *document, 2))
        (void)document->DuplicateObjects(kDuplicateOffset);
    le_DeselectEverything(*document);
}

// 1667: deletes the named objects (every object of the current page
// without names) as one undo step.
void do_JFO_ObjectDelete(runtime8zLink* ioLink)
{
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    if (document == nullptr || document->IsLocked())
        return;
    if (le_SelectByNames(ioLink, *document, 2))
        (void)document->DelObjects(kDeleteObjectsUndoID);
    le_DeselectEverything(*document);
}

// Creates the standard method file of one object, as one undo step that
// also takes the object's method reference back.
void le_CreateObjectMethod(VJSONLayoutDocument& ioDocument, VJsonLayoutObject& ioObject)
{
    VLayoutMethodInfo info;
    const int kind = ioObject.GetObjectMethodInfo(&info);
    const bool exists = (info.fBits & VLayoutMethodInfo::kFileExists) != 0;
    const bool standardFolder = (info.fBits & VLayoutMethodInfo::kInObjectMethods) != 0;
    if (!(kind == 0 || (kind == 1 && !exists) || (kind == 2 && standardFolder && !exists)))
        return;
    VString path;
    if (!VJsonLayoutObject::MakeStdObjectMethodPath(ioObject.GetName(), path))
        return;
    auto file = std::make_unique<VJSONUndo_File>(&ioDocument, path);
    if (file->IsRefused())
        return;
    if (VError err = ioDocument.CreateMethodFile(path, VString(), false); err != VE_OK) {
        (void)vThrowError(err, path);
        return;
    }
    ioDocument.StartUndoCommand(kObjectMethodProp);
    ioDocument.AddUndoCommand(ioObject.CreateUndoCommand(kObjectMethodProp));
    ioDocument.AddUndoCommand(file.release());
    VJSONLayoutCommand command(kObjectMethodProp);
    command.SetString(path, true);
    bool refresh = false;
    bool redraw = false;
    (void)ioObject.SetProperty(kObjectMethodProp, &command, refresh, redraw);
    ioDocument.SetDirty(true);
}

// The form's "method.8zm", when the form has no method yet.
void le_CreateFormMethod(VJSONLayoutDocument& ioDocument)
{
    VLayoutMethodInfo info;
    if (ioDocument.GetObjectMethodInfo(&info, nullptr) != 0)
        return;
    const VString path("method.8zm");
    VFilePath existing;
    if (ioDocument.ResolveFormPath(path, existing) && existing.IsValid()) {
        VRefPtr<VFile> file(new VFile(existing), false);
        if (file->Exists())
            return;
    }
    auto record = std::make_unique<VJSONUndo_File>(&ioDocument, path);
    if (record->IsRefused() || ioDocument.CreateFormMethodFile(path, VString(), false) != VE_OK)
        return;
    ioDocument.StartUndoCommand(kFormMethodProp);
    ioDocument.AddUndoCommand(ioDocument.CreateUndoCommand(kFormMethodProp));
    ioDocument.AddUndoCommand(record.release());
    VJSONLayoutCommand command(kFormMethodProp);
    command.SetString(path, true);
    bool refresh = false;
    bool redraw = false;
    (void)ioDocument.SetProperty(kFormMethodProp, &command, refresh, redraw);
    ioDocument.SetDirty(true);
}

// 1668: method files for the named objects, or the form's method without
// names.
void do_JFO_ObjectCreateMethod(runtime8zLink* ioLink)
{
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    if (document == nullptr || document->IsLocked())
        return;
    le_DeselectEverything(*document);
    VRefPtr<VJSONArray> names = AdoptRef(RetainJSONArrayParam(ioLink, 2, true));
    if (!names || names->IsEmpty()) {
        le_CreateFormMethod(*document);
        return;
    }
    for (size_t i = 0; i < names->GetCount(); ++i) {
        const VJSONValue name = names->GetAt(i);
        const VString* text = name.GetStringPtr();
        VJsonLayoutObject* object = text != nullptr ? _GetObject(document, *text) : nullptr;
        if (object != nullptr && object->IsScriptable())
            le_CreateObjectMethod(*document, *object);
    }
}

// 1669: the methods of the named objects (all without names) are removed:
// the reference goes, and a standard method file with it, as one undo step
// per object that brings both back.
void do_JFO_ObjectDeleteMethod(runtime8zLink* ioLink)
{
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    if (document == nullptr || document->IsLocked())
        return;
    if (!le_SelectByNames(ioLink, *document, 2)) {
        le_DeselectEverything(*document);
        return;
    }
    std::vector<VJsonLayoutObject*> selected;
    for (int page = 0; page <= document->GetPageCount(); ++page) {
        VJsonLayoutObjectIterator it(document->GetFirstOfPage(page), true, true, true);
        for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
            if (auto* json = dynamic_cast<VJsonLayoutObject*>(object))
                selected.push_back(json);
    }
    le_DeselectEverything(*document);
    for (VJsonLayoutObject* object : selected) {
        VLayoutMethodInfo info;
        const int kind = object->GetObjectMethodInfo(&info);
        if (kind <= 0)
            continue;
        document->StartUndoCommand(kObjectMethodProp);
        document->AddUndoCommand(object->CreateUndoCommand(kObjectMethodProp));
        if (kind == 1 && (info.fBits & VLayoutMethodInfo::kFileExists) != 0) {
            auto file = std::make_unique<VJSONUndo_File>(document, info.fText);
            if (!file->IsRefused() && object->DeleteObjectMethod(true) == VE_OK)
                document->AddUndoCommand(file.release());
        }
        object->PropReset_ObjectMethod();
        document->SetDirty(true);
    }
}

// 1675: the answer the document gives itself instead of asking the user.
void do_JFO_SetSilentUserAction(runtime8zLink* ioLink)
{
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    if (document == nullptr)
        return;
    document->RequestUserActionDialog_SetSilentAnswer(int(GetLongParam(ioLink, 2)), int(GetLongParam(ioLink, 3)));
}

// 1664: the named objects (every object of the current page without names)
// go to the system pasteboard with their methods, files and groups.
void do_JFO_Copy(runtime8zLink* ioLink)
{
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    if (document == nullptr)
        return;
    if (le_SelectByNames(ioLink, *document, 2))
        (void)document->CopyLayoutObjectToScrap(nullptr, true);
    le_DeselectEverything(*document);
}

// 1665: pastes the system pasteboard's form objects into the current page
// (they stay selected); false when it holds none, or without document.
void do_JFO_Paste(runtime8zLink* ioLink)
{
    returnBool(ioLink, false);
    VJSONLayoutDocument* document = le_MayRun(ioLink) ? _GetDoc(ioLink) : nullptr;
    if (document == nullptr || document->IsLocked())
        return;
    returnBool(ioLink, document->DoPaste(nullptr, nullptr));
}

}   // namespace

VJSONLayoutDocument* layouteditor_GetDocument(int32_t inReference)
{
    if (inReference < 1)
        return nullptr;
    LastDocument& last = LastFound();
    if (last.fReference == inReference)
        return last.fDocument;
    auto found = Repository().find(inReference);
    if (found == Repository().end())
        return nullptr;
    last = LastDocument{inReference, found->second.get()};
    return last.fDocument;
}

std::vector<int32_t> layouteditor_GetOpenReferences()
{
    std::vector<int32_t> references;
    for (const auto& entry : Repository())
        references.push_back(entry.first);
    return references;
}

void InstallLayoutEditorCommands()
{
    static const VCommandHandlerEntry kPrivate[] = {
        {kPrivateCmd_FormOpen, &do_JFO_OpenLayoutDoc},
        {kPrivateCmd_FormClose, &do_JFO_CloseLayoutDoc},
        {kPrivateCmd_FormGetPageCount, &do_JFO_GetPageCount},
        {kPrivateCmd_FormSetCurrentPage, &do_JFO_SetCurrentPage},
        {kPrivateCmd_FormGetCurrentPage, &do_JFO_GetCurrentPage},
        {kPrivateCmd_FormGetObjectsList, &do_JFO_GetObjectList},
        {kPrivateCmd_FormGetObject, &do_JFO_GetObject},
        {kPrivateCmd_FormGetObjectDefaultVal, &do_JFO_GetObjectDefaultValue},
        {kPrivateCmd_FormSetObjectProperty, &do_JFO_ObjectSetProp},
        {kPrivateCmd_FormGetCommandList, &do_JFO_GetCommandList},
        {kPrivateCmd_FormGetRegisteredJsonProps, &do_JFO_GetRegisteredJSONProp},
        {kPrivateCmd_FormDuplicateObjects, &do_JFO_DuplicateObject},
        {kPrivateCmd_FormCopyObjects, &do_JFO_Copy},
        {kPrivateCmd_FormPaste, &do_JFO_Paste},
        {kPrivateCmd_FormObjectCanHandleProp, &do_JFO_ObjectCanHandleProp},
        {kPrivateCmd_FormGetObjectJsonProp, &do_JFO_ObjectGetJSONProp},
        {kPrivateCmd_FormInit, &do_JFO_Init},
        {kPrivateCmd_FormDeInit, &do_JFO_Deinit},
        {kPrivateCmd_FormResetObjectProp, &do_JFO_ObjectResetProp},
        {kPrivateCmd_FormNewObject, &do_JFO_ObjectNew},
        {kPrivateCmd_FormGetEventsKeys, &do_JFO_GetFormEventsKeys},
        {kPrivateCmd_FormUndo, &do_JFO_Undo},
        {kPrivateCmd_FormRedo, &do_JFO_Redo},
        {kPrivateCmd_FormClearUndoRedo, &do_JFO_ClearUndoRedo},
        {kPrivateCmd_FormDeleteObjects, &do_JFO_ObjectDelete},
        {kPrivateCmd_FormCreateObjectMethod, &do_JFO_ObjectCreateMethod},
        {kPrivateCmd_FormDeleteObjectsMethod, &do_JFO_ObjectDeleteMethod},
        {kPrivateCmd_FormSetDialogAnswer, &do_JFO_SetSilentUserAction},
    };
    AddPrivateCommandHandlers(kPrivate);
    // The description check runs headless beside the form commands.
    InstallPropertyListCommands();
}

}   // namespace ovak
