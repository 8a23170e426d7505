// The commands on a running form as a whole: whether its window may be
// resized and within which limits, the list of its objects, and the entry
// order of its pages.
#include <algorithm>
#include <vector>

#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "database/VCurrentForm.h"
#include "database/VDB8ZTableProxy.h"
#include "forms/commands/detail/VFormCommandTarget.h"
#include "forms/commands/VFormLanguageCommands.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/printing/VFormPrinting.h"
#include "forms/printing/VPrintingFormContext.h"
#include "forms/records/VFormInfo.h"
#include "forms/records/VFormRecords.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/runtime/detail/VFormObject_Subform.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VPictureValue.h"
#include "values/calling/VTableParams.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;
using formcmd::CommandForm;

namespace {

constexpr int16_t kErr_OutOfRange = 53;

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
    const bool withMinimum = bool(GetLongOptParam(inLink, 2, minimum));
    const bool withMaximum = withMinimum && GetLongOptParam(inLink, 3, maximum);
    if ((withMinimum && (minimum < 0 || minimum > 32767)) || (withMaximum && (maximum < 0 || maximum > 32767))) {
        SyntaxError(inLink->fBlock, kErr_OutOfRange);
        return;
    }
    const bool horizontal = inLink->fCommandNumber == kCmd_SetFormResizable;
    if (withMinimum)
        (horizontal ? header->minWidth : header->minHeight) = int16_t(minimum);
    if (withMaximum)
        (horizontal ? header->maxWidth : header->maxHeight) = int16_t(maximum);
    if (horizontal)
        form->SetResizableHorizontally(resizable);
    else
        form->SetResizableVertically(resizable);
}

// Get horizontal resizing (1077) and vertical (1078): out resizable
// {; out minimum {; out maximum}}.
void do_GetResizing(runtime8zLink* inLink)
{
    VFormContext_runtime* form = CommandForm(inLink);
    const debut* header = form != nullptr ? form->GetHeader() : nullptr;
    if (header == nullptr)
        return;
    const bool horizontal = inLink->fCommandNumber == kCmd_GetHorizontalResizing;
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
// The data object of the command's form; a form shown in a subform
// without one of its own has the object its container's variable holds.
void do_CurrentForm(runtime8zLink* inLink)
{
    VFormContext_runtime* form = CommandForm(inLink);
    if (form != nullptr && form->GetFormData() == nullptr)
        if (VFormObject_Subform* container = GetContainerSubform(form)) {
            VJSONObject* held = nullptr;
            if (VDataSource* source = container->GetDataSource();
                source != nullptr && source->RetainJSONObject(held) == kDS_OK && held != nullptr) {
                VRefPtr<VJSONObject> object = AdoptRef(held);
                returnJSONObject(inLink, object.Get());
                return;
            }
        }
    returnJSONObject(inLink, form != nullptr ? form->GetFormData() : nullptr);
}

// ---------------------------------------------------------------------------
// Forms as a whole

// The form a command designates from its first parameter (a table, then a
// form object or name), retained; null, with error 81 raised by the
// parser, when no form is found. outNext is the next parameter.
VFormInfo* RetainDesignatedForm(runtime8zLink* inLink, int& outNext, bool inInHost = false)
{
    VCurrentForm form(inInHost ? inLink->GetHostDatabase() : tableparams::Database(inLink));
    int16_t table = 0;
    const int first = tableparams::IsTableParam(inLink, 1, &table) ? 2 : 1;
    VFormInfo* info = nullptr;
    if (first <= inLink->fParameterCount && GetParamKind(inLink, first) == CV_Object) {
        // A form definition object, of the table when one is given. The
        // loader resolves the description in place: it reads a copy, and
        // the caller's object is left as it was.
        VRefPtr<VJSONObject> object = AdoptRef(RetainJSONObjectParam(inLink, first, true));
        outNext = first + 1;
        if (!object)
            return nullptr;
        if (table > 0)
            form.SetCritRoot(tableparams::TableProxy(inLink, table));
        V8ZDatabase* database = form.GetDatabase() != nullptr ? form.GetDatabase() : inLink->GetHostDatabase();
        VJSONCloner cloner;
        VJSONValue copy;
        if (cloner.CloneObject(object.Get(), copy) == VE_OK && copy.GetObject() != nullptr)
            info = VJSONFormLoader::CreateFormInfo(database, form.GetCritRoot(), nullptr, copy.GetObject());
    } else {
        outNext = ParseFirstFormParam(inLink, false, false, form, true);
        if (!form.IsDefined())
            return nullptr;
        V8ZDatabase* database = form.GetDatabase() != nullptr ? form.GetDatabase() : inLink->GetHostDatabase();
        info = VJSONFormLoader::CreateFormInfo(database, form.GetCritRoot(), nullptr, form.GetFormName());
    }
    if (info != nullptr && info->GetJSONForm() == nullptr) {
        info->Release();
        info = nullptr;
    }
    return info;
}

// A temporary form context holding the designated form; null when the
// form does not load.
std::unique_ptr<VFormContext_runtime> LoadDesignatedForm(runtime8zLink* inLink, int& outNext)
{
    VRefPtr<VFormInfo> info = AdoptRef(RetainDesignatedForm(inLink, outNext));
    if (!info)
        return nullptr;
    auto* form = const_cast<VJSONForm*>(info->GetJSONForm());
    auto context =
        std::make_unique<VFormContext_runtime>(form->GetDatabase(), form->GetTable(), inLink->GetLanguageContext());
    if (!context->LoadForm(form) || context->GetHeader() == nullptr)
        return nullptr;
    return context;
}

// Unloads the process's current form: its unload event runs first when
// its load event ran.
void UnloadCurrentForm(VDBLanguageContext* inContext)
{
    VFormContext_runtime* form = VFormContext_runtime::GetLoadedForm(inContext);
    if (form == nullptr)
        return;
    if (VFormContext_runtime::LoadedFormRunsEvents(inContext))
        form->RunEventForAllObjects(24);
    VFormContext_runtime::SetLoadedForm(inContext, nullptr, false);
}

// Load form({table;} form {; *}): the form becomes the process's current
// form, replacing (and unloading) the one before. With a print job open it
// is a printing form, its page opened, and its load event runs now (its
// unload event then runs when it is unloaded); a printing error is raised.
// With '*' a component's form is looked up in the host database.
void do_LoadForm(runtime8zLink* inLink)
{
    VDBLanguageContext* language = inLink->GetLanguageContext();
    int next = 1;
    const bool inHost = inLink->fParameterCount >= 2 && IsStarParam(inLink, inLink->fParameterCount);
    VRefPtr<VFormInfo> info = AdoptRef(RetainDesignatedForm(inLink, next, inHost));
    if (!info)
        return;
    UnloadCurrentForm(language);
    auto* definition = const_cast<VJSONForm*>(info->GetJSONForm());
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    const bool printing = manager.IsPrintingJobOpen();
    std::unique_ptr<VFormContext_runtime> form;
    if (printing)
        form = std::make_unique<VPrintingFormContext>(definition->GetDatabase(), definition->GetTable(), language);
    else
        form = std::make_unique<VFormContext_runtime>(definition->GetDatabase(), definition->GetTable(), language);
    if (!form->LoadForm(definition))
        return;
    VFormContext_runtime* loaded = form.get();
    VFormContext_runtime::SetLoadedForm(language, std::move(form), printing);
    if (printing) {
        if (!manager.IsPageOpened())
            (void)manager.OpenDocPage();
        loaded->RunEventForAllObjects(1);
        RaisePrintError();
    }
}

// Unload form: the current form goes, after its unload event when its
// load event ran.
void do_UnloadForm(runtime8zLink* inLink) { UnloadCurrentForm(inLink->GetLanguageContext()); }

// Get table of current form: a pointer to the table of the command's
// form, Nil for a project form and outside forms.
void do_getTableOfCurrentForm(runtime8zLink* inLink)
{
    VFormContext_runtime* form = CommandForm(inLink);
    VRefPtr<V8ZPointer> pointer;
    if (form != nullptr && form->GetTable() != nullptr)
        pointer = AdoptRef(V8ZPointer::CreateFieldPointer(form->GetTable()->GetTableNumber(), 0));
    returnPointer(inLink, pointer.Get());
}

// Get form property({table;} form; property; value): property 0 gives 1
// for a form laid out left to right (forms here always are), 0 for right
// to left; other properties set nothing. The value must be numeric
// (error 7).
void do_GetFormProperty(runtime8zLink* inLink)
{
    int next = 1;
    VRefPtr<VFormInfo> info = AdoptRef(RetainDesignatedForm(inLink, next));
    if (!info || next + 1 > inLink->fParameterCount)
        return;
    if (GetLongParam(inLink, next) != 0)
        return;
    switch (GetParamKind(inLink, next + 1)) {
        case 1:
        case 8:
        case 9:
        case 25:
        case 27:
        case 28:
            SetLongParam(inLink, next + 1, 1);
            break;
        default:
            SyntaxError(inLink->fBlock, 7);
            break;
    }
}

// Get form properties({table;} form; width; height {; pages {; fixed width
// {; fixed height {; title}}}}): the size the form's settings give it and
// its record's settings, each output written only when given; nothing for
// a form that does not load.
void do_GetFormProperties(runtime8zLink* inLink)
{
    int next = 1;
    std::unique_ptr<VFormContext_runtime> form = LoadDesignatedForm(inLink, next);
    if (!form)
        return;
    const debut* header = form->GetHeader();
    const VPoint size = form->ComputeFormVirtualSize();
    const int count = inLink->fParameterCount;
    if (next <= count)
        SetLongParam(inLink, next, int32_t(size.x));
    if (next + 1 <= count)
        SetLongParam(inLink, next + 1, int32_t(size.y));
    if (next + 2 <= count)
        SetLongParam(inLink, next + 2, form->GetPageCount());
    if (next + 3 <= count)
        SetBoolParam(inLink, next + 3, header->fixedWidth != 0);
    if (next + 4 <= count)
        SetBoolParam(inLink, next + 4, header->fixedHeight != 0);
    if (next + 5 <= count)
        SetStringParam(inLink, next + 5, header->windowTitle);
}

// Set form size(horizontal; vertical {; *}) or (object; horizontal;
// vertical), in a data entry: a fixed size, margins around the objects
// (with '*'), or margins beyond a sizing object. A value outside 0 to
// 32000, or an empty object name, raises error 53 and changes nothing.
void do_SetFormSizingOptions(runtime8zLink* inLink)
{
    VFormContext_runtime* form = CommandForm(inLink);
    debut* header = form != nullptr && form->GetZ() != nullptr ? form->GetHeader() : nullptr;
    if (header == nullptr || inLink->fParameterCount < 2)
        return;
    const bool byObject = !IsNumericalKind(GetParamKind(inLink, 1));
    VString anchor;
    int first = 1;
    if (byObject) {
        if (!GetStringParam(inLink, 1, anchor))
            return;
        first = 2;
    }
    const int32_t h = GetLongParam(inLink, first);
    const int32_t v = GetLongParam(inLink, first + 1);
    if (h < 0 || h > 32000 || v < 0 || v > 32000 || (byObject && anchor.IsEmpty())) {
        SyntaxError(inLink->fBlock, kErr_OutOfRange);
        return;
    }
    const bool margins = byObject || (inLink->fParameterCount >= 3 && IsStarParam(inLink, 3));
    header->sizeAnchor = anchor;
    header->sizeX = int16_t(margins ? -h : h);
    header->sizeY = int16_t(margins ? -v : v);
    form->ObjectDesignBoundsChanged(nullptr);
}

// Get description(name): a new object describing the first object of the
// running form whose name matches (the at sign a wildcard); none when
// nothing matches.
void do_GetFormObjectDescription(runtime8zLink* inLink)
{
    VFormContext_runtime* form = CommandForm(inLink);
    VString name;
    if (!GetStringParam(inLink, 1, name))
        return;
    VRefPtr<VJSONObject> description;
    if (form != nullptr) {
        formcmd::Target target;
        target.fRef = AdoptRef(new VFormObjectRef(name));
        target.fForm = form;
        VFormObject_runtime* object = formcmd::First(target);
        if (auto* grid = dynamic_cast<VFormListBox*>(object)) {
            // The list box, or the column, header or footer the name designates.
            description = AdoptRef(grid->RetainJSONDescription(target.fRef.Get()));
        } else if (auto* subform = dynamic_cast<VFormObject_Subform*>(object)) {
            description = AdoptRef(subform->RetainJSONDescription());
        } else if (auto* control = dynamic_cast<VFormObject_Control*>(object)) {
            // Entries and every other control of an active object record;
            // the areas of other records by what every object has.
            description = AdoptRef(control->RetainJSONDescription());
            if (!description)
                description = AdoptRef(control->RetainBaseJSONDescription());
        } else if (object != nullptr) {
            // Kinds that add to what every object has (plug-in areas);
            // objects built from records without a definition (binary
            // forms) describe themselves too.
            description = AdoptRef(object->RetainOwnJSONDescription());
            if (!description)
                description = AdoptRef(object->RetainBaseJSONDescription());
        }
    }
    returnJSONObject(inLink, description.Get());
}

// Duplicate object(target {; name {; pointer {; entry-order neighbour {;
// four longints {; *}}}}}): a copy of the first designated object, its
// place given absolutely (with '*') or as offsets from the source (left
// and right move by the first, top and bottom by the second, right and
// bottom grow by the third and fourth). OK 1 when the copy exists.
void do_DuplicateObject(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    formcmd::Target target = formcmd::ReadTarget(inLink);
    VFormObject_runtime* source = formcmd::First(target);
    auto* form = source != nullptr ? VFormContext_runtime::From(source->GetFormContext()) : nullptr;
    if (form == nullptr)
        return;
    if (dynamic_cast<VPrintingFormContext*>(form) != nullptr) {
        (void)ThrowError8Z(inLink->GetCalcBlock(), -10601, 91, 122, nullptr);
        return;
    }
    // Not while the form loads or unloads the objects, nor from the
    // object's own method while it opens, closes or is validated.
    VRefPtr<VJSONObject> event = AdoptRef(form->RetainFormEvent());
    double code = 0;
    if (event)
        (void)event->GetPropertyAsNumber(VString("code"), code);
    const int32_t eventCode = int32_t(code);
    static const int32_t kRefusedForSelf[] = {1, 5, 6, 7, 11, 12, 24, 27};
    static const int32_t kRefused[] = {11, 12, 24};
    const bool self = form->GetEventObject() == source;
    if (self ? std::find(std::begin(kRefusedForSelf), std::end(kRefusedForSelf), eventCode) != std::end(kRefusedForSelf)
             : std::find(std::begin(kRefused), std::end(kRefused), eventCode) != std::end(kRefused))
        return;

    const int count = inLink->fParameterCount;
    int next = target.fNext;
    VDuplicateFromObjectParam params;
    bool withNeighbour = false;
    VString neighbour;
    if (next <= count) {
        if (!GetStringParam(inLink, next++, params.fName)) {
            valuecmds::SetOK(inLink, false);
            return;
        }
        if (next <= count) {
            const uint8_t kind = GetParamKind(inLink, next);
            if (kind == CV_LegacyPtr || kind == CV_Pointer)
                params.fDataSource = AdoptRef(CreateDataSourceFromPointerParam(inLink, next));
            ++next;
        }
        if (next <= count) {
            if (IsAlphaKind(GetParamKind(inLink, next))) {
                if (!GetStringParam(inLink, next, neighbour)) {
                    valuecmds::SetOK(inLink, false);
                    return;
                }
                withNeighbour = true;
            }
            ++next;
        }
    }
    if (next + 3 <= count) {
        int32_t p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = GetLongParam(inLink, next + i);
        const bool absolute = next + 4 <= count && IsStarParam(inLink, next + 4);
        if (absolute || p[0] != 0 || p[1] != 0 || p[2] != 0 || p[3] != 0) {
            const formcmd::Edges e = formcmd::MovedEdges(source->GetDesignRect(), p, absolute);
            params.fHasRect = true;
            params.fRect = VRect{e.fLeft, e.fTop, e.fRight - e.fLeft, e.fBottom - e.fTop};
        }
    }
    VFormObject_runtime* copy = source->Duplicate(params);
    if (copy == nullptr)
        return;
    // Its place among the objects of its page (drawing order).
    if (withNeighbour)
        form->PlaceDuplicatedObject(copy, neighbour);
    // Its place in the entry order: after the neighbour, first for
    // ";FirstObject", last (as made) otherwise.
    debut* header = form->GetHeader();
    if (withNeighbour && !neighbour.IsEmpty() && header != nullptr) {
        const int16_t page = int16_t(copy->GetPage() == 0 ? form->GetCurrentPage() : copy->GetPage());
        std::vector<VString>& order = header->EntryOrder(page);
        if (order.empty())
            for (const VFormObject_runtime* object : form->GetTabOrder().GetOrder())
                if (object != copy)
                    order.push_back(object->GetName());
        std::erase_if(order, [&](const VString& n) { return n.EqualToStringRaw(copy->GetName()); });
        auto at = order.end();
        if (neighbour.EqualToStringRaw(VString(";FirstObject"))) {
            at = order.begin();
        } else {
            auto found = std::find_if(order.begin(), order.end(),
                                      [&](const VString& n) { return n.EqualToStringRaw(neighbour); });
            if (found != order.end())
                at = found + 1;
        }
        order.insert(at, copy->GetName());
        form->GetTabOrder().Rebuild();
    }
    if (copy->GetPage() == 0 || copy->GetPage() == form->GetCurrentPage())
        (void)form->ExecuteCycle(1, copy);
    copy->RequestInval();
    valuecmds::SetOK(inLink, true);
}

// Form screenshot(picture) gives the command's form as it shows;
// ({table;} form; picture {; page}) a designated form's page (1 unless
// told), drawn off screen.
void do_FormScreenShot(runtime8zLink* inLink)
{
    if (inLink->fParameterCount <= 1) {
        VFormContext_runtime* form = CommandForm(inLink);
        std::unique_ptr<VPicture> picture(form != nullptr ? form->TakeScreenshot() : nullptr);
        if (picture)
            (void)SetVPictureParam(inLink, 1, *picture);
        return;
    }
    int next = 1;
    std::unique_ptr<VFormContext_runtime> form = LoadDesignatedForm(inLink, next);
    if (!form || next > inLink->fParameterCount)
        return;
    int32_t page = 1;
    if (next + 1 <= inLink->fParameterCount && IsNumericalKind(GetParamKind(inLink, next + 1)))
        page = GetLongParam(inLink, next + 1);
    if (page < 0 || page > form->GetPageCount())
        return;
    // Page 0 shows the objects common to every page alone.
    if (page >= 1 && page != form->GetCurrentPage() && !form->GotoPage(page))
        return;
    std::unique_ptr<VPicture> picture(form->TakeScreenshot());
    if (picture)
        (void)SetVPictureParam(inLink, next, *picture);
}
}   // namespace

void InstallFormPropertyCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_SetFormResizable, &do_SetFormResizable},
        {kCmd_GetFormResizable, &do_SetFormResizable},
        {kCmd_GetFormObjects, &do_GetFormObjects},
        {kCmd_GetHorizontalResizing, &do_GetResizing},
        {kCmd_GetVerticalResizing, &do_GetResizing},
        {kCmd_FormSetTabOrder, &do_FormSetTabOrder},
        {kCmd_FormGetTabOrder, &do_FormGetTabOrder},
        {kCmd_GetNameOfCurrentForm, &do_getNameOfCurrentForm},
        {kCmd_CurrentForm, &do_CurrentForm},
        {kCmd_GetTableOfCurrentForm, &do_getTableOfCurrentForm},
        {kCmd_GetFormProperty, &do_GetFormProperty},
        {kCmd_GetFormProperties, &do_GetFormProperties},
        {kCmd_SetFormSizingOptions, &do_SetFormSizingOptions},
        {kCmd_DuplicateObject, &do_DuplicateObject},
        {kCmd_FormScreenShot, &do_FormScreenShot},
        {kCmd_LoadForm, &do_LoadForm},
        {kCmd_UnloadForm, &do_UnloadForm},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivateHandlers[] = {
        {kPrivateCmd_ObjectGetDescription, &do_GetFormObjectDescription},
    };
    AddPrivateCommandHandlers(kPrivateHandlers);
}
