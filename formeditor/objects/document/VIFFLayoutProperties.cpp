// What the property list reads of a binary form's selection: whether each
// selected object has a property, and its value.
#include <algorithm>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "design/toolbox/VDesignLists.h"
#include "design/toolbox/VTipRef.h"
#include "design/toolbox/VTipsManager.h"
#include "formeditor/VJSONLayoutCommand.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "values/EntryAttributes8Z.h"
#include "values/VLocalizedStrings.h"

namespace {

bool lprop_IsGeometry(LayoutObject::ObjectProperty inID) { return inID >= 210 && inID <= 215; }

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

}   // namespace

bool VIFFLayoutContent::GetDatabaseProperty(const LayoutObject& inObject, LayoutObject::ObjectProperty inID,
                                            ovak::VJSONLayoutCommand* ioCommand) const
{
    const auto* editable = dynamic_cast<const EditableObject*>(&inObject);
    if (editable == nullptr || ioCommand == nullptr)
        return false;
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
        case 246: {
            ovak::VString name;
            if (const ovak::VTipRef* tip = editable->fHelpTip.Get()) {
                ovak::VRefPtr<ovak::VTipsManager> tips;
                if (fDatabase != nullptr)
                    tips = ovak::AdoptRef(ovak::VTipsManager::RetainManager(fDatabase));
                if (!tips || !tips->GetRawName(*tip, name))
                    name = tip->GetName();
            }
            ioCommand->SetString(name, false);
            return true;
        }
        case 277:
        case 278:
        case 279: {
            // The list's name in the database's choice lists; a number it
            // does not have shows as none.
            ovak::VString name;
            const int16_t number = lprop_ListNumber(*editable, inID);
            if (number > 0 && fDatabase != nullptr)
                if (ovak::VRefPtr<ovak::VEnumManager> lists =
                        ovak::AdoptRef(ovak::VEnumManager::RetainManager(fDatabase)))
                    (void)lists->FindByID(number, name);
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
    auto* editable = dynamic_cast<EditableObject*>(&ioObject);
    if (editable == nullptr || ioCommand == nullptr)
        return false;
    const ovak::VString text = ioCommand->GetString();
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
        case 246: {
            outHandled = true;
            if (lprop_IsNone(text)) {
                editable->fHelpTip = ovak::VRefPtr<ovak::VTipRef>();
                return true;
            }
            // A tip of the database by that name is referred to by its
            // number; any other text names a tip.
            ovak::VRefPtr<ovak::VTipsManager> tips;
            if (fDatabase != nullptr)
                tips = ovak::AdoptRef(ovak::VTipsManager::RetainManager(fDatabase));
            int32_t number = 0;
            if (tips) {
                std::vector<ovak::VString> names;
                std::vector<int32_t> numbers;
                tips->DoGetOldTipsList(names, numbers);
                for (size_t i = 0; number == 0 && i < names.size() && i < numbers.size(); ++i)
                    if (names[i].EqualToStringRaw(text))
                        number = numbers[i];
            }
            ovak::VTipRef* tip =
                number > 0 ? ovak::VTipRef::CreateOldTipRef(number) : ovak::VTipRef::CreateNamedTipRef(text);
            editable->fHelpTip = ovak::VRefPtr<ovak::VTipRef>(tip, false);
            return true;
        }
        case 277:
        case 278:
        case 279: {
            outHandled = true;
            int number = -1;
            if (!lprop_IsNone(text)) {
                ovak::VRefPtr<ovak::VEnumManager> lists;
                if (fDatabase != nullptr)
                    lists = ovak::AdoptRef(ovak::VEnumManager::RetainManager(fDatabase));
                if (!lists || !lists->FindByName(text, &number) || number <= 0 || number > INT16_MAX)
                    return false;
            }
            saisieatt** attributes = editable->fDescriptions.GetAttributes();
            if (attributes == nullptr || *attributes == nullptr) {
                if (number == -1)
                    return true;
                attributes = newsatt();
                if (attributes == nullptr)
                    return false;
                editable->fDescriptions.SetAttributes(attributes);
            }
            saisieatt& a = **attributes;
            if (inID == 277) {
                a.choiceList = int16_t(number);
                a.hasChoiceList = number > 0 ? 1 : 0;
            } else if (inID == 278) {
                a.requiredList = int16_t(number);
            } else {
                a.excludedList = int16_t(number);
            }
            return true;
        }
        case 240: {
            auto* field = dynamic_cast<FieldObject*>(&ioObject);
            if (field == nullptr)
                return false;
            outHandled = true;
            ovak::VDB8ZTableProxy* chosen = nullptr;
            for (short n = fDatabase != nullptr ? fDatabase->GetNextTableNo(0) : 0; chosen == nullptr && n > 0;
                 n = fDatabase->GetNextTableNo(n)) {
                ovak::VDB8ZTableProxy* table = fDatabase->GetCritHandle(n);
                ovak::VString name;
                if (table != nullptr)
                    ovak::VDB8ZTableProxy::GetName(table, name);
                if (table != nullptr && name.EqualToString(text))
                    chosen = table;
            }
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

int VIFFLayoutContent::ObjectCanHandleProperty(const LayoutObject& inObject, LayoutObject::ObjectProperty inID)
{
    // Every object has a name and a place; every one but a group can
    // change its kind.
    if (inID == 201 || lprop_IsGeometry(inID))
        return 1;
    if (inID == 200)
        return dynamic_cast<const GroupObject*>(&inObject) == nullptr ? 1 : 0;
    if (const auto* editable = dynamic_cast<const EditableObject*>(&inObject))
        return editable->CanHandleProperty(inID);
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
    if (const auto* editable = dynamic_cast<const EditableObject*>(&inObject))
        return editable->GetProperty(inID, ioCommand);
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
        const int one = ObjectCanHandleProperty(*o, inID);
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
    for (LayoutObject* o : GetSelection()) {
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
