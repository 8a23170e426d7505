// The watch item contract and its defaults, the counted holder, the table
// of row handles, the creators of items, and the watch context's row
// operations and stored forms (a byte stream for the pasteboard and binary
// databases, a JSON array for projects).
#include "design/debugger/watch/detail/AWatch.h"

#include <cassert>
#include <new>

#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "design/debugger/detail/AStack.h"
#include "design/debugger/detail/VWatchViewDelegate.h"
#include "design/debugger/watch/detail/AWatchCategories.h"
#include "design/debugger/watch/detail/AWatchForms.h"
#include "design/debugger/watch/detail/AWatchValues.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "forms/objects/VFormObject_listView.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "language/formulas/FormulaTokenize.h"
#include "language/tokenizer/VTokensToText.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VStream.h"
#include "platform/gui/VScrap.h"
#include "values/VLocalizedStrings.h"
#include "values/ValueText8Z.h"
#include "values/context/V8ZPointer.h"
#include "values/datasources/VDataSources.h"
#include "values/tokens/V8ZFormulaBuilder.h"

using namespace ovak;

// Balance of live items: both constructors add one and the destructor takes one away, so clones
// made for rows count as well.
int32_t AWatch::sCount = 0;

namespace {

// The two low bits of a row reference tell its form: 0 is a handle into the row table, 1 a packed
// table and field number. GetWatchFromRefCon ignores the values 2 and 3.
constexpr int64_t kTagMask = 0x3;
constexpr int64_t kTagField = 0x1;

// Token kinds that name a value the watch list can show alone.
bool IsValueTokenKind(uint8_t inKind)
{
    return inKind == xcritere || inKind == variab || inKind == localvar || inKind == globglobvar || inKind == xconstant;
}

// Builds a formula that holds just this one token. The caller owns the result; null means that the
// token was refused or that the builder stayed empty.
calcrec** FormulaOfToken(const champoper& inToken)
{
    V8ZFormulaBuilder builder;
    if (!builder.Put(inToken) || builder.GetSize() == 0)
        return nullptr;
    return builder.Create();
}

int16_t CommandNumber(const champoper& inToken)
{
    // The number sits in the first two payload bytes. Copying the bytes avoids reading an int16_t
    // through a pointer that may not be aligned for it.
    int16_t number = 0;
    std::memcpy(&number, inToken.payload, sizeof number);
    return number;
}

int16_t TableOfToken(const champoper& inToken)
{
    int16_t table = 0;
    std::memcpy(&table, inToken.payload, sizeof table);
    return table;
}

}   // namespace

// ---------------------------------------------------------------------------
// AWatch

AWatch::AWatch(eWatchType inType) : fType(inType) { ++sCount; }

// Takes over the type only. The reference count belongs to the single object and is not copied, so
// whoever receives the copy has to retain it or delete it.
AWatch::AWatch(const AWatch& inOther) : VObject(), fType(inOther.fType) { ++sCount; }

AWatch::~AWatch() { --sCount; }

void AWatch::Release()
{
    // The test looks at the count before it is lowered, so the item goes away when the last
    // reference is dropped, and also when Release is called on an item nobody retained. Code that
    // never retained an item, such as LoadWatches, uses delete directly.
    if (fRefCount-- <= 1)
        delete this;
}

// By default two items are equal as soon as their types match. A type that can appear in several
// rows with different content has to compare that content too, or FindByWatch takes the first such
// row for a match and the loaders drop the others as duplicates.
bool AWatch::IsEqual(const AWatch& inOther, AWatchContext&) const { return fType == inOther.fType; }
bool AWatch::IsOKToEditLabel() { return false; }
void AWatch::GetLabelString(VString&, AWatchContext&, uint32_t) const {}
bool AWatch::IsOKToEditValue(AWatchContext&) { return false; }
void AWatch::GetValueString(VString&, AWatchContext&, uint32_t) const {}
bool AWatch::SetValueString(const VString&, AWatchContext&) { return false; }
bool AWatch::IsUnique() const { return false; }

// Gives a row its own item: a clone is put in the row table and the handle goes into the row's
// refCon. The caller's item is not tied to the row and can be deleted afterwards. The result is 0
// when there is no row table, when cloning fails or when the table takes no more;
// AWatchContext::AddWatch then inserts no row.
int64_t AWatch::MakeRefCon(AWatchContext& ioContext) const
{
    AWatchRowTable* table = ioContext.GetRowTable();
    if (table == nullptr)
        return 0;
    AWatch* clone = Clone();
    if (clone == nullptr)
        return 0;
    const int64_t handle = table->Add(clone);
    // A failed Add has not retained the clone, so it is still owned here and has to be deleted.
    // After a successful Add the table holds the reference and the clone must not be touched.
    if (handle == 0)
        delete clone;
    return handle;
}

// Drops the label buffer that AddWatch offers, so an item that doesn't override this supplies no
// fixed text for its row.
void AWatch::InitTVItem(TVItemInfo* ioInfo, AWatchContext&)
{
    ioInfo->label = nullptr;
    ioInfo->value = nullptr;
}

void AWatch::Added(AWatchContext&, int32_t) {}
void AWatch::Collapsed(AWatchContext&, int32_t) {}
void AWatch::Expanded(AWatchContext&, int32_t) {}
bool AWatch::IsExpandable(AWatchContext&) const { return false; }
// True lets _UpdateRow go on to the row's children. An override that returns false keeps the
// refresh away from everything below the row.
bool AWatch::UpdateContents(AWatchContext&, int32_t, bool, const TVItemInfo&) { return true; }
int16_t AWatch::GetIconID() const { return 0; }
// The default body is empty on both sides. A type that writes something in WriteToStream must read
// exactly as much here, because the stream stores no length and the row flags follow directly.
VError AWatch::ReadFromStream(VStream*, int32_t) { return VE_OK; }
VError AWatch::WriteToStream(VStream*) const { return VE_OK; }

uint8_t AWatch::GetVarKind(AWatchContext&, int16_t*, VString*) const { return CV_Undefined; }
void AWatch::SetIndex(int32_t) {}
void AWatch::SetIndex2(int32_t) {}

// Copies the same text the value column asks for. With the default GetValueString the text stays
// empty and is still put on the scrap.
void AWatch::CopyValueToScrap(AWatchContext& ioContext, VScrap& ioScrap) const
{
    VString text;
    GetValueString(text, ioContext, 0);
    (void)ioScrap.PutText(text, eCRM_CR);
}

void AWatch::Reload(AWatchContext&, int32_t) {}
bool AWatch::DoLoadFromJSON(AWatchContext&, const VJSONObject*) { return true; }
bool AWatch::DoSaveToJSON(AWatchContext&, VJSONObject*) const { return true; }

// Writes the type, then the category number for category items only, then the item's own body.
// NewWatchFromStream reads in this order, so a change here needs the same change there. The first
// error ends the writing and is returned.
VError AWatch::WriteToStreamGeneric(VStream* ioStream) const
{
    VError err = ioStream->PutLong(int32_t(fType));
    if (err == VE_OK && fType == eWatchType_Category)
        err = ioStream->PutLong(GetStreamCategory());
    if (err == VE_OK)
        err = WriteToStream(ioStream);
    return err;
}

// The type is stored first and DoSaveToJSON adds the item's own properties. If that call returns
// false, or the object can't be allocated, outValue keeps what it held before.
void AWatch::SaveToJSON(AWatchContext& ioContext, VJSONValue& outValue) const
{
    VJSONObject* object = new (std::nothrow) VJSONObject();
    if (object == nullptr)
        return;
    (void)object->SetProperty(VString("type"), VJSONValue(double(fType)));
    if (DoSaveToJSON(ioContext, object))
        outValue = VJSONValue(object);
    // Gives up the reference from new. On success outValue goes on holding the object; otherwise
    // this call frees it.
    object->Release();
}

// Rebuilds the children of an expanded row and then brings the row's expandable flag in line with
// what the item now says. A collapsed row has no visible children to rebuild, so only the flag is
// looked at.
void AWatch::UpdateContentsAndReloadIfNecessary(AWatchContext& ioContext, int32_t inRow, const TVItemInfo& inInfo)
{
    ATreeView_Mac* tree = ioContext.GetTree();
    if (tree == nullptr)
        return;
    if ((inInfo.flags & kWatchRow_Expanded) != 0) {
        // The first child's expanded state has to be read before the children are deleted. It is
        // the only state carried over: other children that were open come back as Reload creates
        // them.
        bool firstWasExpanded = false;
        const int32_t first = TVGetNextItem(tree, inRow, 1);
        TVItemInfo firstInfo;
        if (first != -1 && TVGetItemInfo(tree, first, &firstInfo))
            firstWasExpanded = (firstInfo.flags & kWatchRow_Expanded) != 0;
        // The old children go before Reload adds the new ones; in the other order the fresh rows
        // would be deleted too.
        TVDeleteChildren(tree, inRow);
        Reload(ioContext, inRow);
        if (firstWasExpanded) {
            // Row numbers from before the deletion no longer count, so the first child is looked
            // up again. Reload may also have added no child at all.
            const int32_t newFirst = TVGetNextItem(tree, inRow, 1);
            if (newFirst != -1)
                tree->ExpandItem(newFirst);
        }
    }
    // The row's description as the caller read it, unless the row was
    // rebuilt just now.
    TVItemInfo info = inInfo;
    // Deleting and reloading children can change this row's flags, so they are read again. Writing
    // back the caller's older copy would undo those changes.
    if ((inInfo.flags & kWatchRow_Expanded) != 0 && !TVGetItemInfo(tree, inRow, &info))
        return;
    // Nothing is written when the flag already agrees, which is the usual case on a plain refresh
    // and spares the tree an update.
    const bool expandable = IsExpandable(ioContext);
    if (expandable == ((info.flags & kWatchRow_Expandable) != 0))
        return;
    info.flags = expandable ? (info.flags | kWatchRow_Expandable) : (info.flags & ~uint32_t(kWatchRow_Expandable));
    // A row that can't be expanded must not keep claiming children either, so both flags go
    // together.
    if (!expandable)
        info.flags &= ~uint32_t(kWatchRow_HasChildren);
    // The copied description may still carry the caller's text pointers; they are cleared so that
    // this write passes on flags and no texts.
    info.label = nullptr;
    info.value = nullptr;
    TVSetItemInfo(tree, inRow, &info);
}

// Creates an item of the given type without its content; the stream and JSON creators fill it
// afterwards through ReadFromStream or DoLoadFromJSON. inCategory matters only for
// eWatchType_Category. Null can mean a failed allocation or a type nobody knows, so callers have
// to check.
AWatch* AWatch::NewWatch(eWatchType inType, eWatchCategories inCategory)
{
    if (inType == eWatchType_Category)
        return AWatchCategory::NewCategory(inCategory);
    switch (inType) {
        case eWatchType_ExecutionCycle:
            return new (std::nothrow) AWatchExecutionCycle();
        case eWatchType_StackSpace:
            return new (std::nothrow) AWatchStackSpace();
        case eWatchType_MinStackSpace:
            return new (std::nothrow) AWatchMinStackSpace();
        // These memory figures share one class, which is told by the type which of them to show.
        case eWatchType_FreeMemory:
        case eWatchType_PhysicalMemory:
        case eWatchType_ApplicationMemory:
        case eWatchType_VirtualMemory:
            return new (std::nothrow) AWatchMemory(inType);
        case eWatchType_MemoryLoad:
            return new (std::nothrow) AWatchMemoryLoad();
        case eWatchType_CacheMemory:
            return new (std::nothrow) AWatchCacheMemory();
        case eWatchType_Self:
            return new (std::nothrow) AWatchSelf();
        case eWatchType_Constant:
            return new (std::nothrow) AWatchConstant(VString());
        case eWatchType_ConstantGroup:
            return new (std::nothrow) AWatchConstantGroup(VString());
        case eWatchType_WatchableProperty:
            return new (std::nothrow) AVObjectWatch_Base();
        case eWatchType_Expression:
            return new (std::nothrow) AWatchDataSource(static_cast<calcrec**>(nullptr), true);
        case eWatchType_PaintDuration:
            return new (std::nothrow) AWatchFormObjectPaintDuration();
        case eWatchType_SubformSources:
            return new (std::nothrow) AWatchFormObjectSources();
        case eWatchType_FormObjectSource:
            return new (std::nothrow) AWatchFormObjectSource();
        case eWatchType_ListBoxSources:
            return new (std::nothrow) AWatchSubFormObjectSources();
        default:
            // A type not listed above, including a number from stored data that matches no
            // enumerator, is passed on here.
            return AWatch_NewServerItem(inType);
    }
}

// Reads one item as WriteToStreamGeneric wrote it. On null the stream may stand in the middle of
// an item, and since no length is stored the caller can't skip to the next one; LoadWatches
// therefore stops there. The caller owns the result.
AWatch* AWatch::NewWatchFromStream(VStream* ioStream)
{
    const int32_t type = ioStream->GetLong();
    if (ioStream->GetLastError() != VE_OK)
        return nullptr;
    int32_t category = 0;
    if (type == eWatchType_Category) {
        // Present for category items only. Reading it for other types would swallow the first four
        // bytes of their body.
        category = ioStream->GetLong();
        if (ioStream->GetLastError() != VE_OK)
            return nullptr;
    }
    AWatch* watch = NewWatch(eWatchType(type), eWatchCategories(category));
    if (watch == nullptr)
        return nullptr;
    // Both checks are needed: ReadFromStream may return VE_OK, as the default does, while the
    // stream itself has recorded an error.
    if (watch->ReadFromStream(ioStream, 0) != VE_OK || ioStream->GetLastError() != VE_OK) {
        delete watch;
        return nullptr;
    }
    return watch;
}

// Creates an item from one element of a stored list. Null is returned for a value that isn't an
// object, for a missing or unusable type and when the item rejects its properties. The caller owns
// the result.
AWatch* AWatch::NewWatchFromJSON(AWatchContext& ioContext, const VJSONValue& inValue)
{
    const VJSONObject* object = inValue.GetObject();
    if (object == nullptr)
        return nullptr;
    const VJSONValue type = object->GetProperty(VString("type"));
    if (!type.IsNumber())
        return nullptr;
    const double number = type.GetNumber();
    // Converting a double outside the int32_t range is undefined in C++, so the range is tested
    // first. The negated form also turns away NaN, for which both comparisons are false;
    // 2147483648 is refused as well.
    if (!(number >= -2147483648.0 && number <= 2147483647.0))
        return nullptr;
    const VJSONValue category = object->GetProperty(VString("category"));
    const double categoryNumber = category.IsNumber() ? category.GetNumber() : 0;
    const int32_t typeValue = int32_t(number);
    // An expression goes through NewWatchFromCalc, so a formula that consists of a table alone
    // becomes a table item. If no item comes out of it, for example because the text can't be
    // tokenized, the general path below still creates an expression item and lets it load the
    // object itself.
    if (typeValue == eWatchType_Expression && object->GetProperty(VString("formula")).IsString()) {
        calcrec** formula = CreateFormulaFromJSONProperty(ioContext, object);
        if (AWatch* watch = NewWatchFromCalc(ioContext.GetLanguageContext(), nullptr, formula))
            return watch;
    }
    AWatch* watch =
        NewWatch(eWatchType(typeValue),
                 eWatchCategories(
                     categoryNumber >= -2147483648.0 && categoryNumber <= 2147483647.0 ? int32_t(categoryNumber) : 0));
    if (watch == nullptr)
        return nullptr;
    if (!watch->DoLoadFromJSON(ioContext, object)) {
        delete watch;
        return nullptr;
    }
    return watch;
}

// Takes ownership of inFormula in every case: it is disposed here or handed to the new item, so
// the caller must not use or dispose it afterwards, even when null comes back.
AWatch* AWatch::NewWatchFromCalc(VDBLanguageContext*, VDB8ZTableProxy*, calcrec** inFormula)
{
    if (inFormula == nullptr)
        return nullptr;
    champoper token;
    short position = 0;
    getchamp(inFormula, &token, &position);
    // The position after the first token has to reach the end of the formula. A table token
    // followed by anything else is a larger expression and stays a data source.
    if (token.kind == xcritere && token.subKind == 0 && position >= (*inFormula)->tokenLength) {
        // The table number has to be read before the formula is disposed; the table item needs
        // nothing else from it.
        const int16_t table = TableOfToken(token);
        DisposeFormula(inFormula);
        return new (std::nothrow) AWatchTable(table);
    }
    AWatchDataSource* watch = new (std::nothrow) AWatchDataSource(inFormula, true);
    if (watch == nullptr)
        DisposeFormula(inFormula);
    return watch;
}

// Makes an item from a single token if that token has a value without its neighbours. Null means
// that it doesn't or that memory ran out. inToken is only read; the formula built from it belongs
// to the new item.
AWatch* AWatch::NewWatchFromChampOper(VDBLanguageContext*, VDB8ZTableProxy*, const champoper& inToken)
{
    bool alone = false;
    if (inToken.kind == xcritere) {
        if (inToken.subKind == 0)
            return new (std::nothrow) AWatchTable(TableOfToken(inToken));
        alone = true;
    } else if (inToken.kind == variab || inToken.kind == localvar || inToken.kind == globglobvar ||
               inToken.kind == xconstant) {
        alone = true;
    } else if (inToken.kind == parametre) {
        // The sub-kind is judged as a signed byte: 0 to 127 pass, while 128 to 255 count as
        // negative and are refused.
        alone = int8_t(inToken.subKind) >= 0;
    } else if (inToken.kind == fonction) {
        const int16_t number = CommandNumber(inToken);
        // Other commands are refused, since a single token would lack their arguments.
        alone = number == 308 || number == 388;
    }
    if (!alone)
        return nullptr;
    calcrec** formula = FormulaOfToken(inToken);
    if (formula == nullptr)
        return nullptr;
    AWatchDataSource* watch = new (std::nothrow) AWatchDataSource(formula, false);
    if (watch == nullptr)
        DisposeFormula(formula);
    return watch;
}

// Cuts the smallest expression around token inPosition out of a line and makes an item from it.
// Positions count from 1. The line stays with the caller, because the chosen tokens are copied
// into a new formula.
AWatch* AWatch::NewWatchFromCalcMinimal(VDBLanguageContext* inContext, VDB8ZTableProxy* inTable, calcrec** inLine,
                                        int16_t inPosition, bool, int16_t* outDone)
{
    if (inLine == nullptr)
        return nullptr;
    std::vector<champoper> tokens;
    short position = 0;
    // Collects the tokens up to plusrien, which ends the line and is not stored. Having them all
    // in a vector allows the walk backwards to the base and the search forwards for a closing
    // token.
    for (;;) {
        champoper token;
        getchamp(inLine, &token, &position);
        if (token.kind == plusrien)
            break;
        tokens.push_back(token);
    }
    if (inPosition <= 0 || size_t(inPosition) > tokens.size())
        return nullptr;
    // Set as soon as the position is valid, so it can be 1 while the function still returns null
    // for a token that can't be shown.
    if (outDone != nullptr)
        *outDone = 1;
    const size_t selected = size_t(inPosition - 1);
    size_t base = selected;
    // A member has no meaning without what stands before it. With tokens variable, member, member
    // and position 3, selected is 2 and base moves from 2 to 0, so the whole path is taken. With
    // position 2 base is also 0, but the second member is left out.
    while (base > 0 && tokens[base].kind == tokenMember)
        --base;
    const champoper& first = tokens[base];
    // The kind of the base decides, not that of the selected token: a member is accepted only when
    // its path starts at something that has a value.
    bool accepted = IsValueTokenKind(first.kind) || (first.kind == parametre && int8_t(first.subKind) >= 0);
    if (first.kind == fonction) {
        const int16_t number = CommandNumber(first);
        // Two more commands are accepted here than in NewWatchFromChampOper, since members and a
        // bracketed part can be taken along in this function.
        accepted = number == 308 || number == 388 || number == 1466 || number == 1470;
    }
    if (!accepted)
        return nullptr;
    // The expression ends at the selected token unless an opening token follows directly; then it
    // runs to the matching closing one.
    size_t end = selected;
    if (selected + 1 < tokens.size()) {
        const uint8_t open = tokens[selected + 1].kind;
        uint8_t close = 0;
        if (open == leftbracket)
            close = rightbracket;
        else if (open == leftstring)
            close = rightstring;
        else if (open == tokenLeftSubscript)
            close = tokenRightSubscript;
        if (close != 0) {
            // Only tokens of the same pair are counted. For V ( x ( 1 ) ) with V selected the
            // count goes 1, 2, 1, 0 and end lands on the last token. If the closing token is
            // missing, end stays on V and the expression is taken without the bracket.
            int nesting = 0;
            for (size_t i = selected + 1; i < tokens.size(); ++i) {
                if (tokens[i].kind == open)
                    ++nesting;
                else if (tokens[i].kind == close && --nesting == 0) {
                    end = i;
                    break;
                }
            }
        }
    }
    V8ZFormulaBuilder builder;
    for (size_t i = base; i <= end; ++i)
        if (!builder.Put(tokens[i]))
            return nullptr;
    if (builder.GetSize() == 0)
        return nullptr;
    return NewWatchFromCalc(inContext, inTable, builder.Create());
}

// Stores the formula as text, which CreateFormulaFromJSONProperty tokenizes again. The formula
// stays with the caller.
void AWatch::SetFormulaJSONProperty(VJSONObject* ioObject, calcrec** inFormula)
{
    VString text;
    (void)wDetokenize(nullptr, inFormula, text, false);
    (void)ioObject->SetProperty(VString("formula"), VJSONValue(text));
}

// Returns a new formula that the caller owns, or null if the property is missing, is not a string,
// is empty or can't be tokenized. The text is read against the context's database.
calcrec** AWatch::CreateFormulaFromJSONProperty(AWatchContext& ioContext, const VJSONObject* inObject)
{
    const VJSONValue value = inObject->GetProperty(VString("formula"));
    if (!value.IsString())
        return nullptr;
    VString text;
    value.GetString(text);
    if (text.IsEmpty())
        return nullptr;
    return wTokenizeWellFormed(nullptr, nullptr, text, ioContext.GetDatabase());
}

// ---------------------------------------------------------------------------
// AWatchRef

void AWatchRef::aSetWatch(AWatch* inWatch)
{
    // The new item is retained before the old one is released. If both are the same object held
    // only here, the other order would delete it before it was stored again.
    if (inWatch != nullptr)
        inWatch->Retain();
    _xReset();
    fWatch = inWatch;
}

void AWatchRef::_xReset()
{
    // The member is cleared before the release, so the holder no longer points at the item while
    // its destructor runs.
    AWatch* held = fWatch;
    fWatch = nullptr;
    if (held != nullptr)
        held->Release();
}

// ---------------------------------------------------------------------------
// Row handles

namespace {

// slot + 1 in bits 8 to 31 (so a handle is above 255 with its low bits
// clear), the slot's generation in bits 32 to 62.
constexpr uint32_t kMaxSlots = 0xFFFFFF - 1;

// Slot 0 of generation 0 gives 256; slot 2 of generation 1 gives 4294967296 + 768 = 4294968064.
// Adding 1 to the slot keeps every handle above 255, and the empty low byte gives it tag 0.
// Masking the generation to 31 bits keeps it positive.
int64_t MakeHandle(uint32_t inSlot, uint32_t inGeneration)
{
    return int64_t((uint64_t(inGeneration & 0x7FFFFFFF) << 32) | (uint64_t(inSlot + 1) << 8));
}

bool SplitHandle(int64_t inHandle, uint32_t& outSlot, uint32_t& outGeneration)
{
    // Turns away the values that mean no item, such as 0 and -1, and also packed field tags, whose
    // lowest bit is set.
    if (inHandle <= 255 || (inHandle & 0xFF) != 0)
        return false;
    const uint64_t bits = uint64_t(inHandle);
    const uint32_t slotPlusOne = uint32_t((bits >> 8) & 0xFFFFFF);
    if (slotPlusOne == 0)
        return false;
    outSlot = slotPlusOne - 1;
    outGeneration = uint32_t(bits >> 32);
    return true;
}

}   // namespace

AWatchRowTable::~AWatchRowTable()
{
    for (Slot& slot : fSlots)
        if (slot.fWatch != nullptr)
            slot.fWatch->Release();
}

// Stores the item, takes one reference and returns its handle. On 0 the item was neither stored
// nor retained and still belongs to the caller.
int64_t AWatchRowTable::Add(AWatch* inWatch)
{
    if (inWatch == nullptr)
        return 0;
    uint32_t index = 0;
    try {
        // Slots given back by Remove are used first. They keep the generation Remove raised, so
        // the new handle differs from the one the slot had before.
        if (!fFree.empty()) {
            index = fFree.back();
            fFree.pop_back();
        } else {
            // The slot number plus one has to fit in 24 bits. The last index is 16777213, stored
            // as 16777214.
            if (fSlots.size() >= kMaxSlots)
                return 0;
            fSlots.emplace_back();
            index = uint32_t(fSlots.size() - 1);
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    Slot& slot = fSlots[index];
    slot.fWatch = inWatch;
    inWatch->Retain();
    ++fLive;
    return MakeHandle(index, slot.fGeneration);
}

// The result is borrowed: it lives as long as the table's reference, so a caller that may remove
// the row meanwhile needs an AWatchRef. An outdated or foreign handle gives null.
AWatch* AWatchRowTable::Find(int64_t inHandle) const
{
    uint32_t index = 0, generation = 0;
    if (!SplitHandle(inHandle, index, generation) || index >= fSlots.size())
        return nullptr;
    const Slot& slot = fSlots[index];
    // The counter in the slot has 32 bits and the handle carries 31, so the top bit is masked off
    // before comparing. Otherwise no handle would match once the counter reached 0x80000000.
    return (slot.fGeneration & 0x7FFFFFFF) == generation ? slot.fWatch : nullptr;
}

// Does nothing for a handle that is outdated, already removed or not a table handle, so packed
// field references can be passed as well.
void AWatchRowTable::Remove(int64_t inHandle)
{
    uint32_t index = 0, generation = 0;
    if (!SplitHandle(inHandle, index, generation) || index >= fSlots.size())
        return;
    Slot& slot = fSlots[index];
    if ((slot.fGeneration & 0x7FFFFFFF) != generation || slot.fWatch == nullptr)
        return;
    AWatch* watch = slot.fWatch;
    slot.fWatch = nullptr;
    // Makes every copy of the old handle invalid. Without it a row still holding that handle would
    // find whatever item is put in the slot next.
    ++slot.fGeneration;
    --fLive;
    try {
        fFree.push_back(index);
    } catch (const std::bad_alloc&) {
        // The slot stays unused.
    }
    // Comes last, when the slot is already empty: the release may delete the item, and nothing in
    // the table may point to it by then.
    watch->Release();
}

// Packs the numbers so that no stored item is needed. Table 3 and field 5 give 786432 + 20 + 1 =
// 786453; GetWatchFromRefCon gets 3 back from the bits above 17 and 5 from the sixteen bits above
// the tag. The casts to uint16_t keep a negative number from spilling into the bits above its own.
int64_t AWatch_MakeFieldTag(int16_t inTable, int16_t inField)
{
    return (int64_t(uint16_t(inTable)) << 18) | (int64_t(uint16_t(inField)) << 2) | kTagField;
}

// Turns a row's reference into a held item. When the reference names no item, the holder is left
// as it was and not cleared, so callers that go over rows must use a fresh holder for each.
void GetWatchFromRefCon(int64_t inReference, AWatchRef& ioHolder, const AWatchRowTable* inTable)
{
    if (inReference >= 0 && inReference <= 255)
        return;
    const int64_t tag = inReference & kTagMask;
    if (tag == 0) {
        if (inTable == nullptr)
            return;
        if (AWatch* watch = inTable->Find(inReference))
            ioHolder.aSetWatch(watch);
        return;
    }
    // Negative references end here or in Find: -1 has tag 3, and -4 has tag 0 but is no valid
    // handle.
    if (tag != kTagField || inReference < 0)
        return;
    const int16_t table = int16_t(uint16_t((uint64_t(inReference) >> 18) & 0xFFFF));
    const int16_t field = int16_t(uint16_t((uint64_t(inReference) >> 2) & 0xFFFF));
    // Field 0 stands for the table itself. The item is made anew on each call and lives only as
    // long as something holds it, so changes made to it don't reach the row.
    AWatch* made = field == 0 ? static_cast<AWatch*>(new (std::nothrow) AWatchTable(table))
                              : static_cast<AWatch*>(new (std::nothrow) AWatchField(table, field));
    ioHolder.aSetWatch(made);
}

// ---------------------------------------------------------------------------
// AWatchContext

AWatchContext::AWatchContext(VWatchViewDelegate* inDelegate, VFormObject_listView* inView)
    : fView(inView), fDelegate(inDelegate)
{
    if (inDelegate != nullptr) {
        fLink = inDelegate->GetCctLink();
        fLanguage = inDelegate->GetLanguageContext();
        fTree = inDelegate->GetTree();
    }
    // The view's own tree takes precedence over the one the delegate names; without a view the
    // delegate's stays.
    if (inView != nullptr && inView->GetTreeView() != nullptr)
        fTree = inView->GetTreeView();
}

AWatchContext::AWatchContext(cctLink* inLink) : fLink(inLink)
{
    if (inLink != nullptr && inLink->fContext != nullptr)
        fLanguage = inLink->fContext;
}

VDBLanguageContext_interpreted* AWatchContext::GetInterpreted() const
{
    return VDBLanguageContext_interpreted::From(fLanguage);
}

AWatchRowTable* AWatchContext::GetRowTable() const
{
    // The rows' items belong to the delegate. Without one, the default MakeRefCon returns 0 and
    // such items can't be added.
    return fDelegate != nullptr ? &fDelegate->GetRowTable() : nullptr;
}

V8ZDatabase* AWatchContext::GetDatabase() const
{
    VDBLanguageContext_interpreted* interpreted = GetInterpreted();
    return interpreted != nullptr && interpreted->GetRoot() != nullptr ? interpreted->GetRoot()->GetDatabase()
                                                                       : nullptr;
}

V8ZVariables* AWatchContext::GetLocals() const
{
    VDBLanguageContext_interpreted* interpreted = GetInterpreted();
    if (interpreted == nullptr)
        return nullptr;
    return AStack(*interpreted).GetLocals(fLink);
}

uint32_t AWatchContext::GetViewOptions() const { return fDelegate != nullptr ? fDelegate->GetViewOptions() : 0; }

bool AWatchContext::IsDebugger() const { return fDelegate != nullptr && fDelegate->IsDebugger(); }

uint32_t AWatchContext::GetFrameID() const
{
    // Looked up once for the operation: the call chain does not change
    // while the list reads it.
    if (fFrameKnown)
        return fFrameID;
    // Set before the lookup, so that an answer found without an interpreted context or link is
    // kept too and not looked for again.
    fFrameKnown = true;
    VDBLanguageContext_interpreted* interpreted = GetInterpreted();
    if (interpreted != nullptr && fLink != nullptr)
        fFrameID = AStack(*interpreted).GetStackFrameIDByLink(fLink);
    return fFrameID;
}

// Expects an empty holder: a row without an item leaves it untouched, and an item from an earlier
// row would then be reported as this row's.
bool AWatchContext::GetRowWatch(int32_t inRow, AWatchRef& outHolder) const
{
    TVItemInfo info;
    if (fTree == nullptr || !TVGetItemInfo(fTree, inRow, &info))
        return false;
    GetWatchFromRefCon(info.refCon, outHolder, GetRowTable());
    return bool(outHolder);
}

// Inserts a row for a clone of ioWatch and returns its number, or -1. ioWatch stays with the
// caller, and Added is not called here; the callers do that when they want it.
int32_t AWatchContext::AddWatch(int32_t inParent, int32_t inAfter, AWatch& ioWatch)
{
    if (fTree == nullptr)
        return -1;
    VString label;
    TVItemInfo info;
    info.label = &label;
    info.value = nullptr;
    info.flags = 0;
    info.icon = -1;
    info.expandedIcon = -1;
    info.refCon = -1;
    ioWatch.InitTVItem(&info, *this);
    // Assigned after InitTVItem, which receives the whole description, so the reference made here
    // is the one that counts.
    info.refCon = ioWatch.MakeRefCon(*this);
    if (info.refCon == 0)
        return -1;
    const int32_t row = TVInsertItem(fTree, inParent, inAfter, &info);
    // Without a row nobody would ever remove the clone, so it is taken out of the table again. For
    // a reference that is not a table handle Remove does nothing.
    if (row == -1)
        if (AWatchRowTable* table = GetRowTable())
            table->Remove(info.refCon);
    return row;
}

// Adds at the top level, or with inUnique reuses the row of an equal item, and selects the result.
// Added runs only for a new row, and on the caller's item, not on the clone that the row holds.
int32_t AWatchContext::AddWatch(AWatch& ioWatch, bool inEdit, bool inUnique)
{
    int32_t row = inUnique ? FindByWatch(ioWatch) : -1;
    if (row == -1) {
        row = AddWatch(-1, -1, ioWatch);
        if (row != -1)
            ioWatch.Added(*this, row);
    }
    if (fTree == nullptr)
        return row;
    // The old selection is dropped even if adding failed, so in that case nothing is selected.
    fTree->DeselectAll();
    if (row != -1) {
        (void)fTree->SelectItem(row, false, false);
        TVEnsureVisible(fTree, row, inEdit);
    }
    return row;
}

int32_t AWatchContext::FindByWatch(const AWatch& inWatch)
{
    if (fTree == nullptr)
        return -1;
    for (int32_t row = TVGetNextItem(fTree, -1, 9); row != -1; row = TVGetNextItem(fTree, row, 9)) {
        // Declared inside the loop on purpose: GetRowWatch needs an empty holder for each row.
        AWatchRef holder;
        if (GetRowWatch(row, holder) && holder->IsEqual(inWatch, *this))
            return row;
    }
    return -1;
}

// A category appears once in a list. If it is already there its row is returned, wherever it
// stands, and its dependencies are not added a second time.
int32_t AWatchContext::AddCategory(AWatch& ioCategory, int32_t inParent, int32_t inAfter)
{
    const int32_t found = FindByWatch(ioCategory);
    if (found != -1)
        return found;
    const int32_t row = AddWatch(inParent, inAfter, ioCategory);
    if (row != -1)
        if (AWatchCategory* category = dynamic_cast<AWatchCategory*>(&ioCategory))
            category->aAddDependencies(*this, row);
    return row;
}

// Returns -1 if the text can't be tokenized; otherwise the new formula is passed on together with
// its ownership.
int32_t AWatchContext::AddExpression(const VString& inText, bool inEdit, bool inUnique)
{
    calcrec** formula = wTokenizeWellFormed(nullptr, nullptr, inText, GetDatabase());
    if (formula == nullptr)
        return -1;
    return AddExpression(formula, inEdit, inUnique);
}

int32_t AWatchContext::AddExpression(calcrec** inFormula, bool inEdit, bool inUnique)
{
    if (inFormula == nullptr)
        return -1;
    AWatch* watch = AWatch::NewWatchFromCalc(fLanguage, nullptr, inFormula);
    if (watch == nullptr)
        return -1;
    const int32_t row = AddWatch(*watch, inEdit, inUnique);
    // The row works with its own clone, or an equal row already existed, so this item is done with
    // either way. It was never retained, hence delete and not Release.
    delete watch;
    return row;
}

int32_t AWatchContext::AddNewExpression(bool)
{
    // Without a formula editor on this platform's headless lists, the
    // placeholder expression opens for editing at once.
    VString placeholder;
    gs(placeholder, 852, 1);
    // Falls back to a pair of quotes, an empty text literal, so that there is something to
    // tokenize and a row to edit.
    if (placeholder.IsEmpty())
        placeholder = VString("\"\"");
    calcrec** formula = wTokenizeWellFormed(nullptr, nullptr, placeholder, GetDatabase());
    if (formula == nullptr)
        return -1;
    // Not unique, so asking for a second new expression adds another row instead of jumping to an
    // untouched placeholder.
    return AddExpression(formula, true, false);
}

void AWatchContext::UpdateContents(bool inForce)
{
    if (fTree == nullptr)
        return;
    // Drawing is held back while the rows change one by one, and the view is then redrawn once. A
    // return added between the two calls would leave the tree without redraw.
    TVSetRedraw(fTree, false);
    for (int32_t row = TVGetNextItem(fTree, -1, 1); row != -1; row = TVGetNextItem(fTree, row, 4))
        _UpdateRow(row, inForce);
    TVSetRedraw(fTree, true);
    fTree->InvalView();
}

void AWatchContext::UpdateExpandedChildren(int32_t inRow, bool inForce)
{
    if (fTree == nullptr)
        return;
    // Without a delegate there is no list of expanded rows, so all direct children are refreshed.
    if (fDelegate == nullptr) {
        for (int32_t child = TVGetNextItem(fTree, inRow, 1); child != -1; child = TVGetNextItem(fTree, child, 4))
            _UpdateRow(child, inForce);
        return;
    }
    // A copy: a refresh may expand or delete rows.
    const std::vector<int32_t> expanded(fDelegate->GetExpandedRows().begin(), fDelegate->GetExpandedRows().end());
    // A row from the copied list may have been deleted by an earlier refresh in this loop, so the
    // slot is checked before its parent is read.
    for (int32_t row : expanded)
        if (fTree->IsUsedSlot(row) && fTree->GetItems()[size_t(row)].fParent == inRow)
            _UpdateRow(row, inForce);
}

void AWatchContext::_UpdateRow(int32_t inRow, bool inForce)
{
    AWatchRef holder;
    TVItemInfo info;
    if (!TVGetItemInfo(fTree, inRow, &info))
        return;
    GetWatchFromRefCon(info.refCon, holder, GetRowTable());
    if (!holder)
        return;
    // The holder keeps the item alive here even if the refresh removes its row from the table.
    if (!holder->UpdateContents(*this, inRow, inForce, info))
        return;
    // The children are looked up only after UpdateContents, so rows it has rebuilt are the ones
    // visited.
    for (int32_t child = TVGetNextItem(fTree, inRow, 1); child != -1; child = TVGetNextItem(fTree, child, 4))
        _UpdateRow(child, inForce);
}

// ---------------------------------------------------------------------------
// Stored forms of a list

VError AWatchContext::GetWatches(bool inSelectedOnly, VStream* ioStream, VString* outLabels)
{
    if (ioStream != nullptr)
        if (VError err = ioStream->OpenWriting(); err != VE_OK)
            return err;
    if (outLabels != nullptr)
        outLabels->Clear();
    VError err = VE_OK;
    if (fTree != nullptr) {
        const int32_t first = inSelectedOnly ? TVGetNextItem(fTree, -1, 0) : TVGetNextItem(fTree, -1, 1);
        for (int32_t row = first; row != -1 && err == VE_OK;
             row = inSelectedOnly ? TVGetNextItem(fTree, row, 0) : TVGetNextItem(fTree, row, 4)) {
            TVItemInfo info;
            if (!TVGetItemInfo(fTree, row, &info))
                continue;
            // Labels are taken before the item is looked up, so a row without an item still shows
            // in the text though it is missing from the stream.
            if (outLabels != nullptr) {
                VString label;
                fTree->GetItemLabel(row, &label, nullptr, nullptr, false);
                if (!outLabels->IsEmpty())
                    outLabels->AppendUniChar(10);
                outLabels->AppendString(label);
            }
            AWatchRef holder;
            GetWatchFromRefCon(info.refCon, holder, GetRowTable());
            if (ioStream == nullptr || !holder)
                continue;
            err = ioStream->PutByte(1);
            if (err == VE_OK)
                err = holder->WriteToStreamGeneric(ioStream);
            // The flags follow the item so that LoadWatches can open rows again that were
            // expanded. Only the flag is kept here, not the child rows.
            if (err == VE_OK)
                err = ioStream->PutLong(int32_t(info.flags));
        }
    }
    if (ioStream != nullptr) {
        if (err == VE_OK)
            err = ioStream->PutByte(0);
        // The stream is closed after an error too. The earlier error is the one returned, as it
        // tells the cause.
        const VError closed = ioStream->CloseWriting();
        if (err == VE_OK)
            err = closed;
    }
    return err;
}

// Adds the items of a byte stream at the top level and returns how many rows were added. Items
// already in the list are skipped and not counted. Damaged data ends the loading, but the rows
// added before it stay.
int32_t AWatchContext::LoadWatches(const void* inBytes, int32_t inLength)
{
    if (inBytes == nullptr || inLength <= 0 || fTree == nullptr)
        return 0;
    VConstPtrStream stream(inBytes, VSize(inLength));
    if (stream.OpenReading() != VE_OK)
        return 0;
    int32_t added = 0;
    int32_t previous = -1;
    while (stream.GetRemaining() > 0) {
        const uint8_t marker = stream.GetByte();
        // The closing 0 ends the loop here, as does any other marker, since the start of a next
        // item couldn't be found.
        if (stream.GetLastError() != VE_OK || marker != 1)
            break;
        AWatch* watch = AWatch::NewWatchFromStream(&stream);
        if (watch == nullptr)
            break;
        const uint32_t flags = uint32_t(stream.GetLong());
        // If the data ends before the flags, the item itself was read completely and is still
        // added, only not expanded; the loop then stops.
        const bool flagsRead = stream.GetLastError() == VE_OK;
        if (FindByWatch(*watch) == -1) {
            const int32_t row = AddWatch(-1, previous, *watch);
            if (row != -1) {
                watch->Added(*this, row);
                if (flagsRead && (flags & kWatchRow_Expanded) != 0)
                    fTree->ExpandItem(row);
                // The next row goes after this one, which keeps the stored order. Skipped
                // duplicates don't move the position.
                previous = row;
                ++added;
            }
        }
        delete watch;
        if (!flagsRead)
            break;
    }
    (void)stream.CloseReading();
    return added;
}

// Stores rows as a JSON array. With inChildren, or with -1 as parent, the walk starts at the first
// row below inParent; otherwise it goes on from inParent along its own level. If the array can't
// be allocated, outValue is left alone.
void AWatchContext::GetWatches(bool inSelectedOnly, VJSONValue& outValue, int32_t inParent, bool inChildren)
{
    VJSONArray* array = new (std::nothrow) VJSONArray();
    if (array == nullptr)
        return;
    if (fTree != nullptr) {
        int32_t row = -1;
        if (inSelectedOnly)
            row = TVGetNextItem(fTree, inParent, 0);
        else if (inChildren || inParent == -1)
            row = TVGetNextItem(fTree, inParent, 1);
        else
            row = TVGetNextItem(fTree, inParent, 4);
        for (; row != -1; row = inSelectedOnly ? TVGetNextItem(fTree, row, 0) : TVGetNextItem(fTree, row, 4)) {
            TVItemInfo info;
            if (!TVGetItemInfo(fTree, row, &info))
                continue;
            AWatchRef holder;
            GetWatchFromRefCon(info.refCon, holder, GetRowTable());
            if (!holder)
                continue;
            VJSONValue element;
            holder->SaveToJSON(*this, element);
            if (VJSONObject* object = element.GetObject(); object != nullptr && (info.flags & kWatchRow_Expanded) != 0)
                (void)object->SetProperty(VString("expanded"), VJSONValue::Bool(true));
            (void)array->Push(element);
        }
    }
    // outValue takes its hold on the array before the reference from new is released; the other
    // way round the array would be gone.
    outValue = VJSONValue(array);
    array->Release();
}

// JSON counterpart of the byte stream loader, with the same handling of duplicates and order.
// Since the elements are separate values, one that can't be used is skipped and the rest are still
// loaded.
int32_t AWatchContext::LoadWatches(const VJSONValue& inValue)
{
    const VJSONArray* array = inValue.GetArray();
    if (array == nullptr || fTree == nullptr)
        return 0;
    int32_t added = 0;
    int32_t previous = -1;
    for (size_t i = 0; i < array->GetCount(); ++i) {
        const VJSONValue* element = array->GetAtPtr(i);
        if (element == nullptr)
            continue;
        AWatch* watch = AWatch::NewWatchFromJSON(*this, *element);
        if (watch == nullptr)
            continue;
        if (FindByWatch(*watch) == -1) {
            const int32_t row = AddWatch(-1, previous, *watch);
            if (row != -1) {
                watch->Added(*this, row);
                const VJSONObject* object = element->GetObject();
                if (object != nullptr && object->GetProperty(VString("expanded")).IsTrue())
                    fTree->ExpandItem(row);
                previous = row;
                ++added;
            }
        }
        delete watch;
    }
    return added;
}

// ---------------------------------------------------------------------------
// Pointers and the process switch

AWatch* BuildWatchFromPointer(AWatchContext& ioContext, V8ZPointer* inPointer)
{
    if (inPointer == nullptr)
        return nullptr;
    if (inPointer->IsVariablePointer()) {
        // The item shows the whole variable, also for a pointer to one of
        // its elements.
        VRefPtr<V8ZPointer> base(inPointer->RetainBasePointer(), false);
        VDataSource* source =
            base ? new (std::nothrow) VDataSource_variable(ioContext.GetLanguageContext(), base.Get(), 12) : nullptr;
        if (source == nullptr)
            return nullptr;
        AWatch* watch = new (std::nothrow) AWatchDataSource(source, false);
        // Drops the local reference whether or not the item was created. If it wasn't, this frees
        // the source.
        source->Release();
        return watch;
    }
    int16_t table = 0, field = 0;
    // If no field can be resolved, the table number may still have been filled in; 0 means there
    // is no table either.
    if (inPointer->ResolveFieldPointer(table, field))
        return new (std::nothrow) AWatchField(table, field);
    return table != 0 ? new (std::nothrow) AWatchTable(table) : nullptr;
}

VTaskSwitcher::VTaskSwitcher(int32_t inProcess)
{
    // Every process is a thread of its own here: the watched process stays
    // where it is and is kept from running while the list reads its values.
    if (inProcess == 0)
        return;
    V8ZTaskConcrete* current = GetCurrent8ZTask();
    // Suspending the process this code runs in would stop the very thread that has to resume it
    // later.
    if (current != nullptr && current->GetNumber() == inProcess)
        return;
    // Only asks whether the process exists. The task reference is adopted so that it is released
    // again at once.
    if (!AdoptRef(Get8ZTask(inProcess)))
        return;
    if (V8ZScheduler* scheduler = V8ZScheduler::Get()) {
        scheduler->SetProcessSuspended(inProcess, true);
        // Recorded only after the suspend call, so the destructor has no process to resume when
        // the constructor returned early.
        fSuspended = inProcess;
    }
}

VTaskSwitcher::~VTaskSwitcher()
{
    if (fSuspended != 0 && fSwitched)
        if (V8ZScheduler* scheduler = V8ZScheduler::Get())
            scheduler->SetProcessSuspended(fSuspended, false);
}
