// What the property list reads of a binary form's selection: whether each
// selected object has a property, and its value.
#include <algorithm>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipRef.h"
#include "designlists/VTipsManager.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "listbox/VGridHeaderFooter.h"
#include "values/EntryAttributes8Z.h"
#include "values/VLocalizedStrings.h"

namespace {

bool lprop_IsGeometry(LayoutObject::ObjectProperty inID) { return inID >= 210 && inID <= 215; }

// The events: property 355 + n is event n.
constexpr LayoutObject::ObjectProperty kLprop_FirstEvent = 355, kLprop_LastEvent = 415;
bool lprop_IsEvent(LayoutObject::ObjectProperty inID) { return inID >= kLprop_FirstEvent && inID <= kLprop_LastEvent; }

// The coordinates as the list shows them: the smaller ends first, so that a
// line drawn right to left or bottom to top reads like a rectangle.
int32_t lprop_Geometry(const Rect& inBounds, LayoutObject::ObjectProperty inID)
{
    const int32_t left = std::min(inBounds.left, inBounds.right), right = std::max(inBounds.left, inBounds.right);
    const int32_t top = std::min(inBounds.top, inBounds.bottom), bottom = std::max(inBounds.top, inBounds.bottom);
    switch (inID) {
        case 210:
            return left;
        case 211:
            return top;
        case 212:
            return right;
        case 213:
            return bottom;
        case 214:
            return right - left;
        default:
            return bottom - top;
    }
}

bool lprop_SameValue(const ovak::VJSONLayoutCommand& inOne, const ovak::VJSONLayoutCommand& inOther)
{
    return inOne.GetLong() == inOther.GetLong() && inOne.GetString().EqualToString(inOther.GetString(), true);
}

// The editor's none entry, which a list of names offers first.
ovak::VString lprop_None()
{
    ovak::VString none;
    gs(none, 679, 3);
    return none;
}

bool lprop_IsNone(const ovak::VString& inText) { return inText.IsEmpty() || inText.EqualToString(lprop_None()); }

// A field kind a field object can show (no subtable, no object field).
bool lprop_UsableFieldKind(uint8_t inKind) { return inKind != 7 && inKind != 30; }

bool lprop_HasUsableField(const ovak::VDB8ZTableProxy* inTable)
{
    for (short n = 1; inTable != nullptr && n <= inTable->GetFieldCount(); ++n)
        if (inTable->FieldExists(n) &&
            lprop_UsableFieldKind(ovak::VDB8ZTableProxy::GetFieldKind(inTable, n, nullptr, false)))
            return true;
    return false;
}

// The number of the choice, required or excluded list an object's entry
// attributes name (-1 for none; 277 the choice list only when it is on).
int16_t lprop_ListNumber(const EditableObject& inObject, LayoutObject::ObjectProperty inID)
{
    saisieatt** attributes = inObject.fDescriptions.GetAttributes();
    if (attributes == nullptr || *attributes == nullptr)
        return -1;
    const saisieatt& a = **attributes;
    switch (inID) {
        case 277:
            return a.hasChoiceList != 0 ? a.choiceList : int16_t(-1);
        case 278:
            return a.requiredList;
        default:
            return a.excludedList;
    }
}

// The name of a help tip as the property list shows it: the raw name of
// a tip of the database, else the tip's own name; empty without a tip.
ovak::VString lprop_TipName(ovak::V8ZDatabase* inDatabase, const ovak::VTipRef* inTip)
{
    ovak::VString name;
    if (inTip == nullptr)
        return name;
    ovak::VRefPtr<ovak::VTipsManager> tips;
    if (inDatabase != nullptr)
        tips = ovak::AdoptRef(ovak::VTipsManager::RetainManager(inDatabase));
    if (!tips || !tips->GetRawName(*inTip, name))
        name = inTip->GetName();
    return name;
}

// The help tip a chosen name gives: none for the none entry, a tip of the
// database by that name by its number, any other text a named tip.
ovak::VRefPtr<ovak::VTipRef> lprop_TipOfName(ovak::V8ZDatabase* inDatabase, const ovak::VString& inText)
{
    if (lprop_IsNone(inText))
        return ovak::VRefPtr<ovak::VTipRef>();
    ovak::VRefPtr<ovak::VTipsManager> tips;
    if (inDatabase != nullptr)
        tips = ovak::AdoptRef(ovak::VTipsManager::RetainManager(inDatabase));
    int32_t number = 0;
    if (tips) {
        std::vector<ovak::VString> names;
        std::vector<int32_t> numbers;
        tips->DoGetOldTipsList(names, numbers);
        for (size_t i = 0; number == 0 && i < names.size() && i < numbers.size(); ++i)
            if (names[i].EqualToStringRaw(inText))
                number = numbers[i];
    }
    ovak::VTipRef* tip = number > 0 ? ovak::VTipRef::CreateOldTipRef(number) : ovak::VTipRef::CreateNamedTipRef(inText);
    return ovak::VRefPtr<ovak::VTipRef>(tip, false);
}

// The name of a choice list of the database by its number; empty for none
// or a number the database does not have.
ovak::VString lprop_ListName(ovak::V8ZDatabase* inDatabase, int16_t inNumber)
{
    ovak::VString name;
    if (inNumber > 0 && inDatabase != nullptr)
        if (ovak::VRefPtr<ovak::VEnumManager> lists = ovak::AdoptRef(ovak::VEnumManager::RetainManager(inDatabase)))
            (void)lists->FindByID(inNumber, name);
    return name;
}

// The number of the choice list a chosen name gives (-1 for the none
// entry); false for a name the database has no list of.
bool lprop_ListOfName(ovak::V8ZDatabase* inDatabase, const ovak::VString& inText, int16_t& outNumber)
{
    outNumber = -1;
    if (lprop_IsNone(inText))
        return true;
    ovak::VRefPtr<ovak::VEnumManager> lists;
    if (inDatabase != nullptr)
        lists = ovak::AdoptRef(ovak::VEnumManager::RetainManager(inDatabase));
    int number = -1;
    if (!lists || !lists->FindByName(inText, &number) || number <= 0 || number > INT16_MAX)
        return false;
    outNumber = int16_t(number);
    return true;
}

bool lprop_IsListProperty(LayoutObject::ObjectProperty inID) { return inID >= 277 && inID <= 279; }

// The subtable fields of the form's table and the other tables, in the
// order the property list offers them: a subform's table by the name it
// shows, "[table]field" for a subtable field.
struct lprop_SubformTable {
    int16_t reference;   // > 0 a subtable field, < 0 a related table
    ovak::VString name;
};

std::vector<lprop_SubformTable> lprop_SubformTables(ovak::V8ZDatabase* inDatabase, int16_t inFormTable)
{
    std::vector<lprop_SubformTable> tables;
    if (inDatabase == nullptr)
        return tables;
    if (ovak::VDB8ZTableProxy* host = inFormTable > 0 ? inDatabase->GetCritHandle(inFormTable) : nullptr) {
        ovak::VString table;
        ovak::VDB8ZTableProxy::GetName(host, table);
        for (short n = 1; n <= host->GetFieldCount(); ++n) {
            if (!host->FieldExists(n) || host->GetSubTable(n) == nullptr)
                continue;
            ovak::VString field;
            ovak::VDB8ZTableProxy::GetFieldName(host, n, field);
            ovak::VString name("[");
            name += table;
            name.AppendCString("]");
            name += field;
            tables.push_back({int16_t(n), name});
        }
    }
    for (short n = inDatabase->GetNextTableNo(0); n > 0; n = inDatabase->GetNextTableNo(n)) {
        ovak::VDB8ZTableProxy* table = n != inFormTable ? inDatabase->GetCritHandle(n) : nullptr;
        if (table == nullptr)
            continue;
        ovak::VString name;
        ovak::VDB8ZTableProxy::GetName(table, name);
        tables.push_back({int16_t(-n), name});
    }
    return tables;
}

// The name a subform's table reference shows: empty for none and for a
// reference the database does not have.
ovak::VString lprop_SubformTableName(ovak::V8ZDatabase* inDatabase, int16_t inFormTable, int16_t inReference)
{
    for (const lprop_SubformTable& each :
         inReference != 0 ? lprop_SubformTables(inDatabase, inFormTable) : std::vector<lprop_SubformTable>())
        if (each.reference == inReference)
            return each.name;
    return ovak::VString();
}

// The database's table of that name; null for none.
ovak::VDB8ZTableProxy* lprop_TableOfName(ovak::V8ZDatabase* inDatabase, const ovak::VString& inText)
{
    for (short n = inDatabase != nullptr ? inDatabase->GetNextTableNo(0) : 0; n > 0;
         n = inDatabase->GetNextTableNo(n)) {
        ovak::VDB8ZTableProxy* table = inDatabase->GetCritHandle(n);
        ovak::VString name;
        if (table != nullptr)
            ovak::VDB8ZTableProxy::GetName(table, name);
        if (table != nullptr && name.EqualToString(inText))
            return table;
    }
    return nullptr;
}

}   // namespace

bool VIFFLayoutContent::GetDatabaseProperty(const LayoutObject& inObject, LayoutObject::ObjectProperty inID,
                                            ovak::VJSONLayoutCommand* ioCommand) const
{
    if (const auto* subform = dynamic_cast<const SubformObject*>(&inObject); subform != nullptr && inID == 340) {
        if (ioCommand == nullptr)
            return false;
        ioCommand->SetString(lprop_SubformTableName(fDatabase, fFormTable, subform->fTable), false);
        return true;
    }
    const auto* editable = dynamic_cast<const EditableObject*>(&inObject);
    if (editable == nullptr || ioCommand == nullptr)
        return false;
    // While a list box's columns are edited, its first part selected
    // answers.
    if (const auto* grid = dynamic_cast<const VLayoutGrid*>(&inObject); grid != nullptr && grid->IsBeingBuilt()) {
        const std::vector<VGridSubObject*> parts = grid->SelectedSubObjects();
        return !parts.empty() && GetDatabaseProperty(*parts.front(), inID, ioCommand);
    }
    // A list box's column names its lists, a header or footer its help
    // tip, in the grid element of its position; its other properties, the
    // style sheet among them, are the sub-object's own.
    if (const auto* part = dynamic_cast<const VGridSubObject*>(&inObject)) {
        const auto* column = dynamic_cast<const VGridSubObjectColumn*>(part);
        if (column != nullptr && lprop_IsListProperty(inID)) {
            ioCommand->SetString(lprop_ListName(fDatabase, column->GetListNumber(inID)), false);
            return true;
        }
        if (column == nullptr && inID == 246 && part->GetHeaderFooter() != nullptr) {
            ioCommand->SetString(lprop_TipName(fDatabase, part->GetHeaderFooter()->GetHelpTip()), false);
            return true;
        }
        return false;
    }
    switch (inID) {
        case 230: {
            if (dynamic_cast<const VLayoutGrid*>(&inObject) != nullptr)
                return false;
            ovak::VString name;
            const int16_t automatic = editable->GetAutomaticStyleSheet();
            if (automatic >= 1 && automatic <= 3) {
                name = ovak::VLayoutObjectFontSpec::GetAutomaticStyleSheetName(EAutoStyleSheetType(automatic));
            } else if (editable->GetStyleSheetID() >= 0 && fDatabase != nullptr) {
                ovak::VRefPtr<ovak::VStyleSheetManager> sheets =
                    ovak::AdoptRef(ovak::VStyleSheetManager::RetainManager(fDatabase));
                if (const ovak::VStyleSheet* sheet =
                        sheets ? sheets->GetStyleSheetById(editable->GetStyleSheetID()) : nullptr)
                    name = sheet->GetName();
            }
            ioCommand->SetString(name, false);
            return true;
        }
        case 246:
            ioCommand->SetString(lprop_TipName(fDatabase, editable->fHelpTip.Get()), false);
            return true;
        case 277:
        case 278:
        case 279:
            // The list's name in the database's choice lists; a number it
            // does not have shows as none.
            ioCommand->SetString(lprop_ListName(fDatabase, lprop_ListNumber(*editable, inID)), false);
            return true;
        case 526: {
            const auto* grid = dynamic_cast<const VLayoutGrid*>(&inObject);
            if (grid == nullptr)
                return false;
            ovak::VString name;
            if (ovak::VDB8ZTableProxy* table = fDatabase != nullptr && grid->GetSourceTable() > 0
                                                   ? fDatabase->GetCritHandle(int16_t(grid->GetSourceTable()))
                                                   : nullptr)
                ovak::VDB8ZTableProxy::GetName(table, name);
            ioCommand->SetString(name, false);
            return true;
        }
        case 240: {
            const auto* field = dynamic_cast<const FieldObject*>(&inObject);
            if (field == nullptr)
                return false;
            const int16_t number = field->fTableNumber != 0 ? field->fTableNumber : fFormTable;
            ovak::VDB8ZTableProxy* table =
                fDatabase != nullptr && number > 0 ? fDatabase->GetCritHandle(number) : nullptr;
            if (table == nullptr)
                return false;
            ovak::VString name;
            ovak::VDB8ZTableProxy::GetName(table, name);
            ioCommand->SetString(name, false);
            return true;
        }
        default:
            return false;
    }
}

bool VIFFLayoutContent::SetDatabaseProperty(LayoutObject& ioObject, LayoutObject::ObjectProperty inID,
                                            ovak::VJSONLayoutCommand* ioCommand, bool& outHandled)
{
    outHandled = false;
    if (auto* subform = dynamic_cast<SubformObject*>(&ioObject); subform != nullptr && ioCommand != nullptr)
        return SetSubformProperty(*subform, inID, ioCommand, outHandled);
    auto* editable = dynamic_cast<EditableObject*>(&ioObject);
    if (editable == nullptr || ioCommand == nullptr)
        return false;
    const ovak::VString text = ioCommand->GetString();
    // While a list box's columns are edited, the value goes to its parts
    // selected that take it.
    if (auto* grid = dynamic_cast<VLayoutGrid*>(&ioObject); grid != nullptr && grid->IsBeingBuilt()) {
        bool taken = false;
        for (VGridSubObject* part : grid->SelectedSubObjects()) {
            bool handled = false;
            const bool set = SetDatabaseProperty(*part, inID, ioCommand, handled);
            outHandled = outHandled || handled;
            taken = (handled && set) || taken;
        }
        return taken;
    }
    if (auto* part = dynamic_cast<VGridSubObject*>(&ioObject)) {
        auto* column = dynamic_cast<VGridSubObjectColumn*>(part);
        if (column != nullptr && lprop_IsListProperty(inID)) {
            outHandled = true;
            int16_t number = -1;
            if (!lprop_ListOfName(fDatabase, text, number))
                return false;
            column->SetListNumber(inID, number);
            return true;
        }
        if (column == nullptr && inID == 246 && part->GetHeaderFooter() != nullptr) {
            outHandled = true;
            part->GetHeaderFooter()->SetHelpTip(lprop_TipOfName(fDatabase, text).Get());
            return true;
        }
        return false;
    }
    switch (inID) {
        case 230: {
            if (dynamic_cast<VLayoutGrid*>(&ioObject) != nullptr)
                return false;
            outHandled = true;
            if (lprop_IsNone(text)) {
                editable->ClearStyleSheet();
                return true;
            }
            ovak::VRefPtr<ovak::VStyleSheetManager> sheets;
            if (fDatabase != nullptr)
                sheets = ovak::AdoptRef(ovak::VStyleSheetManager::RetainManager(fDatabase));
            if (const ovak::VStyleSheet* sheet = sheets ? sheets->GetStyleSheetByName(text) : nullptr)
                for (const auto& [id, each] : sheets->GetStyleSheets())
                    if (each.Get() == sheet) {
                        ovak::VString font;
                        int16_t size = 0, face = 0;
                        (void)sheets->GetStyleInfo(id, font, &size, &face);
                        editable->SetStyleSheet(int16_t(id), font, size, face);
                        return true;
                    }
            const EAutoStyleSheetType automatic = ovak::VLayoutObjectFontSpec::GetAutomaticStyleSheetByName(text);
            if (automatic == kAutoStyleSheet_None)
                return false;
            editable->SetAutomaticStyleSheet(int16_t(automatic));
            return true;
        }
        case 246:
            outHandled = true;
            editable->fHelpTip = lprop_TipOfName(fDatabase, text);
            return true;
        case 277:
        case 278:
        case 279: {
            outHandled = true;
            int16_t number = -1;
            if (!lprop_ListOfName(fDatabase, text, number))
                return false;
            return SetObjectList(*editable, inID, number);
        }
        case 526: {
            // A list box's source table: a table with a field it can show;
            // another table empties the detail form.
            auto* grid = dynamic_cast<VLayoutGrid*>(&ioObject);
            if (grid == nullptr)
                return false;
            outHandled = true;
            ovak::VDB8ZTableProxy* chosen = lprop_TableOfName(fDatabase, text);
            if (chosen == nullptr || !lprop_HasUsableField(chosen))
                return false;
            if (chosen->GetTableNumber() != grid->GetSourceTable()) {
                grid->SetSourceTable(chosen->GetTableNumber());
                grid->fDetailForm.Clear();
            }
            return true;
        }
        case 240: {
            auto* field = dynamic_cast<FieldObject*>(&ioObject);
            if (field == nullptr)
                return false;
            outHandled = true;
            ovak::VDB8ZTableProxy* chosen = lprop_TableOfName(fDatabase, text);
            // The form's own table is always offered; another must have a
            // field the object can show.
            if (chosen == nullptr || (chosen->GetTableNumber() != fFormTable && !lprop_HasUsableField(chosen)))
                return false;
            field->fTableNumber = chosen->GetTableNumber();
            if (field->fFieldNumber > chosen->GetFieldCount() || field->fFieldNumber < 1)
                field->fFieldNumber = 1;
            if (!lprop_UsableFieldKind(
                    ovak::VDB8ZTableProxy::GetFieldKind(chosen, field->fFieldNumber, nullptr, false)))
                for (short n = 1; n <= chosen->GetFieldCount(); ++n)
                    if (chosen->FieldExists(n) &&
                        lprop_UsableFieldKind(ovak::VDB8ZTableProxy::GetFieldKind(chosen, n, nullptr, false))) {
                        field->fFieldNumber = n;
                        break;
                    }
            field->SetStructure(chosen);
            ++fHeader.geometryStamp;
            return true;
        }
        default:
            return false;
    }
}

int16_t VIFFLayoutContent::GetObjectList(const EditableObject& inObject, LayoutObject::ObjectProperty inID)
{
    return lprop_IsListProperty(inID) ? lprop_ListNumber(inObject, inID) : int16_t(-1);
}

bool VIFFLayoutContent::SetObjectList(EditableObject& ioObject, LayoutObject::ObjectProperty inID, int16_t inNumber)
{
    if (!lprop_IsListProperty(inID))
        return false;
    const int16_t number = inNumber > 0 ? inNumber : int16_t(-1);
    saisieatt** attributes = ioObject.fDescriptions.GetAttributes();
    if (attributes == nullptr || *attributes == nullptr) {
        if (number == -1)
            return true;
        attributes = newsatt();
        if (attributes == nullptr)
            return false;
        ioObject.fDescriptions.SetAttributes(attributes);
    }
    saisieatt& a = **attributes;
    if (inID == 277) {
        a.choiceList = number;
        a.hasChoiceList = number > 0 ? 1 : 0;
    } else if (inID == 278) {
        a.requiredList = number;
    } else {
        a.excludedList = number;
    }
    return true;
}

int VIFFLayoutContent::ObjectCanHandleProperty(const LayoutObject& inObject, LayoutObject::ObjectProperty inID,
                                               const VIFFLayoutContent* inHost)
{
    // A plug-in area names its command by its format, which the list shows
    // only when it names none; its extended properties are its plug-in's;
    // it has no help tip.
    if (const auto* var = dynamic_cast<const VarObject*>(&inObject); var != nullptr && var->fSubType == 11) {
        if (inID == 202)
            return var->NamesPlugInCommand() ? 0 : 1;
        if (inID == 203)
            return var->CanExtendedProp(inHost) ? 1 : 0;
        if (inID == 246)
            return 0;
    }
    // Every object has a name and a place; every one but a group can
    // change its kind.
    if (inID == 201 || lprop_IsGeometry(inID))
        return 1;
    if (inID == 200)
        return dynamic_cast<const GroupObject*>(&inObject) == nullptr ? 1 : 0;
    // The objects with a method have their events (some refuse a few), the
    // others none; a list box whose columns are edited leaves them to its
    // parts.
    if (lprop_IsEvent(inID) && VIFFScriptFlagsOf(const_cast<LayoutObject*>(&inObject)) != nullptr) {
        const auto* editable = dynamic_cast<const EditableObject*>(&inObject);
        return editable != nullptr && editable->RefusesEvent(inID - kLprop_FirstEvent) ? 0 : 1;
    }
    if (lprop_IsEvent(inID) && !inObject.IsSubObject() && !inObject.IsBeingBuilt())
        return 0;
    if (const auto* editable = dynamic_cast<const EditableObject*>(&inObject))
        return editable->CanHandleProperty(inID);
    if (const auto* subform = dynamic_cast<const SubformObject*>(&inObject))
        return subform->CanHandleProperty(inID);
    if (const auto* text = dynamic_cast<const TextObject*>(&inObject))
        return text->CanHandleProperty(inID);
    if (const auto* framed = dynamic_cast<const VIFFFramedObject*>(&inObject))
        return framed->CanHandleProperty(inID);
    return 0;
}

bool VIFFLayoutContent::ObjectGetProperty(const LayoutObject& inObject, LayoutObject::ObjectProperty inID,
                                          ovak::VJSONLayoutCommand* ioCommand)
{
    if (ioCommand == nullptr)
        return false;
    if (inID == 201) {
        ioCommand->SetString(inObject.GetName(), false);
        return true;
    }
    if (inID == 200) {
        ioCommand->SetLong(inObject.GetObjectKind(), false);
        return true;
    }
    if (lprop_IsGeometry(inID)) {
        ioCommand->SetLong(lprop_Geometry(inObject.GetBounds(), inID), false);
        return true;
    }
    if (const uint64_t* flags =
            lprop_IsEvent(inID) ? VIFFScriptFlagsOf(const_cast<LayoutObject*>(&inObject)) : nullptr) {
        ioCommand->SetLong(int32_t((*flags >> (inID - kLprop_FirstEvent)) & 1u), false);
        return true;
    }
    if (const auto* editable = dynamic_cast<const EditableObject*>(&inObject))
        return editable->GetProperty(inID, ioCommand);
    if (const auto* subform = dynamic_cast<const SubformObject*>(&inObject))
        return subform->GetProperty(inID, ioCommand);
    if (const auto* text = dynamic_cast<const TextObject*>(&inObject))
        return text->GetProperty(inID, ioCommand);
    if (const auto* framed = dynamic_cast<const VIFFFramedObject*>(&inObject))
        return framed->GetProperty(inID, ioCommand);
    return false;
}

int VIFFLayoutContent::CanHandleProperty(LayoutObject::ObjectProperty inID) const
{
    const std::vector<LayoutObject*> selected = GetSelection();
    if (selected.empty())
        return 0;
    int answer = 1;
    for (const LayoutObject* o : selected) {
        int one = ObjectCanHandleProperty(*o, inID, this);
        // A value is memorized (a list box header's option) only in a form
        // that memorizes its objects' geometry.
        if (inID == 590 && one != 0 && !fHeader.memorizeGeometry)
            one = -1;
        if (one == 0)
            return 0;
        if (one < 0)
            answer = -1;
    }
    return answer;
}

bool VIFFLayoutContent::GetProperty(LayoutObject::ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand,
                                    bool* outMixed) const
{
    if (outMixed != nullptr)
        *outMixed = false;
    bool found = false;
    // The lists and help tips of a list box's parts selected are told
    // apart part by part.
    std::vector<LayoutObject*> answering;
    for (LayoutObject* o : GetSelection()) {
        auto* grid = dynamic_cast<VLayoutGrid*>(o);
        if (grid == nullptr || !grid->IsBeingBuilt() || (inID != 246 && !lprop_IsListProperty(inID))) {
            answering.push_back(o);
            continue;
        }
        grid->SetDatabase(fDatabase);
        for (VGridSubObject* part : grid->SelectedSubObjects())
            answering.push_back(part);
    }
    for (LayoutObject* o : answering) {
        // A list box's fonts name the style sheets of the form's database.
        if (auto* grid = dynamic_cast<VLayoutGrid*>(o))
            grid->SetDatabase(fDatabase);
        const auto get = [&](ovak::VJSONLayoutCommand* ioInto) {
            return GetDatabaseProperty(*o, inID, ioInto) || ObjectGetProperty(*o, inID, ioInto);
        };
        if (!found) {
            found = get(ioCommand);
            continue;
        }
        ovak::VJSONLayoutCommand other;
        if (outMixed != nullptr && get(&other) && !lprop_SameValue(*ioCommand, other)) {
            *outMixed = true;
            break;
        }
    }
    return found;
}

std::vector<ovak::VString> VIFFLayoutContent::GetSubformTableChoices() const
{
    std::vector<ovak::VString> names{lprop_None()};
    for (const lprop_SubformTable& each : lprop_SubformTables(fDatabase, fFormTable))
        names.push_back(each.name);
    return names;
}

bool VIFFLayoutContent::SetSubformProperty(SubformObject& ioSubform, LayoutObject::ObjectProperty inID,
                                           ovak::VJSONLayoutCommand* ioCommand, bool& outHandled)
{
    switch (inID) {
        case 340: {
            // The none entry, a subtable field of the form's table or a
            // table by its name; another text is refused, the table shown
            // again.
            outHandled = true;
            const ovak::VString text = ioCommand->GetString();
            int16_t reference = 0;
            bool found = lprop_IsNone(text);
            for (const lprop_SubformTable& each :
                 found ? std::vector<lprop_SubformTable>() : lprop_SubformTables(fDatabase, fFormTable))
                if (each.name.EqualToString(text)) {
                    reference = each.reference;
                    found = true;
                    break;
                }
            if (!found) {
                ioCommand->SetString(lprop_SubformTableName(fDatabase, fFormTable, ioSubform.fTable), false);
                return false;
            }
            if (reference != ioSubform.fTable)
                ioSubform.SetTable(*this, reference);
            return true;
        }
        case 341:
        case 342: {
            outHandled = true;
            ovak::VString name = ioCommand->GetString();
            if (lprop_IsNone(name))
                name.Clear();
            ioSubform.SetFormName(*this, inID == 341, name);
            ioCommand->SetString(name, false);
            return true;
        }
        case 343:
            outHandled = true;
            ioSubform.fAutoSize = ioCommand->GetLong() == 1 ? 1 : 0;
            ioSubform.ResetLoadedStamp();
            ioSubform.AutoResize(*this);
            ++fHeader.geometryStamp;
            return true;
        default:
            return false;
    }
}

std::vector<ovak::VString> VIFFLayoutContent::GetSubformFormChoices(const SubformObject& inSubform) const
{
    // The forms of the subform's table, or without a table the project
    // forms, by name; never the form edited here.
    std::vector<ovak::VString> names{lprop_None()};
    // As the subform finds its form: without a table only a detail form
    // shown alone is a project form.
    ovak::VDB8ZTableProxy* table = fDatabase != nullptr ? inSubform.GetCritRoot(*this) : nullptr;
    const bool detailOnly = (inSubform.fSubformFlags & SubformObject::kFlag_DetailOnly) != 0;
    if (fDatabase == nullptr || (table == nullptr && (inSubform.fTable != 0 || !detailOnly)))
        return names;
    for (ovak::VFormListIterator it(fDatabase, table, 0); it.IsValid(); ++it)
        if (it->fID != GetFormID() && !it->fName.IsEmpty())
            names.push_back(it->fName);
    std::sort(names.begin() + 1, names.end(),
              [](const ovak::VString& a, const ovak::VString& b) { return a.ToStdString() < b.ToStdString(); });
    return names;
}
