// The commands on a running form as a whole: whether its window may be
// resized and within which limits, the list of its objects, and the entry
// order of its pages.
#include <algorithm>
#include <vector>

#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/commands/VFormLanguageCommands.h"
#include "forms/records/VFormRecords.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "language/definition/VCommandRegistration.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;

namespace {

constexpr int16_t kErr_OutOfRange = 53;

VFormContext_runtime* CommandForm(runtime8zLink* inLink)
{
    return VFormContext_runtime::From(GetCommandFormContext(inLink));
}

// ---------------------------------------------------------------------------
// Resizing

// Set form horizontal resizing (892) and vertical (893): resizable
// {; minimum {; maximum}}, in a data entry. A limit outside 0 to 32767
// raises error 53 and changes nothing.
void do_SetFormResizable(runtime8zLink* inLink)
{
    VFormContext_runtime* form = CommandForm(inLink);
    debut* header = form != nullptr && form->GetZ() != nullptr ? form->GetHeader() : nullptr;
    if (header == nullptr)
        return;
    const bool resizable = GetBoolParam(inLink, 1);
    int32_t minimum = 0, maximum = 0;
    const bool withMinimum = GetLongOptParam(inLink, 2, minimum);
    const bool withMaximum = withMinimum && GetLongOptParam(inLink, 3, maximum);
    if ((withMinimum && (minimum < 0 || minimum > 32767)) || (withMaximum && (maximum < 0 || maximum > 32767))) {
        SyntaxError(inLink->fBlock, kErr_OutOfRange);
        return;
    }
    const bool horizontal = inLink->fCommandNumber == 892;
    (horizontal ? header->fixedWidth : header->fixedHeight) = resizable ? 0 : 1;
    if (withMinimum)
        (horizontal ? header->minWidth : header->minHeight) = int16_t(minimum);
    if (withMaximum)
        (horizontal ? header->maxWidth : header->maxHeight) = int16_t(maximum);
    form->ObjectDesignBoundsChanged(nullptr);
}

// Get horizontal resizing (1077) and vertical (1078): out resizable
// {; out minimum {; out maximum}}.
void do_GetResizing(runtime8zLink* inLink)
{
    VFormContext_runtime* form = CommandForm(inLink);
    const debut* header = form != nullptr ? form->GetHeader() : nullptr;
    if (header == nullptr)
        return;
    const bool horizontal = inLink->fCommandNumber == 1077;
    SetBoolParam(inLink, 1, (horizontal ? header->fixedWidth : header->fixedHeight) == 0);
    if (inLink->fParameterCount >= 2)
        SetLongParam(inLink, 2, horizontal ? header->minWidth : header->minHeight);
    if (inLink->fParameterCount >= 3)
        SetLongParam(inLink, 3, horizontal ? header->maxWidth : header->maxHeight);
}

// ---------------------------------------------------------------------------
// Objects

// Get form objects(names {; pointers {; pages}} {; option or *}): the
// objects in page and object order. Options: 1 and 5 (also '*') the
// objects of the current page (page 0 included), 2, 3, 6 and 7 (the
// default) those of every page, 4 only the objects that come from an
// inherited form, which running forms merge into their own. Pointers are
// not built for running objects: that array is emptied.
void do_GetFormObjects(runtime8zLink* inLink)
{
    VFormContext_runtime* form = CommandForm(inLink);
    if (form == nullptr) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    int32_t option = 6;
    int arrays = inLink->fParameterCount;
    if (arrays >= 2) {
        if (IsStarParam(inLink, arrays)) {
            option = 5;
            --arrays;
        } else if (IsNumericalKind(GetParamKind(inLink, arrays)) && !IsArrayKind(GetParamKind(inLink, arrays))) {
            const int32_t value = GetLongParam(inLink, arrays);
            if (value >= 1 && value <= 7) {
                option = value;
                --arrays;
            }
        }
    }
    arrays = std::min(arrays, 3);
    std::vector<VString> names;
    std::vector<VString> sources;
    std::vector<int32_t> pages;
    if (option != 4) {
        const bool currentPageOnly = (option & 3) == 1;
        VFormObjectIterator objects(form);
        while (VFormObject* object = objects.Next()) {
            auto* runtime = dynamic_cast<VFormObject_runtime*>(object);
            if (runtime == nullptr)
                continue;
            if (currentPageOnly && runtime->GetPage() != 0 && runtime->GetPage() != form->GetCurrentPage())
                continue;
            names.push_back(runtime->GetName());
            const lienobj* record = runtime->GetActiveRecord();
            sources.push_back(record != nullptr ? record->dataSource : VString());
            pages.push_back(runtime->GetPage());
        }
    }
    bool ok = true;
    static const uint8_t kKinds[] = {CV_StrUnicodeArray, CV_PointerArray, CV_LongArray};
    for (int i = 1; i <= arrays && ok; ++i) {
        VDataSource_array_link array(inLink, i, false);
        ok = array.ResizeForKindAndReport(0, kKinds[i - 1], 0, true);
        for (size_t n = 0; ok && n < names.size(); ++n) {
            if (i == 1) {
                ok = array.AddString(names[n]) == 0;
            } else if (i == 2) {
                // A pointer to the object's variable or field; nil for an
                // object bound to an expression or to nothing.
                int16_t error = 0;
                VRefPtr<V8ZPointer> pointer;
                if (!sources[n].IsEmpty())
                    pointer.Adopt(V8ZPointer::CreateFromString(inLink->GetLanguageContext(), sources[n], error));
                if (error != 0)
                    pointer = nullptr;
                ok = array.AddPointer(pointer.Get()) == 0;
            } else {
                ok = array.AddLong(pages[n]) == 0;
            }
        }
        ok = ok && array.Flush() == 0;
    }
    valuecmds::SetOK(inLink, ok);
}

// ---------------------------------------------------------------------------
// Entry order

// Form set entry order(names {; page}): the entry order of the current
// page, or of the page given.
void do_FormSetTabOrder(runtime8zLink* inLink)
{
    VFormContext_runtime* form = CommandForm(inLink);
    debut* header = form != nullptr ? form->GetHeader() : nullptr;
    if (header == nullptr || inLink->fParameterCount > 2)
        return;
    const int32_t page = inLink->fParameterCount == 2 ? GetLongParam(inLink, 2) : form->GetCurrentPage();
    if (page < 0 || page > header->lastPage)
        return;
    VDataSource_array_link array(inLink, 1, true);
    const int32_t count = array.GetTarget() != nullptr ? array.GetCount() : -1;
    if (count < 0) {
        SyntaxError(inLink->fBlock, 54);
        return;
    }
    std::vector<VString> names;
    for (int32_t i = 1; i <= count; ++i) {
        VString name;
        if (array.GetString(i, name) == 0)
            names.push_back(name);
    }
    header->EntryOrder(int16_t(page)) = std::move(names);
    form->GetTabOrder().Rebuild();
}

// Form get entry order(names {; page or *}): the order set for the
// current page or the page given; with '*' the order the current page
// uses; with more parameters nothing (an empty array).
void do_FormGetTabOrder(runtime8zLink* inLink)
{
    VFormContext_runtime* form = CommandForm(inLink);
    debut* header = form != nullptr ? form->GetHeader() : nullptr;
    if (header == nullptr)
        return;
    VDataSource_array_link array(inLink, 1, false);
    if (!array.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true))
        return;
    std::vector<VString> names;
    if (inLink->fParameterCount == 2 && IsStarParam(inLink, 2)) {
        for (const VFormObject_runtime* object : form->GetTabOrder().GetOrder())
            names.push_back(object->GetName());
    } else if (inLink->fParameterCount <= 2) {
        const int32_t page = inLink->fParameterCount == 2 ? GetLongParam(inLink, 2) : form->GetCurrentPage();
        if (header->entryOrders != nullptr) {
            auto it = header->entryOrders->find(int16_t(page));
            if (it != header->entryOrders->end())
                names = it->second;
        }
    }
    for (const VString& name : names)
        if (array.AddString(name) != 0)
            break;
    (void)array.Flush();
}

// The name of the command's form, "" outside one.
void do_getNameOfCurrentForm(runtime8zLink* inLink)
{
    VFormContext_runtime* form = CommandForm(inLink);
    returnString(inLink, form != nullptr ? form->GetFormName() : VString());
}

// The data object the form was opened with, none without one.
void do_CurrentForm(runtime8zLink* inLink)
{
    VFormContext_runtime* form = CommandForm(inLink);
    returnJSONObject(inLink, form != nullptr ? form->GetFormData() : nullptr);
}

}   // namespace

void InstallFormPropertyCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {892, &do_SetFormResizable}, {893, &do_SetFormResizable},      {898, &do_GetFormObjects},
        {1077, &do_GetResizing},     {1078, &do_GetResizing},          {1468, &do_FormSetTabOrder},
        {1469, &do_FormGetTabOrder}, {1298, &do_getNameOfCurrentForm}, {1466, &do_CurrentForm},
    };
    AddCommandHandlers(kHandlers);
}
