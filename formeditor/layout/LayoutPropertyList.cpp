#include "formeditor/layout/detail/LayoutPropertyList.h"
#include "formeditor/layout/detail/LayoutChoiceLists.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipsManager.h"
#include "designlists/filters/VFilterManager.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "formeditor/shared/detail/vlayout_command_ovak.h"
#include "platform/graphics/VFont.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/gui/VSound.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// The object's kind, shown and chosen by its name.
constexpr ::LayoutObject::ObjectProperty kKindProperty = 200;
// The font of a text, offered from the fonts there are.
constexpr ::LayoutObject::ObjectProperty kFontProperty = 231;

// The rows whose choices are names of the form's database that are read
// here: the field's table and a list box's source table, the subform's
// table; and those whose empty value shows as the none entry.
constexpr ::LayoutObject::ObjectProperty kStyleSheetProperty = 230, kTableProperty = 240, kTipProperty = 246,
                                         kChoiceListProperty = 277, kRequiredListProperty = 278,
                                         kExcludedListProperty = 279, kSourceTableProperty = 526,
                                         kSubformTableProperty = 340, kListFormProperty = 341,
                                         kDetailFormProperty = 342;

VString NoneEntry()
{
    VString none;
    gs(none, 679, 3);
    return none;
}

// The database's tables in table order.
std::vector<VString> TableNames(V8ZDatabase* inDatabase)
{
    std::vector<VString> names;
    for (short n = inDatabase != nullptr ? inDatabase->GetNextTableNo(0) : 0; n > 0; n = inDatabase->GetNextTableNo(n))
        if (VDB8ZTableProxy* table = inDatabase->GetCritHandle(n)) {
            VString name;
            VDB8ZTableProxy::GetName(table, name);
            names.push_back(name);
        }
    return names;
}

}   // namespace

const VString* LayoutPropertyList::GetThemeIconPath(const VString& inTheme) const
{
    for (const auto& [theme, path] : fThemeIcons)
        if (theme.EqualToStringRaw(inTheme))
            return &path;
    return nullptr;
}

namespace {

// The choice rows whose binary objects answer the position of the entry
// chosen: the alignments (237, 580), the footer calculation (565), the
// boolean format (178), the choice list save mode (585) and the types of a
// list box column (512, 529, 626). The list shows them by the entry's name
// and takes a name back.
bool lpl_IsNamedChoiceRow(::LayoutObject::ObjectProperty inID)
{
    return inID == 178 || inID == 237 || inID == 261 || inID == 460 || inID == 461 || inID == 512 || inID == 529 ||
           inID == 565 || inID == 580 || inID == 585 || inID == 626;
}

// The entries of the control a row shows (the required list of its kind and
// number in the description's controls), localized.
std::vector<VString> lpl_ControlEntries(const VJSONValue& inDescription, const VLayoutCommand& inCommand)
{
    uint32_t kind = 0;
    int32_t id = 0;
    inCommand.GetControlInfo(kind, id);
    std::vector<VString> entries;
    const VJSONArray* controls = PropList_GetJSONArray(&inDescription, VString("controls"));
    for (size_t i = 0; controls != nullptr && i < controls->GetCount(); ++i) {
        const VJSONObject* control = controls->GetAt(i).GetObject();
        VString kindText;
        double number = 0;
        if (control == nullptr || !control->GetPropertyAsString(VString("ResKind"), kindText) ||
            !kindText.EqualToStringRaw(PropList_FourCharText(kind)) ||
            !control->GetPropertyAsNumber(VString("ResID"), number) || int32_t(number) != id)
            continue;
        const VJSONArray* list = control->GetProperty(VString("requiredList")).GetArray();
        for (size_t e = 0; list != nullptr && e < list->GetCount(); ++e) {
            VString key, text;
            list->GetAt(e).GetString(key);
            entries.push_back(PropList_LocalizeKey(key, text) ? text : key);
        }
        break;
    }
    return entries;
}

}   // namespace

const LayoutPropertyList::OrderedRow* LayoutPropertyList::FindOrdered(::LayoutObject::ObjectProperty inID) const
{
    auto it = std::find_if(fOrder.begin(), fOrder.end(), [inID](const OrderedRow& inRow) { return inRow.id == inID; });
    return it != fOrder.end() ? &*it : nullptr;
}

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
            std::vector<VString> named;
            if (lpl_IsNamedChoiceRow(command->GetCommand()))
                named = lpl_ControlEntries(*description, *command);
            fOrder.push_back({command->GetCommand(), name, theme->GetPlainName(), std::move(named)});
        }
        if (!theme->GetIconPath().IsEmpty())
            fThemeIcons.emplace_back(theme->GetPlainName(), theme->GetIconPath());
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
    // A list box whose columns are edited shows the rows of its columns,
    // headers and footers selected.
    std::vector<::LayoutObject*> parts;
    for (::LayoutObject* o : selected) {
        const auto* grid = dynamic_cast<const VLayoutGrid*>(o);
        if (grid == nullptr || !grid->IsBeingBuilt()) {
            parts.push_back(o);
            continue;
        }
        for (VGridSubObject* part : grid->SelectedSubObjects())
            parts.push_back(part);
    }
    for (const OrderedRow& ordered : fOrder) {
        const ::LayoutObject::ObjectProperty id = ordered.id;
        // A row shows when every selected object's kind lists it and the
        // object has it as it stands.
        const bool listed = std::all_of(parts.begin(), parts.end(), [&](const ::LayoutObject* inObject) {
            return inObject->IsSubObject() ? fState->IsValidProperty(inObject->GetSubObjectKind(), true, id)
                                           : fState->IsValidProperty(inObject->GetObjectKind(), false, id);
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
        // A position shows as the name of its entry.
        if (!ordered.named.empty()) {
            row.choices = ordered.named;
            const int32_t position = row.value.GetLong();
            if (!row.mixed && row.value.GetJSONValue().IsNumber() && position >= 1 &&
                size_t(position) <= ordered.named.size())
                row.value.SetString(ordered.named[size_t(position - 1)], false);
        }
        // The kind shows by its name, with the kinds every selected object
        // can become.
        if (id == kKindProperty) {
            row.value.SetString(fState->GetKindName(row.value.GetLong()), false);
            row.choices = LayoutChoiceLists::BuildCommonObjKindList(*fState, selected);
        }
        // A font is one of the families the application draws with.
        if (id == kFontProperty)
            VFontMgr::GetFontNameList(row.choices);
        // The lists that follow the selection before the value is shown,
        // those of the database alone after it was read.
        LayoutChoiceLists::UpdateDynamicPropertyBefore(inDocument, selected, id, row.choices);
        LayoutChoiceLists::UpdateDynamicPropertyAfter(inDocument, id, row.choices);
        V8ZDatabase* database = inDocument.GetDatabase();
        switch (id) {
            case kTableProperty:
            case kSourceTableProperty:
                row.choices = TableNames(database);
                break;
            case kSubformTableProperty:
                row.choices = inDocument.GetSubformTableChoices();
                break;
            default:
                break;
        }
        // No style sheet, help tip or list shows as the none entry.
        const bool named = id == kStyleSheetProperty || id == kTipProperty || id == kChoiceListProperty ||
                           id == kRequiredListProperty || id == kExcludedListProperty || id == kSubformTableProperty ||
                           id == kListFormProperty || id == kDetailFormProperty;
        if (named && !row.mixed && row.value.GetString().IsEmpty())
            row.value.SetString(NoneEntry(), false);
        fRows.push_back(std::move(row));
    }
}

const LayoutPropertyList::Row* LayoutPropertyList::FindRow(::LayoutObject::ObjectProperty inID) const
{
    auto it = std::find_if(fRows.begin(), fRows.end(), [inID](const Row& inRow) { return inRow.id == inID; });
    return it != fRows.end() ? &*it : nullptr;
}

VString LayoutPropertyList::GetPropertyName(::LayoutObject::ObjectProperty inID) const
{
    const OrderedRow* ordered = FindOrdered(inID);
    return ordered != nullptr ? ordered->name : VString();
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
    // An entry of a named choice row goes as its position; a number as it is.
    const OrderedRow* ordered = FindOrdered(inID);
    if (ordered != nullptr && !ordered->named.empty() && inValue.GetJSONValue().IsString()) {
        const VString text = inValue.GetString();
        int32_t position = 0;
        for (size_t e = 0; position == 0 && e < ordered->named.size(); ++e)
            if (ordered->named[e].EqualToString(text, false))
                position = int32_t(e + 1);
        if (position == 0) {
            const std::string digits = text.ToStdString();
            if (digits.empty() || digits.size() > 9 ||
                !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(uint8_t(c)) != 0; })) {
                VSound::Beep();
                return false;
            }
            position = std::stoi(digits);
        }
        command.SetLong(position, false);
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
