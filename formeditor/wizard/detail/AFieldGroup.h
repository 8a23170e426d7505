// The fields a generated form shows, as ordered field groups: an unnamed
// group lays its fields out one by one, a named one as one block or one
// list column under its name. Fields of related tables make the form load
// their records in its form method: the fields of the form's table that
// lead to them through relations are found here. Also the two small typed
// arrays of the layouts.
// Thread rule: a group list belongs to the build that made it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formeditor/wizard/VFormWizard.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/gui/MacLegacyTypes.h"

namespace ovak {

class VDB8ZTableProxy;

// 16-bit values, ordered by value.
class VWordArray : public std::vector<int16_t> {
public:
    void Sort();
};

// Rectangles, ordered by top, then left.
class VRectArray : public std::vector<Rect> {
public:
    void Sort();
    static bool Less(const Rect& inA, const Rect& inB);
};

class AFieldGroup : public VObject {
public:
    // A group of the table's fields; the name (cut to 31 characters) is
    // empty for an unnamed group.
    explicit AFieldGroup(VDB8ZTableProxy* inTable, const VString& inName = VString());

    void AddFileField(int16_t inTable, int16_t inField) { fFields.emplace_back(inTable, inField); }
    const AFieldDescArray& GetFields() const { return fFields; }
    int32_t GetCount() const { return int32_t(fFields.size()); }
    const VString& GetName() const { return fName; }
    bool IsNamed() const { return !fName.IsEmpty(); }
    VDB8ZTableProxy* GetTable() const { return fTable; }

    // Adds the fields of inTable leading to this group's related fields
    // that ioFields does not hold yet (pairs walked last to first).
    void aGetLinkedFields(VDB8ZTableProxy* inTable, VWordArray& ioFields) const;
    // The first field of inTable, in field order, whose relation leads to
    // table inTarget (directly or further on); -1 when none. At the first
    // level, relations the process loads automatically are skipped;
    // visited tables are not entered again.
    static int16_t xFindLink(VDB8ZTableProxy* inTable, int16_t inTarget, bool inFirstLevel,
                             std::vector<int16_t>& ioVisited);

private:
    VDB8ZTableProxy* fTable;
    VString fName;
    AFieldDescArray fFields;
};

class AFieldGroupArray : public VObject {
public:
    AFieldGroup* Add(std::unique_ptr<AFieldGroup> inGroup);
    void DeleteAll() { fGroups.clear(); }
    int32_t GetCount() const { return int32_t(fGroups.size()); }
    // Null outside 0 to count − 1.
    AFieldGroup* GetGroup(int32_t inIndex) const;
    // The linking fields of every group, asked from the last group to the
    // first, without repeats.
    void aGetLinkedFields(VDB8ZTableProxy* inTable, VWordArray& outFields) const;

private:
    std::vector<std::unique_ptr<AFieldGroup>> fGroups;
};

}   // namespace ovak
