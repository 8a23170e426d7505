#include "formeditor/layout/LayoutPropertyList.h"

#include <algorithm>
#include <set>

#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/layoutPropertyList_Utils.h"
#include "formeditor/shared/vlayout_command_ovak.h"
#include "platform/graphics/VFont.h"
#include "platform/gui/VSound.h"

namespace ovak {

namespace {

// The object's kind, shown and chosen by its name.
constexpr ::LayoutObject::ObjectProperty kKindProperty = 200;
// The font of a text, offered from the fonts there are.
constexpr ::LayoutObject::ObjectProperty kFontProperty = 231;

// The names of the kinds every one of the objects can be changed to, in
// the order of the kinds: none for a group, nor the kinds that make
// nothing; a list box or styled-document area only from variables, a field
// only from fields.
std::vector<VString> KindChoices(const VPropListState& inState, const std::vector<::LayoutObject*>& inObjects)
{
    const bool groups = std::any_of(inObjects.begin(), inObjects.end(), [](const ::LayoutObject* o) {
        return dynamic_cast<const GroupObject*>(o) != nullptr;
    });
    const bool variables = std::all_of(inObjects.begin(), inObjects.end(), [](const ::LayoutObject* o) {
        return dynamic_cast<const VarObject*>(o) != nullptr;
    });
    const bool fields = std::all_of(inObjects.begin(), inObjects.end(), [](const ::LayoutObject* o) {
        return dynamic_cast<const FieldObject*>(o) != nullptr;
    });
    std::vector<VString> names;
    if (groups)
        return names;
    for (VIndex p = 1; p <= inState.fKindNames.GetCount(); ++p) {
        const int32_t kind = p <= 45 ? p : p + 54;
        if (kind == 10 || kind == 40 || kind == 44 || kind == 45 || ((kind == 37 || kind == 42) && !variables) ||
            (kind == 12 && !fields))
            continue;
        const VString name = inState.fKindNames.GetNth(p);
        if (!name.IsEmpty())
            names.push_back(name);
    }
    return names;
}

}   // namespace

LayoutPropertyList::LayoutPropertyList(const VJSONValue* inDescription)
{
    const VJSONValue* description = inDescription;
    if (description == nullptr) {
        if (!LoadPropList())
            return;
        description = &PropList_GetState().fDescription;
    }
    if (!description->IsObject())
        return;
    auto manager = std::make_unique<VLayoutCommandMgrImpl>();
    std::vector<VLayoutPropertyTheme*> themes;
    const bool read = manager->InitFromJSON(description, &themes, nullptr);
    // The rows in the order the themes give them, each property once,
    // under the first theme that lists it.
    std::set<::LayoutObject::ObjectProperty> seen;
    for (VLayoutPropertyTheme* theme : themes) {
        for (int32_t i = 0; read && i < theme->GetCommandCount(); ++i) {
            VLayoutCommand* command = theme->GetNthCommand(i);
            if (command == nullptr || command->GetCommand() <= 0 || !seen.insert(command->GetCommand()).second)
                continue;
            VString name;
            command->GetName(name);
            fOrder.push_back({command->GetCommand(), name, theme->GetPlainName()});
        }
        delete theme;
    }
    if (!read) {
        fOrder.clear();
        return;
    }
    fState = std::make_unique<VPropListState>();
    fState->Build(description, {});
    fManager = std::move(manager);
}

LayoutPropertyList::~LayoutPropertyList() = default;

void LayoutPropertyList::Update(const VIFFLayoutContent& inDocument, const ILayoutFormProperties* inForm)
{
    fRows.clear();
    if (!IsLoaded())
        return;
    const std::vector<::LayoutObject*> selected = inDocument.GetSelection();
    if (selected.empty()) {
        // The form is what the list shows when no object is selected.
        for (const OrderedRow& ordered : fOrder) {
            if (inForm == nullptr || !ILayoutFormProperties::IsFormProperty(ordered.id))
                continue;
            const int state = inForm->CanHandleFormProperty(ordered.id);
            Row row;
            row.id = ordered.id;
            row.name = ordered.name;
            row.theme = ordered.theme;
            row.state = state;
            if (state == 0 || !inForm->GetFormProperty(ordered.id, &row.value))
                continue;
            row.choices = inForm->GetFormChoices(ordered.id);
            fRows.push_back(std::move(row));
        }
        return;
    }
    // The name heads the list: every object has one, and no theme lists it.
    Row nameRow;
    nameRow.id = 201;
    nameRow.name = VString("Object Name");
    if (inDocument.GetProperty(201, &nameRow.value, &nameRow.mixed))
        fRows.push_back(std::move(nameRow));
    for (const OrderedRow& ordered : fOrder) {
        const ::LayoutObject::ObjectProperty id = ordered.id;
        // A row shows when every selected object's kind lists it and the
        // object has it as it stands.
        const bool listed = std::all_of(selected.begin(), selected.end(), [&](const ::LayoutObject* inObject) {
            return fState->IsValidProperty(inObject->GetObjectKind(), inObject->IsSubObject(), id);
        });
        if (!listed)
            continue;
        const int state = inDocument.CanHandleProperty(id);
        if (state == 0)
            continue;
        Row row;
        row.id = id;
        row.name = ordered.name;
        row.theme = ordered.theme;
        row.state = state;
        if (!inDocument.GetProperty(id, &row.value, &row.mixed))
            continue;
        // The kind shows by its name, with the kinds every selected object
        // can become.
        if (id == kKindProperty) {
            row.value.SetString(fState->GetKindName(row.value.GetLong()), false);
            row.choices = KindChoices(*fState, selected);
        }
        // A font is one of the families the application draws with.
        if (id == kFontProperty)
            VFontMgr::GetFontNameList(row.choices);
        fRows.push_back(std::move(row));
    }
}

const LayoutPropertyList::Row* LayoutPropertyList::FindRow(::LayoutObject::ObjectProperty inID) const
{
    auto it = std::find_if(fRows.begin(), fRows.end(), [inID](const Row& inRow) { return inRow.id == inID; });
    return it != fRows.end() ? &*it : nullptr;
}

bool LayoutPropertyList::SetValue(VIFFLayoutContent& ioDocument, ::LayoutObject::ObjectProperty inID,
                                  const VJSONLayoutCommand& inValue, bool inLocked, ILayoutFormProperties* inForm)
{
    const Row* row = FindRow(inID);
    if (inLocked || row == nullptr || row->state != 1) {
        VSound::Beep();
        return false;
    }
    VJSONLayoutCommand command(inValue);
    if (inID == kKindProperty) {
        // A kind is chosen by its name: position p of the names is kind p,
        // the plug-in areas' from the 46th on kinds 100 and above.
        const VString name = inValue.GetString();
        int32_t kind = 0;
        for (VIndex p = 1; kind == 0 && !name.IsEmpty() && p <= fState->fKindNames.GetCount(); ++p)
            if (fState->fKindNames.GetNth(p).EqualToString(name, false))
                kind = p <= 45 ? p : p + 54;
        if (kind == 0) {
            VSound::Beep();
            return false;
        }
        command.SetLong(kind, false);
    }
    // The form's undo steps are named after the property.
    command.SetName(row->name, VLayoutCommand::kRedrawNone);
    const bool toForm = inForm != nullptr && ioDocument.GetSelection().empty();
    // The form beeps itself at a value it refuses.
    const bool taken = toForm ? inForm->SetFormProperty(inID, &command) : ioDocument.SetProperty(inID, &command);
    Update(ioDocument, inForm);
    if (toForm)
        return taken;
    if (!taken)
        VSound::Beep();
    return taken;
}

bool LayoutPropertyList::SetLong(VIFFLayoutContent& ioDocument, ::LayoutObject::ObjectProperty inID, int32_t inValue,
                                 bool inLocked)
{
    VJSONLayoutCommand command(inID);
    command.SetLong(inValue, false);
    return SetValue(ioDocument, inID, command, inLocked);
}

bool LayoutPropertyList::SetString(VIFFLayoutContent& ioDocument, ::LayoutObject::ObjectProperty inID,
                                   const VString& inValue, bool inLocked)
{
    VJSONLayoutCommand command(inID);
    command.SetString(inValue, false);
    return SetValue(ioDocument, inID, command, inLocked);
}

}   // namespace ovak
