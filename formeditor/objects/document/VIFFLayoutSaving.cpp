// Writing a binary form back into its database: the form's record in its
// form list to and from the header, the reading order of the objects that
// decides the entry order, Save and SaveRF, and the operations the
// database's form seam calls (reading a form's layout and saving it in the
// current format, as the opening converts forms of old versions).
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "database/VIFFLayoutDocument.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/records/VFormInfo.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "forms/binary/VIFFFormReader.h"
#include "forms/model/VLegacyPrintRecord.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "methods/V8ZRepository_resource.h"
#include "security/VSecurityItem.h"
#include "security/VSecurityManager.h"
#include "platform/core/VBlob.h"
#include "platform/core/VTypes.h"
#include "values/context/VLanguageErrors.h"

namespace {

constexpr uint32_t kSave_FormType = ovak::FourCC("FO8Z");
constexpr uint32_t kSave_LayoutCacheType = ovak::FourCC("LAYc");
constexpr uint32_t kSave_PositionCacheType = ovak::FourCC("POSW");
// The error raised when a form cannot be written: message 16 of the
// action list, the form's number as detail.
constexpr int16_t kSave_ErrorMessage = 16;
constexpr int32_t kSave_MemoryError = -36;

// The objects whose place in the chain is their place in the entry order.
bool save_TakesPart(const LayoutObject& inObject, bool inSelectedOnly)
{
    return (!inSelectedOnly || inObject.IsSelected()) && VIFFLayoutContent::ObjValid2Reorder(inObject);
}

// Editable when its entry attributes say so, or without attributes.
bool save_EnterableOrFree(const EditableObject& inObject) { return inObject.GetEnterableByte() != 0; }

}   // namespace

// ---------------------------------------------------------------------------
// The form list's record

void VIFFLayoutContent::ToLegacyFormInfo(rform& outRecord) const
{
    std::memset(&outRecord, 0, sizeof outRecord);
    const VIFFFormProperties& p = fHeader.properties;
    outRecord.menubarID = p.menubarID;
    outRecord.leftMargin = p.leftMargin;
    outRecord.rightMargin = p.rightMargin;
    outRecord.modifpass = p.modifpass;
    outRecord.codepass = p.codepass;
    outRecord.labelMargin = p.labelMargin;
    outRecord.helpID = p.helpID;
    outRecord.formKind = p.formKind;
    outRecord.hiliteMode = p.hiliteMode;
    outRecord.typeEchel = p.typeEchel;
    std::memcpy(outRecord.printRecord, p.printRecord.data(), sizeof outRecord.printRecord);
    std::memcpy(&outRecord.showRulers, p.switches.data(), VIFFFormProperties::kSwitches);
    outRecord.hautenbas = p.hautenbas;
    outRecord.trashed = 0;
    outRecord.unused222 = 0;
    outRecord.exported = p.exported ? 1 : 0;
    outRecord.breakCount = p.breakCount;
    outRecord.headerCount = p.headerCount;
    std::memcpy(outRecord.lineArray, p.lineArray.data(), sizeof outRecord.lineArray);
}

void VIFFLayoutContent::FromLegacyFormInfo(const rform& inRecord)
{
    VIFFFormProperties& p = fHeader.properties;
    p.infoVersion = 2;
    p.menubarID = inRecord.menubarID;
    p.leftMargin = inRecord.leftMargin;
    p.rightMargin = inRecord.rightMargin;
    p.modifpass = inRecord.modifpass;
    p.codepass = inRecord.codepass;
    p.labelMargin = inRecord.labelMargin;
    p.helpID = inRecord.helpID;
    // A kind beyond the known ones is a detail screen.
    p.formKind = uint16_t(inRecord.formKind) <= 6 ? inRecord.formKind : int16_t(1);
    p.hiliteMode = inRecord.hiliteMode;
    p.typeEchel = inRecord.typeEchel;
    p.exported = inRecord.exported != 0;
    std::memcpy(p.printRecord.data(), inRecord.printRecord, sizeof inRecord.printRecord);
    std::memcpy(p.switches.data(), &inRecord.showRulers, VIFFFormProperties::kSwitches);
    p.hautenbas = inRecord.hautenbas;
    p.breakCount = inRecord.breakCount;
    p.headerCount = inRecord.headerCount;
    std::memcpy(p.lineArray.data(), inRecord.lineArray, sizeof inRecord.lineArray);
    // The record keeps the automatic order; the header the order by hand.
    fHeader.entryOrderByHand = p.hautenbas == 0;
}

ovak::VFormList_resource* VIFFLayoutContent::GetFormList() const
{
    if (fDatabase == nullptr)
        return nullptr;
    ovak::VDB8ZTableProxy* table = fFormTable > 0 ? ovak::GetCritHandle(fDatabase, fFormTable) : nullptr;
    if (fFormTable > 0 && table == nullptr)
        return nullptr;
    return dynamic_cast<ovak::VFormList_resource*>(fDatabase->GetFormListOf(table));
}

bool VIFFLayoutContent::TakeFormListRecord()
{
    ovak::VFormList_resource* list = GetFormList();
    if (list == nullptr || fFormID == 0)
        return false;
    for (int32_t i = 1; i <= list->GetCount(); ++i) {
        rform record;
        if (list->GetNthFormID(i) == fFormID && list->GetNthLegacyInfo(i, record)) {
            FromLegacyFormInfo(record);
            return true;
        }
    }
    return false;
}

bool VIFFLayoutContent::SaveRF(ovak::V8ZUserLock* inLock)
{
    // A changed page setup: its extended information under the form's
    // number. The number is the resource's own only when it fits in 16
    // bits, as a stored extension's number does; a larger one would name
    // another form's, and such a form keeps its setup in "Rfor" alone.
    ovak::IDBResourceStore* main = fDatabase != nullptr ? fDatabase->GetFirstResourceStore() : nullptr;
    if (fPrintSettingsChanged && main != nullptr && fFormID > 0 && fFormID <= INT16_MAX) {
        if (ovak::VRefPtr<ovak::VPrintSettings> settings = RetainPrintSettings()) {
            ovak::StOpenPrinter printer;
            std::vector<uint8_t> block;
            if (ovak::FlattenPrintSettingsToLegacyExtendedInfo(settings.Get(), block) && !block.empty() &&
                block.size() <= size_t(INT32_MAX))
                (void)main->AddResData(block.data(), int32_t(block.size()), ovak::kPrintSettingsResType, fFormID,
                                       nullptr, nullptr, true);
        }
    }
    fPrintSettingsChanged = false;
    rform record;
    ToLegacyFormInfo(record);
    record.hautenbas = fHeader.entryOrderByHand ? 0 : 1;
    ovak::VFormList_resource* list = GetFormList();
    if (list == nullptr)
        return false;
    // The list's own record gives the trashed bit and the numbers; its
    // name and method stay what the list holds.
    for (int32_t i = 1; i <= list->GetCount(); ++i) {
        rform stored;
        if (list->GetNthFormID(i) == fFormID && list->GetNthLegacyInfo(i, stored)) {
            record.trashed = stored.trashed != 0 ? 1 : 0;
            record.formID = stored.formID;
            record.methodID = stored.methodID;
            std::memcpy(record.name, stored.name, sizeof record.name);
            record.name[0] = std::min<uint8_t>(record.name[0], 31);
            return list->SetFormLegacyInfo(fFormID, record, inLock);
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Form size

void VIFFLayoutContent::GetPageDimensions(int16_t inPage, int32_t& outWidth, int32_t& outHeight) const
{
    outWidth = outHeight = 0;
    for (LayoutObject* o = GetFirstObject(inPage); o != nullptr; o = o->GetNextObject()) {
        const Rect& b = o->GetBounds();
        outWidth = std::max<int32_t>(outWidth, std::max(b.left, b.right));
        outHeight = std::max<int32_t>(outHeight, std::max(b.top, b.bottom));
    }
}

bool VIFFLayoutContent::MakeLimits()
{
    const int32_t oldWidth = fComputedWidth, oldHeight = fComputedHeight;
    const int32_t marginX = std::abs(int32_t(fHeader.sizeX)), marginY = std::abs(int32_t(fHeader.sizeY));
    int32_t width = 0, height = 0;
    if (fHeader.sizeAnchor.IsEmpty()) {
        bool any = false;
        for (LayoutObject* first : fPages)
            any = any || first != nullptr;
        if (fHeader.sizeX >= 1) {
            width = fHeader.sizeX;
            height = marginY;
        } else if (!any) {
            width = 640;
            height = 480;
        } else {
            for (int16_t page = 0; page <= GetLastPage(); ++page) {
                int32_t w = 0, h = 0;
                GetPageDimensions(page, w, h);
                width = std::max(width, w);
                height = std::max(height, h);
            }
            width += marginX;
            height += marginY;
        }
    } else {
        // The first object of the anchor's name, pages 0 up, into groups.
        const LayoutObject* anchor = nullptr;
        for (LayoutObject* first : fPages) {
            for (LayoutObjectIterator it(first, false, true, false); it.GetCurrent() != nullptr && anchor == nullptr;
                 it.Advance())
                if (it.GetCurrent()->GetName().EqualToString(fHeader.sizeAnchor, true))
                    anchor = it.GetCurrent();
            if (anchor != nullptr)
                break;
        }
        if (anchor != nullptr) {
            const Rect& b = anchor->GetBounds();
            width = std::max(b.left, b.right);
            height = std::max(b.top, b.bottom);
        }
        width += marginX;
        height += marginY;
    }
    fComputedWidth = width;
    fComputedHeight = height;
    return width != oldWidth || height != oldHeight;
}

// ---------------------------------------------------------------------------
// Reading order

bool VIFFLayoutContent::CanHandleFormEvent(int inEvent, bool inProjectForm)
{
    // The form's event rows are properties 355 to 415.
    if (inEvent < 0 || inEvent > 60)
        return false;
    if (!inProjectForm)
        return true;
    switch (inEvent) {
        case 5:
        case 6:
        case 7:
        case 8:
        case 23:
        case 25:
        case 26:
        case 40:
            return false;
        default:
            return true;
    }
}

// ---------------------------------------------------------------------------
// Access groups

namespace {

int32_t lsav_DesignGroupCount()
{
    ovak::VRefPtr<ovak::VSecurityManager> security = ovak::AdoptRef(ovak::RetainSecurityManager());
    return security ? security->GetGroupsCount(ovak::eSMR_Design) : 0;
}

}   // namespace

int32_t VIFFLayoutContent::CalcGroupNum(int32_t inPosition)
{
    if (inPosition < 2)
        return 0;
    const int32_t count = lsav_DesignGroupCount();
    if (inPosition <= count + 1)
        return inPosition + 14999;
    return count - inPosition - 14999;
}

int32_t VIFFLayoutContent::CalcGroupPos(int32_t inGroup)
{
    if (inGroup == 0)
        return 1;
    if (inGroup > 0)
        return inGroup - 14999;
    return lsav_DesignGroupCount() - inGroup - 14999;
}

std::vector<ovak::VString> VIFFLayoutContent::GetAccessGroupNames()
{
    std::vector<ovak::VString> names;
    ovak::VRefPtr<ovak::VSecurityManager> security = ovak::AdoptRef(ovak::RetainSecurityManager());
    if (!security)
        return names;
    for (ovak::ESecurityManagerResource set : {ovak::eSMR_Design, ovak::eSMR_Admin}) {
        std::vector<ovak::VSecurityID> groups;
        (void)security->GetGroupsList(set, groups);
        const int32_t count = security->GetGroupsCount(set);
        for (int32_t i = 1; i <= count; ++i) {
            // Group i of the set is at position i + 1 after the ones before.
            const int32_t id =
                set == ovak::eSMR_Design ? ovak::kSecurityGroupIDBase + i : -(ovak::kSecurityGroupIDBase + i);
            auto it = std::find_if(groups.begin(), groups.end(),
                                   [id](const ovak::VSecurityID& inGroup) { return inGroup.fID == id; });
            names.push_back(it != groups.end() ? it->fName : ovak::VString());
        }
    }
    return names;
}

bool VIFFLayoutContent::SetFormListAccess(int16_t inGroup, bool inEdition)
{
    ovak::VFormList_resource* list = GetFormList();
    if (list == nullptr || fFormID == 0)
        return false;
    const ovak::VFormInfo* info = list->RetainFormInfo(fFormID);
    if (info == nullptr)
        return false;
    const bool done = list->SetFormAccess(&info, inGroup, inEdition);
    if (info != nullptr)
        info->Release();
    return done;
}

bool VIFFLayoutContent::ObjValid2Reorder(const LayoutObject& inObject)
{
    switch (inObject.GetObjectType()) {
        case 11:   // subform
        case 22:   // list box
        case 23:   // web area
        case 26:   // spreadsheet area
            return true;
        case 18:   // a group takes part through one of its own members
            for (LayoutObject* o = inObject.GetFirst(); o != nullptr; o = o->GetNextObject())
                if (!o->IsGroup() && ObjValid2Reorder(*o))
                    return true;
            return false;
        case 9: {
            const auto* var = dynamic_cast<const VarObject*>(&inObject);
            if (var == nullptr)
                return false;
            const int enterable = var->GetEnterableByte();
            switch (var->fSubType) {
                case 2:
                case 3:
                case 4:
                case 6:
                case 11:
                case 13:
                case 21:
                case 23:
                case 25:
                case 26:
                case 28:
                case 29:
                    return true;
                case 0:
                    return enterable < 0 || (var->fFlag248 && (enterable != 0 || var->fFocusable));
                case 1:
                    return save_EnterableOrFree(*var) || (var->fFocusable && var->fFlag248);
                default:
                    return false;
            }
        }
        case 1:
        case 25: {
            const auto* editable = dynamic_cast<const EditableObject*>(&inObject);
            if (editable == nullptr)
                return true;   // a styled-document area keeps no entry attributes
            return save_EnterableOrFree(*editable) || (editable->fFocusable && editable->fFlag248);
        }
        default:
            return false;
    }
}

std::vector<LayoutObject*> VIFFLayoutContent::ReadingOrder(const std::vector<LayoutObject*>& inChain,
                                                           bool inSelectedOnly)
{
    // The chain as slots in order, each with what the passes compare, so
    // that a pass walks contiguous memory.
    struct Slot {
        int16_t top, left;
        uint8_t part;
        uint32_t index;
    };
    std::vector<Slot> slots;
    slots.reserve(inChain.size());
    size_t participants = 0;
    for (size_t i = 0; i < inChain.size(); ++i) {
        const Rect bounds = inChain[i]->GetBounds();
        const uint8_t part = save_TakesPart(*inChain[i], inSelectedOnly) ? 1 : 0;
        participants += part;
        slots.push_back(Slot{bounds.top, bounds.left, part, uint32_t(i)});
    }
    auto before = [](const Slot& inB, const Slot& inA) {
        const int16_t dTop = int16_t(inB.top - inA.top);
        return dTop >= -4 && dTop <= 4 ? inB.left < inA.left : inB.top < inA.top;
    };
    auto finish = [&]() {
        std::vector<LayoutObject*> order;
        order.reserve(slots.size());
        for (const Slot& slot : slots)
            order.push_back(inChain[slot.index]);
        return order;
    };
    if (participants == slots.size()) {
        // Every object takes part: the same passes over neighbours only,
        // nothing ever standing between two. Each slot is packed in one
        // word (top, left, index) so that the exchange needs no branch.
        std::vector<uint64_t> words(slots.size());
        for (size_t i = 0; i < slots.size(); ++i)
            words[i] =
                uint64_t(uint16_t(slots[i].top)) << 48 | uint64_t(uint16_t(slots[i].left)) << 32 | slots[i].index;
        auto top = [](uint64_t inWord) { return int16_t(uint16_t(inWord >> 48)); };
        auto left = [](uint64_t inWord) { return int16_t(uint16_t(inWord >> 32)); };
        // The word carried along the pass stays in a register; a pass ends
        // past the last exchange of the pass before once it changed nothing
        // further on.
        size_t lastBefore = words.size();
        for (size_t pass = 0; pass <= participants && words.size() > 1; ++pass) {
            bool exchanged = false;
            size_t last = 0, touched = 0, i = 0;
            uint64_t carried = words[0];
            for (; i + 1 < words.size() && (i <= lastBefore || i <= touched); ++i) {
                const uint64_t y = words[i + 1];
                const int16_t dTop = int16_t(top(y) - top(carried));
                const bool row = uint16_t(dTop + 4) <= 8;
                const bool swap = row ? left(y) < left(carried) : top(y) < top(carried);
                words[i] = swap ? y : carried;
                carried = swap ? carried : y;
                exchanged = exchanged || swap;
                last = swap ? i : last;
                touched = swap ? i + 1 : touched;
            }
            words[i] = carried;
            if (!exchanged)
                break;
            lastBefore = last;
        }
        std::vector<LayoutObject*> order;
        order.reserve(words.size());
        for (uint64_t word : words)
            order.push_back(inChain[uint32_t(word)]);
        return order;
    }
    const size_t none = slots.size();
    auto nextPart = [&](size_t inFrom) {
        for (size_t j = inFrom; j < slots.size(); ++j)
            if (slots[j].part != 0)
                return j;
        return none;
    };
    // Passes until one exchanges nothing. The top-then-left rule is not an
    // order (three objects can each come before the next), so the passes
    // are bounded by as many as a true order could need.
    // A pass that reaches, past the last exchange of the pass before, slots
    // it has not changed would only repeat what that pass did there: it
    // stops.
    size_t lastBefore = none;
    for (size_t pass = 0; pass <= participants; ++pass) {
        bool exchanged = false;
        size_t last = 0, touched = 0;
        size_t a = nextPart(0);
        size_t b = a < none ? nextPart(a + 1) : none;
        while (b < none) {
            if (pass > 0 && a > lastBefore && a > touched)
                break;
            if (before(slots[b], slots[a])) {
                // A and B trade places, the objects between them staying;
                // B is the next A, and A, which cannot come before it, is
                // then brought right after it.
                std::swap(slots[a], slots[b]);
                exchanged = true;
                last = a;
                touched = std::max(touched, b);
            } else if (b != a + 1) {
                touched = std::max(touched, b);
            }
            // B (or A after an exchange) comes right after A; the objects
            // between go after it.
            if (b != a + 1)
                std::rotate(slots.begin() + std::ptrdiff_t(a + 1), slots.begin() + std::ptrdiff_t(b),
                            slots.begin() + std::ptrdiff_t(b + 1));
            a = a + 1;
            b = nextPart(a + 1);
        }
        if (!exchanged)
            break;
        lastBefore = last;
    }
    return finish();
}

bool VIFFLayoutContent::TriZone(bool inSelectedOnly, bool inApply)
{
    // An entry order set by hand is kept, except for the objects the user
    // chose to sort.
    if (!inSelectedOnly && fHeader.entryOrderByHand)
        return false;
    bool changed = false;
    auto sortPage = [&](int16_t inPage) {
        std::vector<LayoutObject*> chain;
        for (LayoutObject* o = GetFirstObject(inPage); o != nullptr; o = o->GetNextObject())
            chain.push_back(o);
        const std::vector<LayoutObject*> order = ReadingOrder(chain, inSelectedOnly);
        if (order == chain)
            return;
        changed = true;
        if (!inApply)
            return;
        RelinkPage(inPage, order);
    };
    if (inSelectedOnly) {
        sortPage(fCurrentPage);
    } else {
        for (int16_t page = GetLastPage(); page >= 0; --page)
            sortPage(page);
    }
    if (changed && inApply)
        ++fRedrawCount;
    return changed;
}

// ---------------------------------------------------------------------------
// Saving

bool VIFFLayoutContent::Save(ovak::IDBResourceStore* inStore, ovak::V8ZUserLock* inLock)
{
    if (!fDirty || inStore == nullptr)
        return false;
    ovak::IDBResourceStore* main = fDatabase != nullptr && fDatabase->GetFirstResourceStore() != nullptr
                                       ? fDatabase->GetFirstResourceStore()
                                       : inStore;
    int32_t error = 0;
    int32_t id = fFormID;
    ovak::IDBResourceStore* target = inStore;
    // A user form is its own resource of the user store: its number is not
    // a form of the main store, whose caches and form list stay as they are.
    const bool userForm = fUserFormMode && id != 0;
    if (!userForm && (id == 0 || !inStore->FindID(kSave_FormType, id))) {
        // A form without a stored form (never saved, or its resource gone)
        // takes a new number of the main store, as form and stored form.
        int16_t unique = 0;
        id = main->UniqueID32(kSave_FormType, &unique);
        if (id == 0 || unique != 0)
            error = unique != 0 ? unique : kSave_MemoryError;
        target = main;
    }
    bool written = false;
    if (error == 0) {
        // The caches built from the stored form describe the old one.
        if (!userForm) {
            (void)main->RemoveResource(kSave_LayoutCacheType, id);
            (void)main->RemoveResource(kSave_PositionCacheType, id);
        }
        (void)TriZone(false);
        std::vector<uint8_t> packed;
        const bool unicode = fDatabase == nullptr || fDatabase->WithUnicodeTokens();
        if (PackFormat(packed, unicode) != kIFFOkay || packed.empty() || packed.size() > size_t(INT32_MAX))
            error = kSave_MemoryError;
        else
            error =
                target->AddResData(packed.data(), int32_t(packed.size()), kSave_FormType, id, nullptr, nullptr, true);
        written = error == 0;
    }
    if (written) {
        fFormID = id;
        if (!userForm)
            (void)SaveRF(inLock);
    } else {
        (void)procerr3(nullptr, kSave_ErrorMessage, error, fFormID);
    }
    // The compiled code no longer matches a form whose objects changed.
    if (fCompilerDirty && fDatabase != nullptr && !fDatabase->IsCompiled()) {
        if (auto* repository = dynamic_cast<ovak::V8ZRepository_resource*>(fDatabase->GetRepository()))
            repository->InvalidateCompiledCode();
        fCompilerDirty = false;
    }
    // A form that could not be written stays changed.
    if (written)
        fDirty = false;
    return written;
}

// ---------------------------------------------------------------------------
// The database's form seam: reading a form's layout and saving it again

namespace {

// The document a seam's read fills, kept with the seam's document until
// its save.
struct VIFFSeamContent : ovak::VIFFLayoutDocument::Model {
    VIFFLayoutContent fContent;
};

ovak::IDBResourceStore* save_StoreOf(const ovak::VIFFLayoutDocument& inDocument)
{
    ovak::V8ZDatabase* database = inDocument.GetDatabase();
    ovak::IDBResourceStore* store = database != nullptr ? database->GetFirstResourceStore() : nullptr;
    if (store != nullptr && inDocument.GetUserFormID() != 0)
        store = store->GetUserStore();
    return store;
}

int32_t save_StoredID(const ovak::VIFFLayoutDocument& inDocument)
{
    return inDocument.GetUserFormID() != 0 ? inDocument.GetUserFormID() : inDocument.GetFormID();
}

bool save_ReadLayout(ovak::VIFFLayoutDocument& ioDocument)
{
    ovak::IDBResourceStore* store = save_StoreOf(ioDocument);
    const int32_t id = save_StoredID(ioDocument);
    ovak::VBlobWithPtr bytes;
    bool swap = false;
    if (store == nullptr || id == 0 || store->GetResBlob(kSave_FormType, id, false, bytes, &swap) != 0)
        return false;
    auto model = std::make_unique<VIFFSeamContent>();
    VIFFLayoutContent& content = model->fContent;
    content.SetFormID(id);
    if (ioDocument.GetTable() != nullptr)
        content.SetFormTable(ioDocument.GetTable()->GetTableNumber());
    content.SetDatabase(ioDocument.GetDatabase());
    if (content.ReadLayout(static_cast<const uint8_t*>(bytes.GetDataPtr()), bytes.GetSize()) != kIFFOkay)
        return false;
    // A form stored without its properties takes them from its list.
    if (content.GetHeader().properties.infoVersion == 0)
        (void)content.TakeFormListRecord();
    // Read to be saved in the current format.
    content.SetDirty(true);
    ioDocument.SetModel(std::move(model));
    return true;
}

bool save_Save(ovak::VIFFLayoutDocument& ioDocument)
{
    auto* model = dynamic_cast<VIFFSeamContent*>(ioDocument.GetModel());
    ovak::IDBResourceStore* store = save_StoreOf(ioDocument);
    return model != nullptr && store != nullptr && model->fContent.Save(store, nullptr);
}

bool save_SendCompilerInfo(ovak::VIFFLayoutDocument& ioDocument, ovak::VCompilerFormObjectVisitor& ioVisitor)
{
    auto* model = dynamic_cast<VIFFSeamContent*>(ioDocument.GetModel());
    return model != nullptr && model->fContent.SendCompilerInfo(ioVisitor);
}

}   // namespace

void InstallBinaryFormDocument()
{
    ovak::VIFFLayoutDocument::SetConversionProcs(&save_ReadLayout, &save_Save);
    // Running forms print with the page setup their stored form carries.
    ovak::VIFFLayoutDocument::SetEmbeddedPrintSettingsProc(
        [](const uint8_t* inData, size_t inSize, uint8_t* outRecord, std::vector<uint8_t>& outExtension) {
            std::array<uint8_t, VIFFFormProperties::kPrintRecordSize> record{};
            if (!VIFFLayoutContent::GetEmbeddedLegacyPrintSettings(inData, inSize, record, outExtension))
                return false;
            std::memcpy(outRecord, record.data(), record.size());
            return true;
        });
    ovak::VIFFLayoutDocument::SetCompilerInfoProc(&save_SendCompilerInfo);
    // Running forms show their scroll areas as the list boxes the editor
    // makes of them.
    ovak::SetScrollAreaRecordMaker(&VLayoutGrid::RunningScrollAreaRecord);
    // The subforms find the forms they show through the lists' descriptors.
    ovak::InstallFormInfoProcs();
}
