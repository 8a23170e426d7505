// The form event table of JSON forms and the "events" arrays read into and
// written from event flag sets. The table is a constant array; its name
// index is built during static initialisation, before main and any task.
#include <cmath>
#include <string>
#include <unordered_map>

#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormBuild.h"
#include "forms/model/VJSONFormKeys.h"
#include "platform/core/VJSONValue.h"

namespace ovak {

namespace {

// Index = event code; codes 0 and 55 have no name.
constexpr const char* kEventNames[VJSONForm::kLastFormEvent + 1] = {
    "",
    "onLoad", "onMouseUp", "onValidate", "onClick", "onHeader",
    "onPrintingBreak", "onPrintingFooter", "onDisplayDetail", "onTLReady", "onOutsideCall",
    "onActivate", "onDeactivate", "onDoubleClick", "onLosingFocus", "onGettingFocus",
    "onDrop", "onBeforeKeystroke", "onMenuSelect", "onPluginArea", "onDataChange",
    "onDragOver", "onCloseBox", "onPrintingDetail", "onUnload", "onOpenDetail",
    "onCloseDetail", "onTimer", "onAfterKeystroke", "onResize", "onAfterSort",
    "onSelectionChange", "onColumnMove", "onColumnResize", "onRowMove", "onMouseEnter",
    "onMouseLeave", "onMouseMove", "onAlternateClick", "onLongClick", "onLoadRecord",
    "onBeforeDataEntry", "onHeaderClick", "onExpand", "onCollapse", "onAfterEdit",
    "onBeginDragOver", "onBeginURLLoading", "onURLResourceLoading", "onEndURLLoading", "onURLLoadingError",
    "onURLFiltering", "onOpenExternalLink", "onWindowOpeningDenied", "onBoundVariableChange", "",
    "onPageChange", "onFooterClick", "onDeleteAction", "onScroll", "onRowResize",
};

const std::unordered_map<std::string, int>& EventCodes()
{
    static const std::unordered_map<std::string, int> sCodes = [] {
        std::unordered_map<std::string, int> codes;
        for (int code = 1; code <= VJSONForm::kLastFormEvent; ++code)
            if (kEventNames[code][0] != 0)
                codes.emplace(kEventNames[code], code);
        return codes;
    }();
    return sCodes;
}

// Builds the index at start-up, so no task ever builds it on first use.
[[maybe_unused]] const bool sEventIndexBuilt = !EventCodes().empty();

}  // namespace

bool VJSONForm::GetFormEventName(int inCode, VString& outName)
{
    if (inCode < 1 || inCode > kLastFormEvent) {
        outName.Clear();
        return false;
    }
    outName = VString(kEventNames[inCode]);
    return true;
}

int VJSONForm::GetFormEventCode(const VString& inName)
{
    // Event names are US-ASCII: such a name is its own UTF-8 text.
    std::string key;
    const UniChar* units = inName.GetCPointer();
    for (VIndex i = 0; i < inName.GetLength(); ++i) {
        if (units[i] >= 0x80) {
            key = inName.ToStdString();
            break;
        }
        key.push_back(char(units[i]));
    }
    auto it = EventCodes().find(key);
    return it == EventCodes().end() ? 0 : it->second;
}

bool VJSONForm::GetScriptFlags(const VJSONObject* inJSON, VBitField<64>& ioFlags)
{
    if (inJSON == nullptr)
        return false;
    VJSONValue events;
    if (!jsonform::Value(inJSON, VJSONFormKeys::events, events) || !events.IsArray())
        return false;
    const VJSONArray* list = events.GetArray();
    for (size_t i = 0; i < list->GetCount(); ++i) {
        const VJSONValue* entry = list->GetAtPtr(i);
        if (const VString* name = entry->GetStringPtr()) {
            if (int code = GetFormEventCode(*name))
                ioFlags.Set(size_t(code));
        } else if (entry->IsNumber()) {
            double n = entry->GetNumber();
            if (n >= 1 && n <= kLastFormEvent && n == std::floor(n))
                ioFlags.Set(size_t(n));
        }
    }
    return true;
}

void VJSONForm::ConvertScriptFlagsToJSON(const VBitField<64>& inFlags, VJSONObject* ioJSON)
{
    if (ioJSON == nullptr)
        return;
    VRefPtr<VJSONArray> names(new VJSONArray, false);
    for (int code = 1; code <= kLastFormEvent; ++code)
        if (inFlags.IsSet(size_t(code)) && kEventNames[code][0] != 0)
            (void)names->Push(VJSONValue(VString(kEventNames[code])));
    if (!names->IsEmpty())
        (void)ioJSON->SetProperty(VJSONFormKeys::events, VJSONValue(names.Get()));
}

}  // namespace ovak
