// Field groups and the search for the fields that lead to related tables.
#include "formeditor/wizard/detail/AFieldGroup.h"

#include <algorithm>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBTableContext.h"
#include "database/dbdefinition.h"
#include "formeditor/wizard/AWizardSupport.h"

namespace ovak {

void VWordArray::Sort() { std::stable_sort(begin(), end()); }

// Orders rectangles from top to bottom and, at equal tops, from left to right. Equal corners
// compare as neither less, so the stable sort keeps their order.
bool VRectArray::Less(const Rect& inA, const Rect& inB)
{
    return inA.top != inB.top ? inA.top < inB.top : inA.left < inB.left;
}

void VRectArray::Sort() { std::stable_sort(begin(), end(), &VRectArray::Less); }

AFieldGroup::AFieldGroup(VDB8ZTableProxy* inTable, const VString& inName) : fTable(inTable), fName(inName)
{
    // Names are cut to 31 characters here, so later code sees the shortened name.
    if (fName.GetLength() > 31)
        fName.Truncate(31);
}

// Appends, for each field of another table in the group, the field of inTable whose relation leads
// to that table. Table number 0 stands for the group's own table. A link already in ioFields is
// not added twice, so several fields of one related table give one entry.
void AFieldGroup::aGetLinkedFields(VDB8ZTableProxy* inTable, VWordArray& ioFields) const
{
    V8ZDatabase* database = inTable != nullptr ? inTable->GetDatabase() : nullptr;
    for (auto it = fFields.rbegin(); it != fFields.rend(); ++it) {
        const auto [tableNumber, field] = *it;
        VDB8ZTableProxy* table = tableNumber == 0      ? fTable
                                 : database != nullptr ? database->GetCritHandle(tableNumber)
                                                       : nullptr;
        if (field <= 0 || table == nullptr || table == inTable || table->GetFieldCount() < field)
            continue;
        // Each search starts with a fresh list; tables marked for one target would otherwise block
        // the search for the next.
        std::vector<int16_t> visited;
        const int16_t link = xFindLink(inTable, table->GetTableNumber(), true, visited);
        if (link > 0 && std::find(ioFields.begin(), ioFields.end(), link) == ioFields.end())
            ioFields.push_back(link);
    }
}

// Depth-first search along the relations. The result is the field of inTable that starts the path,
// not the one that reaches the target: with A.3 to B and B.2 to C, the search from A for C gives
// 3. No path gives -1.
int16_t AFieldGroup::xFindLink(VDB8ZTableProxy* inTable, int16_t inTarget, bool inFirstLevel,
                               std::vector<int16_t>& ioVisited)
{
    if (inTable == nullptr)
        return -1;
    const int16_t number = inTable->GetTableNumber();
    if (std::find(ioVisited.begin(), ioVisited.end(), number) != ioVisited.end())
        return -1;
    // The mark stays after the call returns, which ends circular relations and spares a second
    // search of a dead end.
    ioVisited.push_back(number);
    VDBTableContext* context = wizard::TableContext(number);
    if (context == nullptr)
        return -1;
    for (int16_t field = 1; field <= inTable->GetFieldCount(); ++field) {
        VDB8ZTableProxy* destination = nullptr;
        short destinationField = 0;
        if (!inTable->FieldExists(field) || !GetFieldLinkDestination(inTable, field, &destination, &destinationField) ||
            destination == nullptr)
            continue;
        // At the first level an automatic relation has loaded its record
        // already.
        if (inFirstLevel && context->WithAutoManyToOneLink(field))
            continue;
        if (destination->GetTableNumber() == inTarget || xFindLink(destination, inTarget, false, ioVisited) > 0)
            return field;
    }
    return -1;
}

AFieldGroup* AFieldGroupArray::Add(std::unique_ptr<AFieldGroup> inGroup)
{
    fGroups.push_back(std::move(inGroup));
    return fGroups.back().get();
}

AFieldGroup* AFieldGroupArray::GetGroup(int32_t inIndex) const
{
    return inIndex >= 0 && inIndex < GetCount() ? fGroups[size_t(inIndex)].get() : nullptr;
}

// Replaces the content of outFields. The groups share this one list, so a link found by one group
// is not repeated by another.
void AFieldGroupArray::aGetLinkedFields(VDB8ZTableProxy* inTable, VWordArray& outFields) const
{
    outFields.clear();
    for (auto it = fGroups.rbegin(); it != fGroups.rend(); ++it)
        (*it)->aGetLinkedFields(inTable, outFields);
}

}   // namespace ovak
