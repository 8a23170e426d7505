// The area objects of JSON forms: styled-document areas, web and view
// areas, subforms, plug-in areas and the record of list boxes.
#include <cstring>
#include <new>
#include <string>

#include "forms/model/VJSONFormBuild.h"
#include "forms/records/VDragDropSettings.h"
#include "platform/core/VBase64Coder.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/MacHandles.h"
#include "values/EntryAttributes8Z.h"
#include "values/VTree.h"

namespace ovak {

using namespace jsonform;
namespace K = VJSONFormKeys;

namespace {

// The identifier of the built-in list view plug-in area.
const char* const kListViewPluginKind = "com.eightz.listview";

// The custom properties of a plug-in area as a handle of bytes: an object
// as its JSON text (UTF-8), a string as base64; null for anything else or
// a string that is not valid base64.
char** CustomProperties(const VJSONObject* inDefinition)
{
    // Both accepted forms end up in bytes, so the size check and the copy into a handle are
    // written once. A missing property leaves by the same null result as a value of the wrong
    // type, so callers cannot tell the two apart.
    VJSONValue value;
    if (!inDefinition->GetProperty(K::customProperties, value))
        return nullptr;
    std::string bytes;
    if (const VJSONObject* object = value.GetObject()) {
        VString text;
        VJSONWriter writer(kJSONWriter_EscapeControls);
        if (writer.StringifyObject(object, text) != VE_OK)
            return nullptr;
        bytes = text.ToStdString();
    } else if (const VString* text = value.GetStringPtr()) {
        // The text only carries the encoding; the handle gets the decoded bytes. "AQID", for
        // example, gives a handle of three bytes: 1, 2, 3.
        std::string encoded = text->ToStdString();
        VMemoryBuffer<> decoded;
        if (!Base64Coder::Decode(encoded.data(), encoded.size(), decoded))
            return nullptr;
        // The length is passed explicitly because decoded data may contain zero bytes, at which a
        // plain C string copy would stop.
        bytes.assign(static_cast<const char*>(decoded.GetDataPtr()), size_t(decoded.GetDataSize()));
    } else {
        return nullptr;
    }
    // nouvhandle takes a signed 32-bit size, so anything longer is refused before the cast below
    // could change its value.
    if (bytes.size() > size_t(INT32_MAX))
        return nullptr;
    char** handle = nouvhandle(int32_t(bytes.size()));
    // Empty data still yields a handle, of size zero, and skips the copy. The bytes get no
    // terminating zero, so a reader must go by the handle's size.
    if (handle != nullptr && !bytes.empty())
        std::memcpy(*handle, bytes.data(), bytes.size());
    return handle;
}

// Ordinary (not raw) comparison of a key's word.
bool IsLike(const VJSONObject* inJSON, const VString& inKey, const char* inWord)
{
    // A key that String cannot read as text counts as no match; the comparison runs only once text
    // has been filled.
    VString text;
    return String(inJSON, inKey, text) && text.EqualToString(VString(inWord), false);
}

}  // namespace

// Builds the record of a styled-document area in stages: the record and its handle, the entry
// attributes in a handle of their own, the properties common to form objects, then the document
// style. Style values that the definition leaves out keep what the new record already holds.
// Returns null if the record, its handle or the entry attributes cannot be allocated.
obj** VJSONForm::CreateObjWrite(const VString& inName, const VJSONObject* inDefinition) const
{
    writeobj* area = new (std::nothrow) writeobj();
    if (area == nullptr) {
        // -108 is the classic Mac OS code for a full memory heap.
        erreure = -108;
        return nullptr;
    }
    initNewObjHandle(area);
    area->type = kObjType_StyledArea;
    obj** handle = MakeObjHandle(area);
    if (handle == nullptr)
        return nullptr;
    // The entry attributes must exist before GetInputCommonAttributes fills them and before the
    // drop default further down reads them.
    area->entryAttributes = newsatt();
    if (area->entryAttributes == nullptr) {
        // From here on the record belongs to its handle, so giving up means disposing of the
        // handle and not deleting area.
        DisposeObjHandle(handle);
        return nullptr;
    }
    GetCommonAttributes(handle, inDefinition, inName);
    GetBounds(inDefinition, area->bounds, nullptr);
    (void)GetDataSource(inDefinition, 38, area->dataSource, nullptr);
    Events(inDefinition, area->events);
    area->methodID = GetMethodID(inDefinition);
    area->borderStyle = GetBorderStyle(inDefinition, 6);
    area->jsonFlag = 1;
    GetInputCommonAttributes(inDefinition, area->entryAttributes, &area->focusable, &area->showSelection,
                             &area->hideFocusRing, &area->spellCheck, &area->contextMenu);
    VWriteDocumentStyle& style = area->documentStyle;
    // The current value is passed as the fallback, so a missing dpi or zoom leaves the style as it
    // was constructed.
    style.dpi = Int(inDefinition, K::dpi, style.dpi);
    style.zoom = Int(inDefinition, K::zoom, style.zoom);
    VString layout;
    // Draft gives 0, page gives 1 and any other word gives 2. Without the key the mode is not
    // touched, which is not the same as getting 2.
    if (String(inDefinition, K::layoutMode, layout))
        style.layoutPageMode = layout.EqualToString(K::draft, false) ? 0 : layout.EqualToString(K::page, false) ? 1 : 2;
    // Pairs a JSON key with the style field it sets. A further on/off option of this kind needs
    // only a new row in the table.
    struct Shown {
        const VString* key;
        int8_t VWriteDocumentStyle::*field;
    };
    const Shown shown[] = {
        {&K::showHTMLWysiwyg, &VWriteDocumentStyle::showHTMLWysiwyg},
        {&K::showHiddenChars, &VWriteDocumentStyle::showHiddenChars},
        {&K::showPageFrames, &VWriteDocumentStyle::showPageFrames},
        {&K::showHeaders, &VWriteDocumentStyle::showHeaders},
        {&K::showFooters, &VWriteDocumentStyle::showFooters},
        {&K::showBackground, &VWriteDocumentStyle::showBackground},
        {&K::showReferences, &VWriteDocumentStyle::showReferences},
    };
    for (const Shown& s : shown) {
        bool flag = false;
        // Written only when the key could be read as a boolean, so an absent key differs from an
        // explicit false, which stores 0.
        if (inDefinition->GetPropertyAsBool(*s.key, flag))
            style.*s.field = flag ? 1 : 0;
    }
    bool ruler = false;
    // rulerStatus is a bit set: 1 for the horizontal ruler, 2 for the vertical one. Each key
    // changes only its own bit; a status of 3 with showHorizontalRuler false becomes 2, and the
    // vertical ruler stays.
    if (inDefinition->GetPropertyAsBool(K::showHorizontalRuler, ruler))
        style.rulerStatus = uint8_t(ruler ? (style.rulerStatus | 1) : (style.rulerStatus & ~1));
    if (inDefinition->GetPropertyAsBool(K::showVerticalRuler, ruler))
        style.rulerStatus = uint8_t(ruler ? (style.rulerStatus | 2) : (style.rulerStatus & ~2));
    // Only an enterable document takes drops by default.
    area->dragDrop.reset(CreateDragDropSettings(inDefinition, true, (*area->entryAttributes)->enterable != 0));
    // Detection is on when the key is missing or says automatic; any other value turns it off. The
    // print frame below follows the same pattern with fixed.
    area->linkDetection =
        (!Has(inDefinition, K::linkDetectionMode) || Is(inDefinition, K::linkDetectionMode, K::automatic)) ? 1 : 0;
    area->fixedPrintFrame = (!Has(inDefinition, K::printFrame) || Is(inDefinition, K::printFrame, K::fixed)) ? 1 : 0;
    area->keyboardDialect = KeyboardDialect(inDefinition);
    return handle;
}

namespace {

// The shared part of web and view areas.
obj** NewWebArea(const VJSONForm& inForm, const VString& inName, const VJSONObject* inDefinition,
                 bool inContextMenuDefault)
{
    // The record keeps the type that newpcplugin gave it; CreateObjView replaces that type
    // afterwards.
    obj** handle = newpcplugin();
    if (handle == nullptr)
        return nullptr;
    pcplugin* area = ObjRecord<pcplugin>(handle);
    VJSONForm::GetCommonAttributes(handle, inDefinition, inName);
    VJSONForm::GetBounds(inDefinition, area->bounds, nullptr);
    (void)inForm.GetDataSource(inDefinition, 33, area->dataSource, nullptr);
    Events(inDefinition, area->events);
    area->methodID = inForm.GetMethodID(inDefinition);
    // The bag holds the settings that have no field in the record. The two source names are
    // written even when the definition lacks them, as empty strings, so their keys are set in
    // either case.
    area->areaBag = new VValueBag;
    bool embedded = Is(inDefinition, K::webEngine, K::embedded);
    VString text;
    (void)area->areaBag->SetString(VValueBag::StKey("progression"),
                                   String(inDefinition, K::progressSource, text) ? text : VString());
    (void)area->areaBag->SetString(VValueBag::StKey("url"), String(inDefinition, K::urlSource, text) ? text : VString());
    (void)area->areaBag->SetLong(VValueBag::StKey("useIntegratedWebkit"), embedded ? 1 : 0);
    (void)area->areaBag->SetBool(VValueBag::StKey("allowMethodAccess"),
                                 Is(inDefinition, K::methodsAccessibility, K::all));
    area->borderStyle = VJSONForm::GetBorderStyle(inDefinition, 6);
    area->contextMenu = VJSONForm::GetContextMenu(inDefinition, inContextMenuDefault) ? 1 : 0;
    // The kind follows the engine: "!webc" for the embedded one, "!webv" for any other value or
    // none.
    area->areaKind = VString(embedded ? "!webc" : "!webv");
    return handle;
}

}  // namespace

// A web area is the shared record unchanged, with the context menu on unless the definition says
// otherwise.
obj** VJSONForm::CreateObjWebArea(const VString& inName, const VJSONObject* inDefinition) const
{
    return NewWebArea(*this, inName, inDefinition, true);
}

// Starts from the shared web area, with the context menu off by default, then overrides its type
// and kind and adds two settings to the bag that NewWebArea created.
obj** VJSONForm::CreateObjView(const VString& inName, const VJSONObject* inDefinition) const
{
    obj** handle = NewWebArea(*this, inName, inDefinition, false);
    if (handle == nullptr)
        return nullptr;
    pcplugin* area = ObjRecord<pcplugin>(handle);
    area->type = kObjType_PluginArea26;
    // Replaces the kind chosen from webEngine, so a view is "!webc" whatever engine the definition
    // names.
    area->areaKind = VString("!webc");
    VString ui;
    if (!String(inDefinition, K::userInterface, ui))
        ui = K::none;
    (void)area->areaBag->SetString(VValueBag::StKey("userInterface"), ui);
    (void)area->areaBag->SetBool(VValueBag::StKey("withFormulaBar"), Bool(inDefinition, K::withFormulaBar, false));
    return handle;
}

// Fills a subform record and gathers its yes/no options into one 16-bit word, stored at the end.
// With an empty definition the word is 0x80 + 0x100 + 0x800 + 0x1000 + 0x2000 = 0x3980: no list
// form, deletable, focusable, enterable, and neither print frame word given.
obj** VJSONForm::CreateObjSubform(const VString& inName, const VJSONObject* inDefinition) const
{
    obj** handle = newmulti();
    if (handle == nullptr)
        return nullptr;
    multi* sub = ObjRecord<multi>(handle);
    GetCommonAttributes(handle, inDefinition, inName);
    GetBounds(inDefinition, sub->bounds, nullptr);
    (void)GetDataSource(inDefinition, 38, sub->dataSource, &sub->valueKind);
    Events(inDefinition, sub->events);
    sub->methodID = GetMethodID(inDefinition);
    sub->borderStyle = GetBorderStyle(inDefinition, 0);
    // The table number is stored negated: table 5 becomes -5.
    sub->table = int16_t(-GetTableAttribute(inDefinition, K::table));
    (void)String(inDefinition, K::detailForm, sub->detailForm);
    uint16_t flags = 0;
    VString list;
    // An empty list form name counts as none: the field is left alone and bit 0x80 records the
    // absence.
    if (String(inDefinition, K::listForm, list) && !list.IsEmpty())
        sub->listForm = list;
    else
        flags |= 0x80;
    sub->selectionMode = Word(inDefinition, K::selectionMode, {{&K::single, 1}, {&K::multiple, 2}, {&K::none, 0}}, 1);
    // The word is matched with IsLike, and an unknown or missing one gives 0, no action.
    sub->doubleClickInRowAction = IsLike(inDefinition, K::doubleClickInRowAction, "editSubrecord")      ? 12
                                  : IsLike(inDefinition, K::doubleClickInRowAction, "displaySubrecord") ? 30
                                                                                                        : 0;
    sub->doubleClickInEmptyAreaAction = IsLike(inDefinition, K::doubleClickInEmptyAreaAction, "addSubrecord") ? 14 : 0;
    if (Bool(inDefinition, K::deletableInList, true))
        flags |= 0x100;
    if (Is(inDefinition, K::scrollbarVertical, K::visible))
        flags |= 0x200;
    if (Is(inDefinition, K::scrollbarHorizontal, K::visible))
        flags |= 0x400;
    if (Bool(inDefinition, K::focusable, true))
        flags |= 0x800;
    if (Bool(inDefinition, K::enterableInList, true))
        flags |= 0x1000;
    // This bit has the opposite sense to its key: it is set only when hideFocusRing is false. A
    // missing key counts as true here, whereas list boxes take false as their default.
    if (!Bool(inDefinition, K::hideFocusRing, true))
        flags |= 0x40;
    // Exactly one of these three bits is set; 0x2000 stands for a missing or unrecognised
    // printFrame.
    flags |= Is(inDefinition, K::printFrame, K::fixed)      ? 0x8000
             : Is(inDefinition, K::printFrame, K::variable) ? 0x4000
                                                            : 0x2000;
    sub->subformFlags = flags;
    return handle;
}

// Takes one of two routes by the area's kind. A component's kind gives a pcplugin record with few
// properties; anything else, including no kind at all, gives an active object with font, drag and
// drop, tooltip and custom properties. The two records have different layouts, so code that
// receives the handle must look at the object's type before casting.
obj** VJSONForm::CreateObjPlugin(const VString& inName, const VJSONObject* inDefinition) const
{
    VString kind;
    bool hasKind = String(inDefinition, K::pluginAreaKind, kind);
    // A component's kind: "!", four letters and perhaps ":" and a number.
    if (hasKind && kind.GetLength() >= 5 && kind[0] == UniChar('!') &&
        (kind.GetLength() == 5 || (kind.GetLength() > 6 && kind[5] == UniChar(':')))) {
        // "!webc" and "!webc:2" come here. "!webc:" has six characters, a colon with nothing after
        // it, and goes to the ordinary route below.
        obj** handle = newpcplugin();
        if (handle == nullptr)
            return nullptr;
        pcplugin* area = ObjRecord<pcplugin>(handle);
        area->type = kObjType_PluginArea24;
        GetCommonAttributes(handle, inDefinition, inName);
        GetBounds(inDefinition, area->bounds, nullptr);
        area->areaKind = kind;
        (void)GetDataSource(inDefinition, 9, area->dataSource, nullptr);
        Events(inDefinition, area->events);
        area->methodID = GetMethodID(inDefinition);
        area->drawing = CreateDrawingSpec(inDefinition, V8ZColor::sAutomaticFillColor, V8ZColor::sAutomaticLineColor);
        return handle;
    }
    // Only the built-in list view gets control kind 36; the comparison is raw, unlike the one in
    // IsLike.
    uint8_t controlKind = hasKind && kind.EqualToStringRaw(VString(kListViewPluginKind)) ? 36 : 11;
    obj** handle = NewActive(inName, inDefinition, controlKind);
    if (handle == nullptr)
        return nullptr;
    lienobj* record = ObjRecord<lienobj>(handle);
    (void)GetDataSource(inDefinition, 9, record->dataSource, &record->valueKind);
    Events(inDefinition, record->events);
    record->methodID = GetMethodID(inDefinition);
    record->drawing = CreateDrawingSpec(inDefinition, V8ZColor::sAutomaticFillColor, V8ZColor::sAutomaticLineColor);
    (void)ReadFont(*this, handle, inDefinition, nullptr, record->font);
    record->dragDrop.reset(CreateDragDropSettings(inDefinition, false, false));
    record->borderStyle = GetBorderStyle(inDefinition, 6);
    record->clickFocus = 1;
    record->focusable = Bool(inDefinition, K::focusable, true) ? 1 : 0;
    Tooltip(*this, inDefinition, record->tooltip);
    // The kind is kept as the record's format text. Without one the format is left as NewActive
    // made it.
    if (hasKind)
        SetFormatText(record, kind);
    // The record takes over the new handle, or null when there are no usable custom properties.
    record->customProperties = CustomProperties(inDefinition);
    return handle;
}

// Creates the list box record itself, while CreateObjGridBag describes its contents in a bag and
// reports the trees it uses through a map. The trees must be copied into the record before the
// local map goes out of scope.
obj** VJSONForm::CreateObjGrid(const VString& inName, const VJSONObject* inDefinition) const
{
    listboxobj* grid = new (std::nothrow) listboxobj();
    if (grid == nullptr) {
        erreure = -108;
        return nullptr;
    }
    initNewObjHandle(grid);
    grid->type = kObjType_Listbox;
    obj** handle = MakeObjHandle(grid);
    if (handle == nullptr)
        return nullptr;
    GetCommonAttributes(handle, inDefinition, inName);
    GetBounds(inDefinition, grid->bounds, nullptr);
    (void)GetDataSource(inDefinition, 38, grid->dataSource, nullptr);
    grid->kindByte = 10;
    grid->methodID = GetMethodID(inDefinition);
    Events(inDefinition, grid->events);
    grid->borderStyle = GetBorderStyle(inDefinition, 6);
    std::map<intptr_t, VRefPtr<VTree>> trees;
    grid->gridBag = CreateObjGridBag(inName, inDefinition, grid->variant, trees);
    // The local map releases its references on return, so the record retains each tree for itself,
    // under the same reference number.
    for (auto& [reference, tree] : trees)
        grid->trees[reference] = RetainRefCountable(tree.Get());
    grid->dragDrop.reset(CreateDragDropSettings(inDefinition, false, false));
    grid->hideFocusRing = Bool(inDefinition, K::hideFocusRing, false) ? 1 : 0;
    return handle;
}

}  // namespace ovak
