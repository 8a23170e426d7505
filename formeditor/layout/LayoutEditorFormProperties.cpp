// The form's own properties in the binary form editor: what the property
// list shows of them while nothing is selected, and their changes, each one
// undo step.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "database/V8ZDatabase.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "forms/model/V8ZColor.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VSound.h"
#include "platform/gui/VSystem.h"
#include "platform/gui/XMacEvent.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

constexpr int32_t kLfp_FirstEvent = 355, kLfp_LastEvent = 415;
// The anchor row's first two choices (string list 803).
constexpr int kLfp_AutomaticSize = 51, kLfp_FixedSize = 52;
// The marker rows: body, first header, extra headers 1 to 10, footer,
// breaks 0 to 9; 83 names no slot a form keeps.
constexpr int32_t kLfp_Body = 60, kLfp_Header = 61, kLfp_FirstExtra = 62, kLfp_LastExtra = 71, kLfp_Footer = 72,
                  kLfp_FirstBreak = 73, kLfp_LastBreak = 82, kLfp_BeyondBreaks = 83;
// Slots of the marker table.
constexpr int kLfp_SlotFooter = 0, kLfp_SlotHeader = 1, kLfp_SlotBody = 2, kLfp_SlotFirstBreak = 3,
              kLfp_SlotFirstExtra = 13;

// The colour properties the panels serve.
bool lfp_IsColorProperty(int32_t inID)
{
    switch (inID) {
        case 222:
        case 224:
        case 236:
        case 438:
        case 440:
        case 442:
        case 443:
        case 459:
            return true;
        default:
            return false;
    }
}

// The creation version of the form's database: the third 32-bit word of
// its parameters block (0 without a database or a block that short).
int32_t lfp_CreationVersion(const VIFFLayoutContent* inDocument)
{
    const V8ZDatabase* database = inDocument != nullptr ? inDocument->GetDatabase() : nullptr;
    if (database == nullptr || database->GetParamBlock().size() < 12)
        return 0;
    int32_t version = 0;
    std::memcpy(&version, database->GetParamBlock().data() + 8, sizeof version);
    return version;
}

// The one selected object (null for none or several).
::LayoutObject* lfp_SingleSelected(const VIFFLayoutContent* inDocument)
{
    if (inDocument == nullptr)
        return nullptr;
    const std::vector<::LayoutObject*> selected = inDocument->GetSelection();
    return selected.size() == 1 ? selected.front() : nullptr;
}

// Whether the object offers the property and has a value for it (a shape
// offers every id its class does not refuse, but keeps only its own).
bool lfp_Has(const ::LayoutObject& inObject, ::LayoutObject::ObjectProperty inID)
{
    VJSONLayoutCommand value(inID);
    return VIFFLayoutContent::ObjectCanHandleProperty(inObject, inID) == 1 &&
           VIFFLayoutContent::ObjectGetProperty(inObject, inID, &value);
}

bool lfp_HasFont(const ::LayoutObject& inObject) { return lfp_Has(inObject, 231); }

// The slot of a marker row, -1 for none.
int lfp_MarkerSlot(int32_t inID)
{
    if (inID == kLfp_Body)
        return kLfp_SlotBody;
    if (inID == kLfp_Header)
        return kLfp_SlotHeader;
    if (inID >= kLfp_FirstExtra && inID <= kLfp_LastExtra)
        return kLfp_SlotFirstExtra + (inID - kLfp_FirstExtra);
    if (inID == kLfp_Footer)
        return kLfp_SlotFooter;
    if (inID >= kLfp_FirstBreak && inID <= kLfp_LastBreak)
        return kLfp_SlotFirstBreak + (inID - kLfp_FirstBreak);
    return -1;
}

bool lfp_IsMarker(int32_t inID) { return inID >= kLfp_Body && inID <= kLfp_BeyondBreaks; }

// Whether the slot holds a marker in use.
bool lfp_SlotInUse(const VIFFFormProperties& inProps, int inSlot)
{
    if (inSlot <= kLfp_SlotBody)
        return inSlot >= 0;
    if (inSlot < kLfp_SlotFirstExtra)
        return inSlot - kLfp_SlotFirstBreak < inProps.breakCount;
    return inSlot - kLfp_SlotFirstExtra < inProps.headerCount;
}

// Whether the slot is the next break or extra header a form can take.
bool lfp_SlotIsNext(const VIFFFormProperties& inProps, int inSlot)
{
    if (inSlot >= kLfp_SlotFirstBreak && inSlot < kLfp_SlotFirstExtra)
        return inSlot - kLfp_SlotFirstBreak == inProps.breakCount;
    if (inSlot >= kLfp_SlotFirstExtra && inSlot < int(VIFFFormProperties::kLines))
        return inSlot - kLfp_SlotFirstExtra == inProps.headerCount;
    return false;
}

// The positions a marker of the slot may take, both included: the markers
// lie from the top as first header, extra headers, body, breaks, footer.
void lfp_Bounds(const VIFFFormProperties& inProps, int inSlot, int32_t& outLow, int32_t& outHigh)
{
    const auto& lines = inProps.lineArray;
    const int32_t breaks = std::clamp<int32_t>(inProps.breakCount, 0, 10);
    const int32_t headers = std::clamp<int32_t>(inProps.headerCount, 0, 10);
    const int32_t lastBreak = breaks > 0 ? lines[size_t(kLfp_SlotBody + breaks)] : lines[kLfp_SlotBody];
    const int32_t lastExtra = headers > 0 ? lines[size_t(kLfp_SlotFirstExtra - 1 + headers)] : lines[kLfp_SlotHeader];
    if (inSlot == kLfp_SlotFooter) {
        outLow = lastBreak;
        outHigh = 32767;
    } else if (inSlot == kLfp_SlotHeader) {
        outLow = 0;
        outHigh = headers > 0 ? lines[kLfp_SlotFirstExtra] : lines[kLfp_SlotBody];
    } else if (inSlot == kLfp_SlotBody) {
        outLow = lastExtra;
        outHigh = breaks > 0 ? lines[kLfp_SlotFirstBreak] : lines[kLfp_SlotFooter];
    } else if (inSlot < kLfp_SlotFirstExtra) {
        const int k = inSlot - kLfp_SlotFirstBreak;
        outLow = lines[size_t(inSlot - 1)];
        outHigh = k + 1 < breaks ? lines[size_t(inSlot + 1)] : lines[kLfp_SlotFooter];
    } else {
        const int k = inSlot - kLfp_SlotFirstExtra + 1;
        outLow = k == 1 ? lines[kLfp_SlotHeader] : lines[size_t(inSlot - 1)];
        outHigh = k < headers ? lines[size_t(inSlot + 1)] : lines[kLfp_SlotBody];
    }
}

// A size or a window limit: its absolute value when it is one a form
// stores.
bool lfp_Length(const VJSONLayoutCommand& inCommand, int16_t& outValue)
{
    if (inCommand.IsNull())
        return false;
    const int64_t value = std::llabs(int64_t(inCommand.GetLong()));
    if (value > 32767)
        return false;
    outValue = int16_t(value);
    return true;
}

}   // namespace

int LayoutEditor::CanHandleFormProperty(::LayoutObject::ObjectProperty inID) const
{
    if (fDocument == nullptr)
        return 0;
    const VIFFLayoutHeader& h = fDocument->GetHeader();
    const VIFFFormProperties& props = h.properties;
    // A user-edited form keeps its breaks and extra headers: none is added.
    const int e = fDocument->IsUserFormMode() ? 1 : 0;
    const bool anchored = !h.sizeAnchor.IsEmpty();
    const bool listForm = props.formKind == 2 || props.formKind == 4;
    const int windowSizing = h.flagB ? 1 : -1;
    if (inID >= kLfp_FirstEvent && inID <= kLfp_LastEvent)
        return VIFFLayoutContent::CanHandleFormEvent(inID - kLfp_FirstEvent, !fHasTable) ? 1 : 0;
    switch (inID) {
        case kLfp_Body:
        case kLfp_Header:
        case kLfp_Footer:
        case kLfp_FirstBreak:
            return 1;
        // Every break stays in slots 3 to 12: the row past them takes no
        // value.
        case kLfp_BeyondBreaks:
            return -1;
        case 101:
        case 103:
        case 104:
        case 150:
        case 168:
            return 1;
        // Only a table form may be copied for its users.
        case 113:
            return fHasTable ? 1 : 0;
        // A structure created by version 15 or later shows the window
        // sizing switch only while it is off.
        case 163:
            return lfp_CreationVersion(fDocument) >= 15 && h.flagB ? 0 : 1;
        case 151:
            return !anchored && h.sizeX > 0 ? 1 : -1;
        case 152:
            return !listForm && !anchored && h.sizeY > 0 ? 1 : -1;
        case 153:
            return h.sizeX <= 0 ? 1 : -1;
        case 154:
            return !listForm && h.sizeY <= 0 ? 1 : -1;
        case 155:
        case 156:
            return windowSizing;
        case 157:
        case 158:
            return h.fixedWidth ? -1 : windowSizing;
        case 159:
        case 160:
            return h.fixedHeight ? -1 : windowSizing;
        default:
            break;
    }
    if (inID >= kLfp_FirstExtra && inID <= kLfp_LastExtra)
        return inID - kLfp_FirstExtra < props.headerCount + 1 - e ? 1 : -1;
    if (inID > kLfp_FirstBreak && inID <= kLfp_LastBreak)
        return inID - kLfp_FirstBreak - 1 < props.breakCount - e ? 1 : -1;
    return 0;
}

bool LayoutEditor::GetFormProperty(::LayoutObject::ObjectProperty inID, VJSONLayoutCommand* ioCommand) const
{
    if (fDocument == nullptr || ioCommand == nullptr || CanHandleFormProperty(inID) == 0)
        return false;
    const VIFFLayoutHeader& h = fDocument->GetHeader();
    const VIFFFormProperties& props = h.properties;
    if (inID >= kLfp_FirstEvent && inID <= kLfp_LastEvent) {
        ioCommand->SetLong(int32_t((h.events >> (inID - kLfp_FirstEvent)) & 1u), false);
        return true;
    }
    if (lfp_IsMarker(inID)) {
        const int slot = lfp_MarkerSlot(inID);
        if (slot >= 0 && lfp_SlotInUse(props, slot))
            ioCommand->SetLong(props.lineArray[size_t(slot)], false);
        else
            ioCommand->SetNull(false);
        return true;
    }
    switch (inID) {
        case 101:
            ioCommand->SetString(h.windowTitle, false);
            return true;
        case 103:
        case 104: {
            // The group's entry in the group menu, by name; a position the
            // menu does not have (a group gone) as its number.
            const int32_t position = VIFFLayoutContent::CalcGroupPos(inID == 104 ? props.modifpass : props.codepass);
            const std::vector<VString> choices = GetFormChoices(inID);
            if (position >= 1 && size_t(position) <= choices.size() && !choices[size_t(position - 1)].IsEmpty())
                ioCommand->SetString(choices[size_t(position - 1)], false);
            else
                ioCommand->SetLong(position, false);
            return true;
        }
        case 150: {
            VString shown = h.sizeAnchor;
            if (shown.IsEmpty())
                gs(shown, 803, h.sizeX <= 0 ? kLfp_AutomaticSize : kLfp_FixedSize);
            ioCommand->SetString(shown, false);
            return true;
        }
        case 151:
        case 153:
            ioCommand->SetLong(std::abs(int32_t(h.sizeX)), false);
            return true;
        case 152:
        case 154:
            ioCommand->SetLong(std::abs(int32_t(h.sizeY)), false);
            return true;
        case 155:
            ioCommand->SetLong(h.fixedWidth ? 1 : 0, false);
            return true;
        case 156:
            ioCommand->SetLong(h.fixedHeight ? 1 : 0, false);
            return true;
        case 157:
            ioCommand->SetLong(h.minWidth, false);
            return true;
        case 158:
            ioCommand->SetLong(h.maxWidth, false);
            return true;
        case 159:
            ioCommand->SetLong(h.minHeight, false);
            return true;
        case 160:
            ioCommand->SetLong(h.maxHeight, false);
            return true;
        case 113:
            ioCommand->SetLong(h.editStamp != 0 ? 1 : 0, false);
            return true;
        case 163:
            ioCommand->SetLong(h.flagB ? 1 : 0, false);
            return true;
        case 168:
            ioCommand->SetLong(h.memorizeGeometry ? 1 : 0, false);
            return true;
        default:
            return false;
    }
}

bool LayoutEditor::SetFormProperty(::LayoutObject::ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    if (fDocument == nullptr || ioCommand == nullptr)
        return false;
    if (!IsUnlocked() || CanHandleFormProperty(inID) != 1) {
        VSound::Beep();
        (void)GetFormProperty(inID, ioCommand);
        return false;
    }
    if (lfp_IsMarker(inID))
        return SetTaquetFromPL(ioCommand, inID);
    if (inID >= kLfp_FirstEvent && inID <= kLfp_LastEvent)
        return SetMethodFlags(inID, ioCommand, XMacEvent::IsCurrentCommandKeyDown());
    const VJSONLayoutCommand& command = *ioCommand;
    const VString& title = command.GetName();
    bool geometry = true, limits = false, access = false;
    std::function<bool(VIFFLayoutHeader&)> change;
    int16_t length = 0;
    switch (inID) {
        case 150: {
            // The anchor by its choice: automatic, fixed (the size the form
            // has now), or an object of the form.
            const std::vector<VString> choices = GetFormChoices(150);
            const VString typed = command.GetString();
            size_t choice = 0;
            for (size_t i = 0; choice == 0 && i < choices.size(); ++i)
                if (choices[i].EqualToString(typed, false))
                    choice = i + 1;
            if (choice == 0)
                break;
            limits = true;
            change = [&, choice, choices](VIFFLayoutHeader& h) {
                if (choice == 2) {
                    h.sizeAnchor = VString();
                    h.sizeX = h.sizeY = 0;
                    (void)fDocument->MakeLimits();
                    h.sizeX = int16_t(std::clamp<int32_t>(fDocument->GetComputedWidth(), 1, 32767));
                    h.sizeY = int16_t(std::clamp<int32_t>(fDocument->GetComputedHeight(), 1, 32767));
                    return true;
                }
                h.sizeAnchor = choice == 1 ? VString() : choices[choice - 1];
                // An automatic or anchored size keeps margins of 20.
                if (h.sizeX > 0 && h.sizeY > 0)
                    h.sizeX = h.sizeY = -20;
                return true;
            };
            break;
        }
        case 101:
            geometry = false;
            change = [&](VIFFLayoutHeader& h) {
                h.windowTitle = command.GetString();
                return true;
            };
            break;
        case 103:
        case 104: {
            // A group by its name in the group menu, or a position.
            int32_t choice = 0;
            if (command.GetJSONValue().IsNumber()) {
                choice = command.GetLong();
            } else {
                const std::vector<VString> choices = GetFormChoices(inID);
                const VString typed = command.GetString();
                for (size_t i = 0; choice == 0 && i < choices.size(); ++i)
                    if (!choices[i].IsEmpty() && choices[i].EqualToString(typed, false))
                        choice = int32_t(i + 1);
            }
            const int32_t group = VIFFLayoutContent::CalcGroupNum(choice);
            if (choice < 1 || size_t(choice) > GetFormChoices(inID).size() || group < INT16_MIN || group > INT16_MAX)
                break;
            geometry = false;
            access = true;
            change = [&, group](VIFFLayoutHeader& h) {
                (inID == 104 ? h.properties.modifpass : h.properties.codepass) = group;
                // A form without form properties takes them, so that the
                // stored form keeps the group.
                if (h.properties.infoVersion == 0)
                    h.properties.infoVersion = 1;
                return true;
            };
            break;
        }
        case 151:
        case 152:
        case 153:
        case 154: {
            if (!lfp_Length(command, length))
                break;
            // A width or height is a positive rule, a margin a rule of 0 or
            // less.
            const int16_t rule = inID <= 152 ? length : int16_t(-length);
            limits = true;
            change = [&, rule](VIFFLayoutHeader& h) {
                ((inID == 151 || inID == 153) ? h.sizeX : h.sizeY) = rule;
                return true;
            };
            break;
        }
        case 155:
        case 156:
        case 163:
        case 168: {
            const bool on = !command.IsNull() && command.GetLong() != 0;
            change = [&, on](VIFFLayoutHeader& h) {
                (inID == 155   ? h.fixedWidth
                 : inID == 156 ? h.fixedHeight
                 : inID == 163 ? h.flagB
                               : h.memorizeGeometry) = on;
                return true;
            };
            break;
        }
        case 113: {
            // On: a new stamp each time, below 2^30 and never 0 (0 reads
            // as off).
            uint32_t stamp = 0;
            if (!command.IsNull() && command.GetLong() != 0)
                while (stamp == 0)
                    stamp = VSystem::Random() & 0x3FFFFFFFu;
            geometry = false;
            change = [stamp](VIFFLayoutHeader& h) {
                h.editStamp = int32_t(stamp);
                return true;
            };
            break;
        }
        case 157:
        case 158:
        case 159:
        case 160:
            if (!lfp_Length(command, length))
                break;
            change = [&, length](VIFFLayoutHeader& h) {
                (inID == 157   ? h.minWidth
                 : inID == 158 ? h.maxWidth
                 : inID == 159 ? h.minHeight
                               : h.maxHeight) = length;
                return true;
            };
            break;
        default:
            break;
    }
    if (!change || !fDocument->ChangeFormSettings(title, geometry, change)) {
        VSound::Beep();
        (void)GetFormProperty(inID, ioCommand);
        return false;
    }
    // The form list's record takes the group at once: the lists of forms
    // follow it without the form being saved.
    if (access) {
        const VIFFFormProperties& props = fDocument->GetHeader().properties;
        (void)fDocument->SetFormListAccess(int16_t(inID == 104 ? props.modifpass : props.codepass), inID == 104);
    }
    Changed();
    if (limits)
        UpdateLimits();
    (void)GetFormProperty(inID, ioCommand);
    return true;
}

std::vector<VString> LayoutEditor::GetFormChoices(::LayoutObject::ObjectProperty inID) const
{
    std::vector<VString> choices;
    if ((inID == 103 || inID == 104) && fDocument != nullptr) {
        // The editor's none entry (string list 679) stands for no group.
        VString none;
        gs(none, 679, 3);
        choices.push_back(none);
        const std::vector<VString> groups = VIFFLayoutContent::GetAccessGroupNames();
        choices.insert(choices.end(), groups.begin(), groups.end());
        return choices;
    }
    if (inID != 150 || fDocument == nullptr)
        return choices;
    VString text;
    gs(text, 803, kLfp_AutomaticSize);
    choices.push_back(text);
    gs(text, 803, kLfp_FixedSize);
    choices.push_back(text);
    // The objects the form's size may follow, pages 0 up, each name once.
    for (int16_t page = 0; page <= fDocument->GetLastPage(); ++page)
        for (::LayoutObject* o = fDocument->GetFirstObject(page); o != nullptr; o = o->GetNextObject())
            if (!o->GetName().IsEmpty() && std::none_of(choices.begin() + 2, choices.end(), [&](const VString& inName) {
                    return inName.EqualToStringRaw(o->GetName());
                }))
                choices.push_back(o->GetName());
    return choices;
}

bool LayoutEditor::SetTaquetFromPL(VJSONLayoutCommand* ioCommand, ::LayoutObject::ObjectProperty inID)
{
    if (fDocument == nullptr || ioCommand == nullptr)
        return false;
    VIFFFormProperties& props = fDocument->GetHeader().properties;
    const int slot = lfp_MarkerSlot(inID);
    const bool inUse = slot >= 0 && lfp_SlotInUse(props, slot);
    auto refuse = [&] {
        VSound::Beep();
        if (inUse)
            ioCommand->SetLong(props.lineArray[size_t(slot)], false);
        else
            ioCommand->SetNull(false);
        return false;
    };
    if (slot < 0 || !IsUnlocked())
        return refuse();
    if (ioCommand->IsNull()) {
        // Removal: a break while another remains, or an extra header. The
        // body, the first header and the footer always stay; a marker
        // not in use has nothing to remove.
        const bool isBreak = slot >= kLfp_SlotFirstBreak && slot < kLfp_SlotFirstExtra;
        if (slot <= kLfp_SlotBody || !inUse || (isBreak && props.breakCount < 2))
            return refuse();
        if (!DeleteTaquet(slot))
            return refuse();
        ++fDocument->GetHeader().geometryStamp;
        return true;
    }
    int32_t low = 0, high = 0;
    lfp_Bounds(props, slot, low, high);
    const int32_t value = ioCommand->GetLong();
    if ((!inUse && !lfp_SlotIsNext(props, slot)) || value < low || value > high || value < 0)
        return refuse();
    if (inUse) {
        if (value != props.lineArray[size_t(slot)] && MoveTaquet(slot, int16_t(value)))
            ++fDocument->GetHeader().geometryStamp;
        return true;
    }
    return AddTaquet(slot, int16_t(value)) || refuse();
}

bool LayoutEditor::SetMethodFlags(::LayoutObject::ObjectProperty inID, const VJSONLayoutCommand* inCommand,
                                  bool inAllEvents)
{
    if (fDocument == nullptr || inCommand == nullptr || inID < kLfp_FirstEvent || inID > kLfp_LastEvent)
        return false;
    const bool on = !inCommand->IsNull() && inCommand->GetLong() == 1;
    return fDocument->ChangeFormSettings(inCommand->GetName(), false, [&](VIFFLayoutHeader& h) {
        if (inAllEvents) {
            // Every event this kind of form offers, or none at all.
            uint64_t events = 0;
            for (int32_t id = kLfp_FirstEvent; on && id <= kLfp_LastEvent; ++id)
                if (CanHandleFormProperty(id) == 1)
                    events |= uint64_t(1) << (id - kLfp_FirstEvent);
            h.events = events;
        } else {
            const uint64_t bit = uint64_t(1) << (inID - kLfp_FirstEvent);
            h.events = on ? h.events | bit : h.events & ~bit;
        }
        return true;
    });
}

void LayoutEditor::UpdateLimits()
{
    if (fDocument == nullptr || !fLimits)
        return;
    if (fDocument->MakeLimits()) {
        ComputeScrollSizes();
        Changed();
    }
}

// ---- The panels

::LayoutObject::ObjectProperty LayoutEditor::GetCurrentProperty() const
{
    // The row the property window's user is on, else the one told last.
    if (const ILayoutPropertyWindow* window = ILayoutPropertyWindow::Get()) {
        const ::LayoutObject::ObjectProperty shown = window->GetCurrentProperty(*this);
        if (shown > 0)
            return shown;
    }
    return fCurrentProperty;
}

bool LayoutEditor::ApplyPanelColor(::LayoutObject::ObjectProperty inID, const VColor& inColor)
{
    VJSONLayoutCommand command(inID);
    command.SetLong(V8ZColor(inColor, 0).ToOldBoxLongColor(), false);
    // The step is named after the property's row, as an edit in the list
    // would name it (the editor's list, else the application's); a colour
    // the list shows in no row of its own by the property's string.
    VString title;
    if (fPropertyList != nullptr)
        title = fPropertyList->GetPropertyName(inID);
    else
        title = LayoutPropertyList().GetPropertyName(inID);
    VString key("PL_prop"), text;
    key += std::to_string(inID).c_str();
    if (title.IsEmpty() && PropList_LocalizeKey(key, text))
        title = text;
    command.SetName(title, VLayoutCommand::kRedrawNone);
    // Through the form: the change is an undo step and marks the form
    // changed, so that closing keeps it.
    if (!fDocument->SetProperty(inID, &command))
        return false;
    Changed();
    UpdatePropertyList(false);
    return true;
}

bool LayoutEditor::DoICPD_ChangeColor(const VColor& inColor)
{
    ::LayoutObject* object = lfp_SingleSelected(fDocument);
    if (object == nullptr || !IsUnlocked())
        return false;
    const ::LayoutObject::ObjectProperty current = GetCurrentProperty();
    ::LayoutObject::ObjectProperty target = -1;
    if (lfp_IsColorProperty(current)) {
        if (!lfp_Has(*object, current))
            return false;
        target = current;
    } else if (lfp_HasFont(*object)) {
        target = 236;
    } else if (lfp_Has(*object, 222)) {
        target = 222;
    } else if (lfp_Has(*object, 224)) {
        target = 224;
    } else {
        return false;
    }
    return ApplyPanelColor(target, inColor);
}

bool LayoutEditor::DoIFPD_ChangeForeColor(const VColor& inColor)
{
    ::LayoutObject* object = lfp_SingleSelected(fDocument);
    if (object == nullptr || !IsUnlocked() || !lfp_Has(*object, 236))
        return false;
    return ApplyPanelColor(236, inColor);
}

bool LayoutEditor::DoIFPD_ChangeDocumentBackColor(const VColor& inColor)
{
    ::LayoutObject* object = lfp_SingleSelected(fDocument);
    if (object == nullptr || !IsUnlocked() || !lfp_HasFont(*object))
        return false;
    return ApplyPanelColor(222, inColor);
}

bool LayoutEditor::GetSelectionColor(VColor& outColor) const
{
    ::LayoutObject* object = lfp_SingleSelected(fDocument);
    if (object == nullptr)
        return false;
    const ::LayoutObject::ObjectProperty current = GetCurrentProperty();
    std::vector<::LayoutObject::ObjectProperty> candidates;
    if (lfp_IsColorProperty(current))
        candidates = {current};
    else if (lfp_HasFont(*object))
        candidates = {236};
    else
        candidates = {222, 224};
    for (::LayoutObject::ObjectProperty id : candidates) {
        if (!lfp_Has(*object, id))
            continue;
        VJSONLayoutCommand value(id);
        if (!VIFFLayoutContent::ObjectGetProperty(*object, id, &value) || value.IsNull())
            return false;
        // Codes above the colours (automatic colours, menu entries) are
        // never shown.
        const auto raw = uint32_t(value.GetLong());
        if (raw > 0xFFFFFF)
            return false;
        V8ZColor color;
        color.FromOldBoxLongColor(int32_t(raw));
        outColor = color.GetColor();
        return true;
    }
    return false;
}

void LayoutEditor::UpdateSystemPicker()
{
    VColorPanel* panel = VColorPanel::Get();
    VColor color;
    if (panel->IsVisible() && GetSelectionColor(color))
        panel->SetColor(color);
}

void LayoutEditor::ShowColorPanel(::LayoutObject::ObjectProperty inID)
{
    ::LayoutObject* object = fDocument != nullptr ? lfp_SingleSelected(fDocument) : nullptr;
    if (object == nullptr)
        return;
    // The text colour of an object without text is its line colour.
    if (inID == 236 && !lfp_Has(*object, 236))
        inID = 224;
    if (inID > 0)
        fCurrentProperty = inID;
    VColorPanel* panel = VColorPanel::Get();
    VColor color = panel->GetColor();
    (void)GetSelectionColor(color);
    panel->Show(color);
    UpdateSystemPicker();
}

}   // namespace ovak
