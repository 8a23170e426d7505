// Virtual tables, the virtual structure's names, look-ups and visibility,
// and the iterators that walk tables and fields in the users' order.
#include "database/VDBVirtualStructure.h"

#include <algorithm>
#include <new>

#include "database/VDB8ZTableProxy.h"
#include "database/dbdefinition.h"

using namespace ovak;

namespace {

// Titles are compared as the toolbox compares texts for equality.
bool vstruct_SameTitle(const VString& inTitle, const VString& inName)
{
    return inTitle.EqualToString(inName, false);
}

std::vector<short> vstruct_ValidFields(VDB8ZTableProxy* inTable)
{
    std::vector<short> fields;
    if (inTable != nullptr)
        inTable->GetValidFields(fields);
    // GetNextFieldIndex runs a binary search over this list, and walks without field titles follow
    // its order, so it must be ascending.
    std::sort(fields.begin(), fields.end());
    return fields;
}

}  // namespace

VVirtualTable::VVirtualTable(VDB8ZTableProxy* inTable, const VString& inTitle)
    : fTable(inTable), fTitle(inTitle), fValidFields(vstruct_ValidFields(inTable))
{
}

// Keeps either a shared field list or a snapshot of the table's valid fields, not both. A null
// list selects the snapshot, and the other methods test fFields to know which one applies. The
// reference taken here is given back by the destructor.
VVirtualTable::VVirtualTable(VDB8ZTableProxy* inTable, const VString& inTitle, const VectorOfStVirtualField* inFields)
    : fTable(inTable), fTitle(inTitle), fFields(inFields)
{
    if (fFields != nullptr)
        fFields->Retain();
    else
        fValidFields = vstruct_ValidFields(inTable);
}

// Gives an existing entry a new title while sharing its field list. If the other entry has no
// list, the valid fields are read again from the table, not copied.
VVirtualTable::VVirtualTable(const VVirtualTable& inOther, const VString& inTitle)
    : VVirtualTable(inOther.fTable, inTitle, inOther.fFields)
{
}

VVirtualTable::~VVirtualTable()
{
    if (fFields != nullptr)
        fFields->Release();
}

void VVirtualTable::GetTableName(VString& outName) const
{
    if (fTitle.GetLength() > 0)
        outName = fTitle;
    else
        VDB8ZTableProxy::GetName(fTable, outName);
}

// Without a field list the real name answers. With one, the first entry for the field gives its
// title, even an empty one.
void VVirtualTable::GetFieldName(short inField, VString& outName) const
{
    if (fFields == nullptr) {
        VDB8ZTableProxy::GetFieldName(fTable, inField, outName);
        return;
    }
    // A field that is not listed must give an empty name, not whatever text the caller passed in.
    outName.Clear();
    for (const StVirtualField& f : fFields->fFields) {
        if (f.fField == inField) {
            outName = f.fTitle;
            return;
        }
    }
}

// Returns a real field number, not a position in the list; 0 means not found. If two entries share
// a title, the first wins.
short VVirtualTable::FindFieldNoByVirtualName(const VString& inName) const
{
    if (fFields == nullptr)
        return fTable != nullptr ? fTable->FindFieldNoByName(inName) : 0;
    for (const StVirtualField& f : fFields->fFields) {
        if (vstruct_SameTitle(f.fTitle, inName))
            return f.fField;
    }
    return 0;
}

bool VVirtualTable::IsFieldValid(short inField) const
{
    if (fFields != nullptr) {
        bool listed = std::any_of(fFields->fFields.begin(), fFields->fFields.end(),
                                  [inField](const StVirtualField& f) { return f.fField == inField; });
        if (!listed)
            return false;
    }
    // Being listed is not enough: the list holds bare numbers, so the real table must still
    // confirm that the field exists.
    return fTable != nullptr && inField >= 1 && inField <= fTable->GetFieldCount() && fTable->FieldExists(inField);
}

// Start with 0; a result of 0 ends the walk. With a field list, positions are 1 to its size, so
// three entries give 1, 2, 3, 0. Without one, positions are the field numbers themselves: valid
// fields 1, 3 and 4 give 1, 3, 4, 0.
short VVirtualTable::GetNextFieldIndex(short inPosition) const
{
    if (fFields != nullptr)
        return inPosition >= 0 && inPosition < short(fFields->fFields.size()) ? short(inPosition + 1) : 0;
    auto next = std::upper_bound(fValidFields.begin(), fValidFields.end(), inPosition);
    return next != fValidFields.end() ? *next : 0;
}

short VVirtualTable::_GetFieldAt(short inPosition) const
{
    if (fFields != nullptr)
        return inPosition >= 1 && inPosition <= short(fFields->fFields.size())
                   ? fFields->fFields[size_t(inPosition - 1)].fField
                   : 0;
    // Without a field list a position already is a field number, and it is returned unchecked.
    return inPosition;
}

// Matches by proxy address. The result points into fTables, so it must not be used after that
// vector changes. Null is refused first, because an entry may itself hold a null table.
const VRefPtr<VVirtualTable>* VVirtualStructure::_Find(VDB8ZTableProxy* inTable) const
{
    if (inTable == nullptr)
        return nullptr;
    for (const VRefPtr<VVirtualTable>& t : fTables) {
        if (t->GetTable() == inTable)
            return &t;
    }
    return nullptr;
}

// The caller receives its own reference and must release it; null means there is no entry.
VVirtualTable* VVirtualStructure::RetainVirtualTable(VDB8ZTableProxy* inTable) const
{
    const VRefPtr<VVirtualTable>* t = _Find(inTable);
    return t != nullptr ? RetainRefCountable(t->Get()) : nullptr;
}

VVirtualTable* VVirtualStructure::RetainNthVirtualTable(short inN) const
{
    if (inN < 1 || inN > short(fTables.size()))
        return nullptr;
    return RetainRefCountable(fTables[size_t(inN - 1)].Get());
}

VDB8ZTableProxy* VVirtualStructure::GetNthTable(short inN) const
{
    // While no table titles are set, a position is simply a real table number.
    if (!fTablesDefined)
        return GetCritHandle(inN);
    return inN >= 1 && inN <= short(fTables.size()) ? fTables[size_t(inN - 1)]->GetTable() : nullptr;
}

short VVirtualStructure::GetNextTableIndex(short inN) const
{
    if (!fTablesDefined)
        return GetNextTableNo(inN);
    return inN >= 0 && inN < short(fTables.size()) ? short(inN + 1) : 0;
}

// Three cases: an entry answers for itself; a table left out of a defined set has an empty name;
// with no set defined, the real name is used.
void VVirtualStructure::GetTableName(VDB8ZTableProxy* inTable, VString& outName) const
{
    const VRefPtr<VVirtualTable>* t = _Find(inTable);
    if (t != nullptr)
        (*t)->GetTableName(outName);
    else if (fTablesDefined)
        outName.Clear();
    else
        VDB8ZTableProxy::GetName(inTable, outName);
}

void VVirtualStructure::GetFieldName(VDB8ZTableProxy* inTable, short inField, VString& outName) const
{
    const VRefPtr<VVirtualTable>* t = _Find(inTable);
    if (t != nullptr)
        (*t)->GetFieldName(inField, outName);
    else if (fTablesDefined)
        outName.Clear();
    else
        VDB8ZTableProxy::GetFieldName(inTable, inField, outName);
}

bool VVirtualStructure::IsTableVisible(VDB8ZTableProxy* inTable, bool inRequireVisibleField) const
{
    // Once tables are defined, leaving one out hides it, whatever its own visibility says.
    if (inTable == nullptr || (fTablesDefined && _Find(inTable) == nullptr))
        return false;
    if (!inTable->IsVisible() || inTable->IsTrashed())
        return false;
    if (!inRequireVisibleField)
        return true;
    // The loop tests the position rather than the field number, and stops at the first visible
    // field.
    for (VVirtualFieldIterator f(inTable, this); f.GetPosition() != 0; ++f) {
        if (IsFieldVisible(inTable, f.GetField()))
            return true;
    }
    return false;
}

bool VVirtualStructure::IsFieldValid(VDB8ZTableProxy* inTable, short inField) const
{
    const VRefPtr<VVirtualTable>* t = _Find(inTable);
    if (t != nullptr)
        return (*t)->IsFieldValid(inField);
    if (fTablesDefined || inTable == nullptr)
        return false;
    // Reached only when there is no entry and no tables are defined, so the real table alone
    // decides.
    return inField >= 1 && inField <= inTable->GetFieldCount() && inTable->FieldExists(inField);
}

// Returns a real table number, not a position. Once tables are defined only the stored titles are
// compared, so an entry with an empty title is not found by its real name.
short VVirtualStructure::FindTableNoByVirtualName(const VString& inName) const
{
    if (!fTablesDefined)
        return FindTableNoByName(inName);
    for (const VRefPtr<VVirtualTable>& t : fTables) {
        if (vstruct_SameTitle(t->GetTitle(), inName))
            return t->GetTable() != nullptr ? t->GetTable()->GetTableNumber() : 0;
    }
    return 0;
}

short VVirtualStructure::FindFieldNoByVirtualName(VDB8ZTableProxy* inTable, const VString& inName) const
{
    const VRefPtr<VVirtualTable>* t = _Find(inTable);
    if (t != nullptr)
        return (*t)->FindFieldNoByVirtualName(inName);
    if (fTablesDefined || inTable == nullptr)
        return 0;
    return inTable->FindFieldNoByName(inName);
}

// Sets the field titles of one table without defining the table list: fTablesDefined stays as it
// was, so other tables keep their real names if it was false. False means memory ran out and the
// entries are unchanged.
bool VVirtualStructure::SetVirtualFields(VDB8ZTableProxy* inTable, const VectorOfStVirtualField* inFields)
{
    try {
        for (VRefPtr<VVirtualTable>& t : fTables) {
            if (t->GetTable() == inTable) {
                // The entry is replaced, not altered, so a holder of a reference to the old one,
                // such as a running field iterator, keeps a consistent field list.
                t = VRefPtr<VVirtualTable>(new VVirtualTable(inTable, t->GetTitle(), inFields), false);
                return true;
            }
        }
        fTables.push_back(VRefPtr<VVirtualTable>(new VVirtualTable(inTable, VString(), inFields), false));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Replaces the whole table list and its order. Tables that are not in the new list lose their
// entry and with it their field titles. An empty list still counts as defined, and then no table
// is visible.
bool VVirtualStructure::SetVirtualTables(const std::vector<StVirtualTable>& inTables)
{
    try {
        std::vector<VRefPtr<VVirtualTable>> tables;
        tables.reserve(inTables.size());
        for (const StVirtualTable& entry : inTables) {
            // Carries over field titles set earlier for the same table; only the table's title
            // changes.
            const VRefPtr<VVirtualTable>* old = _Find(entry.fTable);
            VVirtualTable* t = old != nullptr ? new VVirtualTable(**old, entry.fTitle)
                                              : new VVirtualTable(entry.fTable, entry.fTitle);
            tables.push_back(VRefPtr<VVirtualTable>(t, false));
        }
        // The new list is complete before the swap, so running out of memory earlier leaves the
        // old list and the flag untouched.
        fTables.swap(tables);
        fTablesDefined = true;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Holds a plain pointer to the structure, which must outlive the iterator. fStructure stays null
// when tables are not defined, and the walk then goes over real table numbers.
VVirtualTableIterator::VVirtualTableIterator(const VVirtualStructure* inStructure)
{
    if (inStructure != nullptr && inStructure->AreTablesDefined()) {
        fStructure = inStructure;
        fPosition = inStructure->CountVirtualTables() > 0 ? 1 : 0;
    } else {
        fPosition = GetFirstTableNo();
    }
    _Settle();
}

// Brings fTable in line with fPosition after each move; position 0 is the end and has a null
// table.
void VVirtualTableIterator::_Settle()
{
    if (fPosition <= 0) {
        fPosition = 0;
        fTable = nullptr;
        return;
    }
    fTable = fStructure != nullptr ? fStructure->GetNthTable(fPosition) : GetCritHandle(fPosition);
}

VVirtualTableIterator& VVirtualTableIterator::operator++()
{
    // Advancing at the end stays at the end instead of starting over.
    if (fPosition != 0)
        fPosition = fStructure != nullptr ? fStructure->GetNextTableIndex(fPosition) : GetNextTableNo(fPosition);
    _Settle();
    return *this;
}

void VVirtualTableIterator::GetTableName(VString& outName) const
{
    if (fStructure != nullptr)
        fStructure->GetTableName(fTable, outName);
    else
        VDB8ZTableProxy::GetName(fTable, outName);
}

// Chooses what to walk: the entry's field titles in display order, its snapshot of valid fields,
// or the real table's valid fields. If none applies the walk is empty.
VVirtualFieldIterator::VVirtualFieldIterator(VDB8ZTableProxy* inTable, const VVirtualStructure* inStructure)
    : fTable(inTable)
{
    // Keeping a reference lets the walk continue on the same entry even if the structure replaces
    // it meanwhile.
    if (inStructure != nullptr)
        fVirtual = VRefPtr<VVirtualTable>(inStructure->RetainVirtualTable(inTable), false);
    if (fVirtual) {
        if (fVirtual->GetFieldTitles() != nullptr) {
            fPosition = fVirtual->GetNextFieldIndex(0);
            fField = fVirtual->_GetFieldAt(fPosition);
            return;
        }
        fFields = fVirtual->_GetValidFields();
    } else if (inStructure == nullptr || !inStructure->AreTablesDefined() ||
               (inTable != nullptr && inTable->GetMaster() != nullptr)) {
        // A subtable without an entry still walks its own fields when tables are defined, whereas
        // a top-level table left out gives none.
        fFields = vstruct_ValidFields(inTable);
    }
    _Settle();
}

// Here the position counts steps and is not the field number: fields 2 and 5 give position 1 with
// field 2, then position 2 with field 5, then 0 and 0.
void VVirtualFieldIterator::_Settle()
{
    if (fCursor < fFields.size()) {
        fPosition = short(fCursor + 1);
        fField = fFields[fCursor];
    } else {
        fPosition = 0;
        fField = 0;
    }
}

VVirtualFieldIterator& VVirtualFieldIterator::operator++()
{
    if (fPosition == 0)
        return *this;
    // This must be the same test as in the constructor, since fCursor and fFields are not used
    // when walking titles.
    if (fVirtual && fVirtual->GetFieldTitles() != nullptr) {
        fPosition = fVirtual->GetNextFieldIndex(fPosition);
        fField = fVirtual->_GetFieldAt(fPosition);
        return *this;
    }
    ++fCursor;
    _Settle();
    return *this;
}

void VVirtualFieldIterator::GetFieldName(VString& outName) const
{
    if (fVirtual)
        fVirtual->GetFieldName(fField, outName);
    else
        VDB8ZTableProxy::GetFieldName(fTable, fField, outName);
}

namespace {

// The number of field positions of a virtual table and the first valid
// one: its field list's size from 1 (0 for an empty list), else the real
// table's field count from the first field the table keeps.
void VirtualFieldBounds(const VVirtualTable& inTable, short& outLower, short& outCount)
{
    if (const VectorOfStVirtualField* list = inTable.GetFieldTitles()) {
        outCount = short(list->fFields.size());
        outLower = list->fFields.empty() ? short(0) : short(1);
        return;
    }
    outCount = inTable.GetTable() != nullptr ? inTable.GetTable()->GetFieldCount() : short(0);
    const std::vector<short>& valid = inTable._GetValidFields();
    outLower = valid.empty() ? short(0) : valid.front();
}

}   // namespace

// With tables 5 and 3 in the virtual structure, position 1 becomes table 5; if its field list is
// 4, 1, field position 2 becomes field 1.
int16_t _ConvertFromVirtualFieldNum(const VVirtualStructure* inStructure, short& ioTable, short* ioField)
{
    if (inStructure == nullptr || !inStructure->IsDefinedForTablesOrFields())
        return 0;
    VRefPtr<VVirtualTable> table(inStructure->RetainNthVirtualTable(ioTable), false);
    if (!table || table->GetTable() == nullptr) {
        ioTable = 0;
        if (ioField != nullptr)
            *ioField = 0;
        return 4001;
    }
    ioTable = table->GetTable()->GetTableNumber();
    if (ioField == nullptr)
        return 0;
    short lower = 0, count = 0;
    VirtualFieldBounds(*table, lower, count);
    // Refusing anything below 1 also covers a lower bound of 0, which an empty field list gives.
    if (*ioField < 1 || *ioField < lower || *ioField > count) {
        ioTable = 0;
        *ioField = 0;
        return 4003;
    }
    *ioField = table->_GetFieldAt(*ioField);
    return 0;
}

int16_t _ConvertToVirtualFieldNum(const VVirtualStructure* inStructure, short& ioTable, short* ioField)
{
    if (inStructure == nullptr || !inStructure->IsDefinedForTablesOrFields())
        return 0;
    // The inputs are saved first because both are set to 0 before the search, so that an unknown
    // table leaves no stale numbers.
    const short realTable = ioTable;
    const short realField = ioField != nullptr ? *ioField : short(0);
    ioTable = 0;
    if (ioField != nullptr)
        *ioField = 0;
    VRefPtr<VVirtualTable> found;
    for (short position = 1; position <= inStructure->CountVirtualTables(); ++position) {
        VRefPtr<VVirtualTable> table(inStructure->RetainNthVirtualTable(position), false);
        if (table && table->GetTable() != nullptr && table->GetTable()->GetTableNumber() == realTable) {
            ioTable = position;
            found = table;
            break;
        }
    }
    if (!found)
        return 4001;
    if (ioField == nullptr)
        return 0;
    short lower = 0, count = 0;
    VirtualFieldBounds(*found, lower, count);
    // Searches by position, as the list may be in any order: with field list 4, 1, real field 1
    // gives position 2. A field listed twice gives its first position.
    for (short position = 1; position <= count; ++position)
        if (found->_GetFieldAt(position) == realField) {
            *ioField = position;
            return 0;
        }
    return 4003;
}
