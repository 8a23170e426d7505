// Binary forms at run time: the reader that turns a stored binary form (a
// "FO8Z" chunk document of kind "LAYO") into the form's run-time records,
// the installation of that reader into the database, and VIFFForm, a
// binary form of a form list run the way project forms are run.
// The reader builds the header record from the form-level chunks and one
// record per shape, static text, group box, object group, field, variable
// object (entries, buttons, check boxes, lists, plug-in areas...), subform
// picture, list box (list boxes of the older layout are converted to the
// current description), web area, spreadsheet area and matrix. Every size,
// count and length read is checked against what remains of its chunk.
// Thread rule: a load belongs to the task that opens the form; the model is
// installed at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "forms/model/VJSONForm.h"
#include "forms/records/rform.h"

struct obj;

namespace ovak {

class V8ZDatabase;
class VDB8ZTableProxy;
class VFormInfo;
class VFormList_resource;

// A form whose stored form gives no more than this many pages is refused.
constexpr int32_t kBinaryFormMaxPage = 1000;

// The header record (type 17) with its pages of records, freed with
// ClearForm; null when the bytes are not a readable stored form (outError,
// when given, receives the chunk reader's code, or -36 when memory ran out).
// inDialogForm gives the form and its objects the dialog look. Field
// objects name their fields through the database (none: they name none);
// table 0 of a field object is inTable, the form's table.
obj** ReadBinaryFormForRuntime(const uint8_t* inData, size_t inSize, bool inDialogForm, int32_t* outError = nullptr,
                               V8ZDatabase* inDatabase = nullptr, VDB8ZTableProxy* inTable = nullptr);

// The scroll areas of older forms (active records of control kind 6 whose
// name does not end with "sa#") run as list boxes: the form editor, which
// builds the list box of a scroll area, installs the maker of their record
// (null: none, scroll areas stay as read). The maker answers a new record
// for the area's, or null to keep it; the reader replaces the area's
// record by it, in pages and groups. The areas of one group scroll
// together: their list boxes share a link group (inLinkGroup, -1 for an
// area in no group), and only one of them draws the vertical scroll bar.
using ScrollAreaRecordMaker = obj** (*)(obj** inArea, int32_t inLinkGroup, bool inDrawsScrollBar);
void SetScrollAreaRecordMaker(ScrollAreaRecordMaker inMaker);
// Whether a scroll area of that name stays a scroll area: its name ends
// with "sa#".
bool IsKeptScrollAreaName(const VString& inName);

// One object of a stored form as the structure check sees it.
struct VBinaryFormObject {
    int16_t page = 0;
    VString name;
    int32_t methodID = 0;
    bool isField = false;
    int16_t table = 0, field = 0;   // a field object's numbers, after the reader's fix-ups
    // The object kind of a variable object (13 an entry, 14 a button, ...,
    // 100 a plug-in area), 11 for a subform, 5 for a picture kept in the
    // form, 6 for a library picture, 9 for a matrix, 37 for a list box, 41
    // for a web area, 43 for a spreadsheet area; 0 for the other objects.
    int16_t kind = 0;
    VString variable;                     // the variable of a variable object or a subform
    VString format;                       // a variable object's display format, as text
    bool pictureKept = false;             // a kept picture in an older format that no codec reads
    int16_t pictureNumber = 0;            // a library picture's number (negative: none)
    VString pictureURL;                   // a library picture's name or URL
    std::vector<int32_t> columnMethods;   // the methods of a list box's columns
    bool isVariable = false;              // a variable object
    VString entryFilter;                  // of an entry object
    int32_t styleSheet = -1;              // the style sheet its font names; -1 none
    // The choice, required and excluded lists of an entry object's stored
    // entry attributes (-1 none), and where those attributes lie in the
    // stored form (-1: it has none of its own).
    int16_t choiceList = -1, requiredList = -1, excludedList = -1;
    int32_t attributesOffset = -1;
    // Where the 32-bit method number lies in the stored form (-1: nowhere),
    // and whether the form stores it big-endian.
    int32_t methodOffset = -1;
    bool bigEndian = false;
};

// The objects of a stored form, page by page in chain order (a group's
// members after the group); false when the form does not read.
// outComplete is false when the form holds objects of kinds that the reader
// skips, whose names and methods are then unknown (the reader now reads
// every object kind a form holds).
[[nodiscard]] bool ReadBinaryFormObjects(const uint8_t* inData, size_t inSize, V8ZDatabase* inDatabase,
                                         VDB8ZTableProxy* inTable, std::vector<VBinaryFormObject>& outObjects,
                                         bool& outComplete);

// A stored form of pages 0 and 1 without objects, in this machine's byte
// order: the form a repair puts in place of a missing one. Empty when memory
// ran out.
std::vector<uint8_t> MakeEmptyBinaryForm();

// Installs the reader as the database's binary form model (idempotent).
void InstallBinaryFormModel();

class VIFFForm : public VJSONForm {
public:
    // The form of that name in the table's form list (the project's for a
    // null table), retained for the caller; null when the database has no
    // binary form list or the list has no such form.
    static VIFFForm* Create(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VString& inName);

    // Loads the stored form: the records of its objects, or null when the
    // stored form is missing or damaged.
    obj** CreateObjectList() const override;
    // A descriptor carrying the form's record of its list.
    VFormInfo* CreateBinaryFormInfo() const;
    // The form's page setup: the print record and extended information of
    // its stored form, or, for a form that stores none, the print record of
    // its list's record with the "PS8Z" resource of its number as extended
    // information. Null when neither gives a page setup.
    VPrintSettings* CreatePrintSettings() const override;

    int32_t GetFormID() const { return fRecord.formID; }
    // The number of the form method, 0 for none.
    int32_t GetFormMethodID() const { return fRecord.methodID; }

private:
    VIFFForm(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VString& inName, const VFormList_resource* inList,
             const rform& inRecord);

    const VFormList_resource* fList;
    rform fRecord;
};

}   // namespace ovak
