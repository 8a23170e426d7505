// Allocation and disposal of the runtime form object records. A handle is
// a master pointer of its own; a record owns its entry attributes, its
// plug-in bytes and one count of its value bag.
#include "forms/records/VFormRecords.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <utility>

#include "forms/records/VFormInfo.h"
#include "forms/records/detail/VLegacyFormQueries.h"
#include "platform/core/VValueBag.h"
#include "pictures/V8ZPictureProxy.h"
#include "values/EntryAttributes8Z.h"
#include "values/VTree.h"
#include "platform/mac/MacHandles.h"
#include "forms/records/VControlKinds.h"

obj::~obj() { SetInheritedFrom(nullptr); }

void obj::SetInheritedFrom(const ovak::VFormInfo* inForm)
{
    // The new descriptor is retained before the old one is released, so setting the descriptor the
    // record already holds cannot free it in between.
    if (inForm != nullptr)
        inForm->Retain();
    if (inheritedFrom != nullptr)
        inheritedFrom->Release();
    inheritedFrom = inForm;
}

objgroup::~objgroup()
{
    // The next link is read before the member is freed. A member that is itself a group frees its
    // own members the same way, through this destructor.
    for (obj** member = members; member != nullptr;) {
        obj** following = (*member)->next;
        DisposeObjHandle(member);
        member = following;
    }
}

lienobj::~lienobj()
{
    delsatt(&entryAttributes);
    if (customProperties != nullptr)
        effhandle(customProperties);
}

pcplugin::~pcplugin()
{
    if (areaBag != nullptr)
        areaBag->Release();
}

pict::~pict()
{
    if (picture != nullptr)
        picture->Release();
}

namespace {

std::atomic<int32_t (*)()> sRecords_Random{nullptr};
std::atomic<bool> sRecords_SignatureStarted{false};
std::atomic<int64_t> sRecords_Signature{0};
std::mutex sRecords_SignatureStart;

int32_t records_SystemRandom()
{
    std::random_device device;
    return int32_t(device());
}

}   // namespace

int32_t GetPictSignature()
{
    if (!sRecords_SignatureStarted.load()) {
        std::lock_guard<std::mutex> guard(sRecords_SignatureStart);
        // Tested again under the lock: a task that waited here while another one started the
        // counter must not start it a second time.
        if (!sRecords_SignatureStarted.load()) {
            int32_t (*random)() = sRecords_Random.load();
            // Held in 64 bits so that the sign can be dropped from any 32-bit number: -2147483648
            // becomes 2147483648, which is above INT32_MAX and so makes the count start at 1
            // below.
            const int64_t first = (random != nullptr ? random : records_SystemRandom)();
            // Made non-negative; 0 counts as 1 below.
            sRecords_Signature.store(first < 0 ? -first : first);
            // Set after the counter, since a task that sees the flag skips the lock and uses the
            // counter at once.
            sRecords_SignatureStarted.store(true);
            const int64_t value = sRecords_Signature.load();
            if (value == 0 || value > INT32_MAX) {
                sRecords_Signature.store(1);
                return 1;
            }
            return int32_t(value);
        }
    }
    // fetch_add answers the value before the addition, hence the + 1: after a first signature of
    // 41 this gives 42.
    int64_t value = sRecords_Signature.fetch_add(1) + 1;
    if (value > INT32_MAX || value == 0) {
        // Past the largest signature the count starts again from 1.
        sRecords_Signature.store(1);
        value = 1;
    }
    return int32_t(value);
}

void SetPictSignatureRandomSource(int32_t (*inRandom)())
{
    // The lock keeps this apart from a start in progress, and the source is in place before the
    // flag is cleared, so the next start uses it. A source answering -5 gives the signatures 5, 6,
    // 7.
    std::lock_guard<std::mutex> guard(sRecords_SignatureStart);
    sRecords_Random.store(inRandom);
    sRecords_SignatureStarted.store(false);
}

writeobj::~writeobj() { delsatt(&entryAttributes); }

listboxobj::~listboxobj()
{
    for (auto& [ref, tree] : trees)
        if (tree != nullptr)
            tree->Release();
    if (gridBag != nullptr)
        gridBag->Release();
}

// Asking for a page that has no order yet adds an empty one, and inPage is not checked against the
// pages. The reference stays valid while orders of other pages are added, as map entries do not
// move.
std::vector<ovak::VString>& debut::EntryOrder(int16_t inPage)
{
    if (!entryOrders)
        entryOrders = std::make_unique<std::map<int16_t, std::vector<ovak::VString>>>();
    return (*entryOrders)[inPage];
}

// On false the record is not linked and stays the caller's to free. Its next link is overwritten,
// so records are appended one at a time: a chain handed in would be cut behind its first record.
bool debut::Append(int16_t inPage, obj** inRecord)
{
    if (inRecord == nullptr || inPage < 0 || size_t(inPage) >= pages.size())
        return false;
    VObjPage& page = pages[size_t(inPage)];
    (*inRecord)->next = nullptr;
    if (page.last != nullptr)
        (*page.last)->next = inRecord;
    else
        page.first = inRecord;
    page.last = inRecord;
    return true;
}

void initNewObjHandle(obj* inRecord)
{
    if (inRecord == nullptr)
        return;
    // Type and bounds are zeroed too, so the caller sets them after this call, not before.
    inRecord->type = 0;
    inRecord->flags = 0;
    inRecord->resizeFlags = 0;
    inRecord->listRowVisibility = 0;
    inRecord->bounds = Rect{0, 0, 0, 0};
    inRecord->name.Clear();
    inRecord->next = nullptr;
    inRecord->SetInheritedFrom(nullptr);
}

// Takes the record over whether or not it succeeds. A null record counts as a failed allocation,
// which lets callers pass the result of a nothrow new unchecked. Success resets erreure to 0.
obj** MakeObjHandle(obj* inRecord)
{
    if (inRecord == nullptr) {
        erreure = -108;
        return nullptr;
    }
    obj** handle = new (std::nothrow) obj*(inRecord);
    if (handle == nullptr) {
        delete inRecord;
        erreure = -108;
        return nullptr;
    }
    erreure = 0;
    return handle;
}

namespace {

template <class T>
obj** NewRecord(uint8_t inType)
{
    T* record = new (std::nothrow) T();
    if (record != nullptr)
        record->type = inType;
    return MakeObjHandle(record);
}

}  // namespace

obj** newdebut(int inLastPage)
{
    // lastPage is a signed 16-bit field, hence the upper limit. Page 0 is counted in addition, so
    // newdebut(2) makes three pages, 0 to 2.
    if (inLastPage < 0 || inLastPage > 32767) {
        erreure = -50;
        return nullptr;
    }
    obj** handle = NewRecord<debut>(kObjType_Header);
    if (handle == nullptr)
        return nullptr;
    debut* header = ObjRecord<debut>(handle);
    try {
        header->pages.resize(size_t(inLastPage) + 1);
    } catch (const std::bad_alloc&) {
        DisposeObjHandle(handle);
        erreure = -108;
        return nullptr;
    }
    header->lastPage = int16_t(inLastPage);
    // The form events a new form calls its method for: 0, 1, 3 to 8, 10 to
    // 13, 16, 18 to 21, 23 and 25 to 28. Both form readers replace them.
    header->events.SetWord(0, 0x1EBD3DFBu);
    return handle;
}

obj** newlien() { return NewRecord<lienobj>(kObjType_Active); }
obj** newmulti() { return NewRecord<multi>(kObjType_Subform); }
obj** newpcplugin() { return NewRecord<pcplugin>(kObjType_PluginArea); }
obj** newpict() { return NewRecord<pict>(kObjType_Picture); }
// The four shapes share one record layout, and the type byte alone tells them apart.
obj** newrect() { return NewRecord<rectobj>(kObjType_Rect); }
obj** newetiq() { return NewRecord<rectobj>(kObjType_RoundRect); }
obj** newcerc() { return NewRecord<rectobj>(kObjType_Oval); }
obj** newtrai() { return NewRecord<rectobj>(kObjType_Line); }
obj** newgrille() { return NewRecord<grillobj>(kObjType_Matrix); }
// This group owns a chain of member records and frees them with itself; NewGroupObj makes the
// group box, which has no members.
obj** newgroup() { return NewRecord<objgroup>(kObjType_ObjectGroup); }
obj** newtexte() { return NewRecord<texte>(kObjType_Text); }
obj** NewGroupObj() { return NewRecord<groupobj>(kObjType_Group); }

namespace {

template <class T>
obj** CopyRecord(obj** inRecord)
{
    T* copy = new (std::nothrow) T(*ObjRecord<T>(inRecord));
    return MakeObjHandle(copy);
}

// Copied field by field, because the unique_ptr member leaves lienobj without a copy constructor.
// A field added to lienobj has to be added here too, or duplicates get its default.
obj** CopyActiveRecord(obj** inRecord, bool inKeepSource)
{
    const lienobj& from = *ObjRecord<lienobj>(inRecord);
    obj** handle = newlien();
    if (handle == nullptr)
        return nullptr;
    lienobj& to = *ObjRecord<lienobj>(handle);
    static_cast<obj&>(to) = static_cast<const obj&>(from);
    to.drawing = from.drawing;
    to.font = from.font;
    to.entryFilter = from.entryFilter;
    to.defaultValue = from.defaultValue;
    to.dataSource = inKeepSource ? from.dataSource : ovak::VString();
    to.action = from.action;
    to.placeholder = from.placeholder;
    to.defaultValues = from.defaultValues;
    to.tooltip = from.tooltip;
    to.events = from.events;
    to.methodID = from.methodID;
    to.borderStyle = from.borderStyle;
    to.keyboardDialect = from.keyboardDialect;
    to.textAngle = from.textAngle;
    to.spellCheck = from.spellCheck;
    to.focusable = from.focusable;
    to.hideFocusRing = from.hideFocusRing;
    to.clickFocus = from.clickFocus;
    to.fixedPrintFrame = from.fixedPrintFrame;
    to.inputMarker = from.inputMarker;
    to.styledText = from.styledText;
    to.storeDefaultStyle = from.storeDefaultStyle;
    to.showSelection = from.showSelection;
    to.strikeThrough = from.strikeThrough;
    to.contextMenu = from.contextMenu;
    to.wordWrap = from.wordWrap;
    to.multiLine = from.multiLine;
    to.valueKind = from.valueKind;
    to.controlKind = from.controlKind == kControlKind_DefaultButton ? kControlKind_Button : from.controlKind;
    to.comboAndList = from.comboAndList;
    to.threeStates = from.threeStates;
    to.splitterMode = from.splitterMode;
    to.allowFontColorPicker = from.allowFontColorPicker;
    std::memcpy(to.format, from.format, sizeof(to.format));
    // No shortcut and no radio group: the duplicate gets its group later.
    to.shortcutText.Clear();
    to.shortcutKey = 0;
    to.shortcutModifiers = 0;
    to.radioGroup.Clear();
    // The copy needs attributes of its own, since the destructor of each active record frees the
    // ones it points to.
    if (from.entryAttributes != nullptr && (to.entryAttributes = newsatt(from.entryAttributes)) == nullptr) {
        DisposeObjHandle(handle);
        return nullptr;
    }
    if (from.customProperties != nullptr) {
        const int32_t size = GetHandleSize(from.customProperties);
        to.customProperties = nouvhandle(size);
        if (to.customProperties == nullptr) {
            DisposeObjHandle(handle);
            return nullptr;
        }
        std::memcpy(*to.customProperties, *from.customProperties, size_t(size));
    }
    if (from.dragDrop)
        to.dragDrop = std::make_unique<ovak::VDragDropSettings>(*from.dragDrop);
    return handle;
}

}   // namespace

obj** DuplicateObjHandle(obj** inRecord, const ovak::VString& inName, bool inKeepSource)
{
    if (inRecord == nullptr || *inRecord == nullptr)
        return nullptr;
    obj** copy = nullptr;
    switch ((*inRecord)->type) {
        case kObjType_Rect:
        case kObjType_RoundRect:
        case kObjType_Oval:
        case kObjType_Line:
            copy = CopyRecord<rectobj>(inRecord);
            break;
        case kObjType_Matrix:
            copy = CopyRecord<grillobj>(inRecord);
            break;
        case kObjType_Text:
            copy = CopyRecord<texte>(inRecord);
            break;
        case kObjType_Group:
            copy = CopyRecord<groupobj>(inRecord);
            break;
        case kObjType_Active:
            copy = CopyActiveRecord(inRecord, inKeepSource);
            break;
        case kObjType_Subform:
            copy = CopyRecord<multi>(inRecord);
            if (copy != nullptr && !inKeepSource)
                ObjRecord<multi>(copy)->dataSource = ovak::VString();
            break;
        default:
            return nullptr;
    }
    // The copy still carries the source's name and next link here. Left in place, the link would
    // make the copy run on into the source's chain.
    if (copy != nullptr) {
        (*copy)->name = inName;
        (*copy)->next = nullptr;
    }
    return copy;
}

obj** AttachEntryAttributes(obj** inActive)
{
    if (inActive == nullptr)
        return nullptr;
    // The cast is unchecked, so the handle must hold an active record, and one without attributes
    // yet, as the pointer is overwritten without freeing what it held.
    lienobj* record = ObjRecord<lienobj>(inActive);
    record->entryAttributes = newsatt();
    if (record->entryAttributes == nullptr) {
        DisposeObjHandle(inActive);
        return nullptr;
    }
    return inActive;
}

void DisposeObjHandle(obj** inRecord)
{
    if (inRecord == nullptr)
        return;
    // The virtual destructor frees what the record's actual type owns. The records on a header's
    // pages are not part of that; ClearForm frees them. The record goes before the handle, which
    // holds its address.
    delete *inRecord;
    delete inRecord;
}

namespace {

// Frees a chain from inFirst, through inLast when given, else to its end.
void DisposeRecordChain(obj** inFirst, obj** inLast)
{
    for (obj** r = inFirst; r != nullptr;) {
        obj** following = r == inLast ? nullptr : (*r)->next;
        DisposeObjHandle(r);
        r = following;
    }
}

}   // namespace

void ClearForm(objectRecord* ioForm, bool inUnsplice)
{
    if (ioForm == nullptr || *ioForm == nullptr)
        return;
    // The caller's handle is cleared before anything is freed, so it never points at a partly
    // freed form.
    obj** form = std::exchange(*ioForm, nullptr);
    if ((*form)->type != kObjType_Header) {
        DisposeRecordChain(form, nullptr);
        return;
    }
    debut* header = ObjRecord<debut>(form);
    if (inUnsplice)
        (void)GotoPage(form, 0);   // the first page's chain only; its answer is not needed
    // With A and B on page 0, C on page 1 and B still linked to C, the first round frees C and the
    // second frees A and B, stopping at B without following its link to the freed C.
    for (auto page = header->pages.rbegin(); page != header->pages.rend(); ++page) {
        DisposeRecordChain(page->first, page->last);
        *page = VObjPage();
    }
    DisposeObjHandle(form);
}
