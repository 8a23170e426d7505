// Sort criteria lists. Formula items own their formula: copies duplicate it
// (a copy that cannot be made leaves the item without formula), and a
// formula that is just a field reference is kept as a field item, which the
// engine sorts itself.
#include "database/VSortLines.h"

#include <new>

#include "database/VDB8ZTableProxy.h"
#include "database/VDBAttributePathCriterion.h"
#include "values/tokens/TokenFormat.h"
#include "values/tokens/V8ZFormulaBuilder.h"

using namespace ovak;

namespace {

// Duplicates a formula by putting it into a new builder and creating a second one from that. Null
// stands both for no formula and for a copy that failed.
calcrec** sortlines_Copy(calcrec** inFormula)
{
    if (inFormula == nullptr)
        return nullptr;
    V8ZFormulaBuilder builder;
    if (!builder.PutFormula(inFormula))
        return nullptr;
    return builder.Create();
}

}  // namespace

VSortLines::VSortItem::VSortItem(const VSortItem& inOther)
    : fDatabaseID(inOther.fDatabaseID), fFormula(sortlines_Copy(inOther.fFormula)), fTable(inOther.fTable),
      fPath(inOther.fPath), fField(inOther.fField), fAscending(inOther.fAscending)
{
}

// The copy is made before the old formula is disposed of, and self-assignment leaves early because
// the source's formula would be the one disposed of.
VSortLines::VSortItem& VSortLines::VSortItem::operator=(const VSortItem& inOther)
{
    if (this == &inOther)
        return *this;
    calcrec** copy = sortlines_Copy(inOther.fFormula);
    if (fFormula != nullptr)
        DisposeFormula(fFormula);
    fFormula = copy;
    fDatabaseID = inOther.fDatabaseID;
    fTable = inOther.fTable;
    fPath = inOther.fPath;
    fField = inOther.fField;
    fAscending = inOther.fAscending;
    return *this;
}

VSortLines::VSortItem::VSortItem(VSortItem&& inOther) noexcept
    : fDatabaseID(inOther.fDatabaseID), fFormula(inOther.fFormula), fTable(inOther.fTable), fPath(inOther.fPath),
      fField(inOther.fField), fAscending(inOther.fAscending)
{
    // The source must lose the pointer, or its destructor would dispose of the formula this item
    // now owns. The move is noexcept, which lets the vector move items when it grows instead of
    // duplicating every formula.
    inOther.fFormula = nullptr;
}

VSortLines::VSortItem& VSortLines::VSortItem::operator=(VSortItem&& inOther) noexcept
{
    if (this == &inOther)
        return *this;
    if (fFormula != nullptr)
        DisposeFormula(fFormula);
    fFormula = inOther.fFormula;
    // Ownership passes as in the move constructor, after this item's own formula has been disposed
    // of.
    inOther.fFormula = nullptr;
    fDatabaseID = inOther.fDatabaseID;
    fTable = inOther.fTable;
    fPath = inOther.fPath;
    fField = inOther.fField;
    fAscending = inOther.fAscending;
    return *this;
}

VSortLines::VSortItem::~VSortItem()
{
    if (fFormula != nullptr)
        DisposeFormula(fFormula);
}

bool VSortLines::_Insert(VSortItem&& inItem, int inPosition)
{
    try {
        // With three items, position 2 puts the new one before the old second item, while 0, -1 or
        // 4 append it.
        if (inPosition < 1 || inPosition > Count())
            fItems.push_back(std::move(inItem));
        else
            fItems.insert(fItems.begin() + (inPosition - 1), std::move(inItem));
    } catch (const std::bad_alloc&) {
        // Lack of memory becomes a plain false; the callers' item is a local, so a formula it
        // still holds is disposed of when they return.
        return false;
    }
    return true;
}

bool VSortLines::AddField(VDB8ZTableProxy* inTable, short inField, bool inAscending, const VString& inPath,
                          int inPosition)
{
    if (inTable == nullptr || inField == 0)
        return false;
    // The call fills in a length that is not needed here; only the kind decides whether the field
    // can be sorted.
    short length = 0;
    unsigned char kind = VDB8ZTableProxy::GetFieldKind(inTable, inField, &length, false);
    if (kind == 3 || kind == 7 || kind == 10 || kind == 30)
        return false;
    VSortItem item;
    item.fTable = inTable;
    item.fField = inField;
    item.fPath = inPath;
    item.fAscending = inAscending;
    return _Insert(std::move(item), inPosition);
}

bool VSortLines::AddField(VDB8ZTableProxy* inTable, short inField, bool inAscending, int inPosition)
{
    return AddField(inTable, inField, inAscending, VString(), inPosition);
}

// Reads two tokens: the first must be a field reference and the second the end of the formula, so
// a field followed by an operator stays a formula. The outputs count only when the result is true.
bool VSortLines::_GetFieldFromFormula(calcrec** inFormula, VDB8ZTableProxy** outTable, short* outField)
{
    *outTable = nullptr;
    *outField = 0;
    if (inFormula == nullptr)
        return false;
    champoper token;
    short position = 0;
    getchamp(inFormula, &token, &position);
    if (token.kind != xcritere)
        return false;
    champoper next;
    // Reading goes on from the position the first call left, which makes this the token right
    // after the reference.
    short after = position;
    getchamp(inFormula, &next, &after);
    if (next.kind != plusrien)
        return false;
    // A reference that yields no table or field 0 counts as unresolved, and the caller then keeps
    // the formula as it is.
    return GetCritHandle(token, nullptr, outTable, outField) && *outTable != nullptr && *outField != 0;
}

// Owns inFormula from the moment it is not null: each path below either disposes of it or hands it
// to the item, so the caller must not use it afterwards, whatever the result.
bool VSortLines::AddFormula(const VString& inDatabaseID, calcrec** inFormula, bool inAscending, int inPosition)
{
    if (inFormula == nullptr)
        return false;
    VDB8ZTableProxy* table = nullptr;
    short field = 0;
    if (_GetFieldFromFormula(inFormula, &table, &field)) {
        // Table and field are already read out, so the formula can go. AddField may still refuse
        // the field for its kind; the formula is gone then too, and the database ID is not kept
        // for a field item.
        DisposeFormula(inFormula);
        return AddField(table, field, inAscending, inPosition);
    }
    // A formula without tokens has nothing to sort by and is refused.
    if ((*inFormula)->tokenLength == 0) {
        DisposeFormula(inFormula);
        return false;
    }
    VSortItem item;
    item.fFormula = inFormula;
    item.fDatabaseID = inDatabaseID;
    item.fAscending = inAscending;
    return _Insert(std::move(item), inPosition);
}

bool VSortLines::HasFormula() const
{
    for (const VSortItem& item : fItems)
        if (item.fFormula != nullptr)
            return true;
    return false;
}

// All outputs except outPath must be given. They are reset first, so an item fills either table,
// field and path or formula and database ID, and the other group stays empty. The formula handed
// out still belongs to the item: it is gone once the item is deleted or replaced.
bool VSortLines::GetNth(int inPosition, VDB8ZTableProxy** outTable, short* outField, calcrec*** outFormula,
                        bool* outAscending, VString& outDatabaseID, VString* outPath) const
{
    *outTable = nullptr;
    *outField = 0;
    *outFormula = nullptr;
    *outAscending = false;
    outDatabaseID.Clear();
    if (outPath != nullptr)
        outPath->Clear();
    if (inPosition < 1 || inPosition > Count())
        return true;
    const VSortItem& item = fItems[size_t(inPosition - 1)];
    *outAscending = item.fAscending;
    if (item.fFormula != nullptr) {
        *outFormula = item.fFormula;
        outDatabaseID = item.fDatabaseID;
    } else {
        *outTable = item.fTable;
        *outField = item.fField;
        if (outPath != nullptr)
            *outPath = item.fPath;
    }
    return true;
}

bool VSortLines::GetNthAscending(int inPosition, bool* outAscending) const
{
    // Unlike GetNth, this refuses a position out of range, and outAscending then keeps its value.
    if (inPosition < 1 || inPosition > Count())
        return false;
    *outAscending = fItems[size_t(inPosition - 1)].fAscending;
    return true;
}

bool VSortLines::SetNthAscending(int inPosition, bool inAscending)
{
    if (inPosition < 1 || inPosition > Count())
        return false;
    fItems[size_t(inPosition - 1)].fAscending = inAscending;
    return true;
}

void VSortLines::SetLastOrder(bool inAscending)
{
    if (!fItems.empty())
        fItems.back().fAscending = inAscending;
}

void VSortLines::DeleteNth(int inPosition)
{
    // The items behind move down by one: after deleting position 2 of 3, the old third item is at
    // 2. A position out of range is ignored here, not taken as the last item.
    if (inPosition >= 1 && inPosition <= Count())
        fItems.erase(fItems.begin() + (inPosition - 1));
}

// One formula item is enough for false, whatever table it reads; an empty list gives true.
bool VSortLines::AllFromSameTable(VDB8ZTableProxy* inTable) const
{
    for (const VSortItem& item : fItems)
        if (item.fFormula != nullptr || item.fTable != inTable)
            return false;
    return true;
}

// The attribute path is not compared, so of two items on the same field with different paths the
// first is found.
int VSortLines::FindField(VDB8ZTableProxy* inTable, short inField) const
{
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].fFormula == nullptr && fItems[i].fTable == inTable && fItems[i].fField == inField)
            return int(i) + 1;
    return -1;
}

std::vector<VDBSortLine> VSortLines::ToSortLines() const
{
    std::vector<VDBSortLine> lines;
    for (const VSortItem& item : fItems) {
        VDBSortLine line;
        line.fTable = item.fTable;
        line.fField = item.fField;
        // The pointer is only lent: the lines must not be used after the list changes or goes
        // away.
        line.fFormula = item.fFormula;
        line.fAscending = item.fAscending;
        // A path is split only for a field item that has one; otherwise the line's path stays
        // empty.
        if (item.fFormula == nullptr && !item.fPath.IsEmpty())
            line.fPath = SplitAttributePath(item.fPath);
        lines.push_back(line);
    }
    return lines;
}
