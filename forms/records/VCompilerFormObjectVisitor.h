// What the objects of a binary form tell the compiler: each object of the
// form document declares its variable, typing codes and object method to a
// visitor, which the compiler's form services make for one form and hand
// to the document's walk (VIFFLayoutDocument::SendCompilerInfo). The form
// editor's objects call the visitor; the compiler side implements it, so
// neither includes the other.
// Thread rule: a visitor lives on the compiling process's thread for the
// walk of one form.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase;
class VDB8ZTableProxy;

// The kinds of a declared form object.
enum Z8C_FormObjectKind : int32_t {
    kFormObject_Field = 0,   // a field, or a data source that is not a plain variable
    kFormObject_ProcessVariable = 1,
    kFormObject_InterprocessVariable = 2,
};

// The second typing codes of a declared form object.
enum : uint32_t {
    kFormObjectExtra_Plain = 16,
    kFormObjectExtra_Number = 17,   // a number the object sets itself (buttons, check boxes)
    kFormObjectExtra_Array = 20,    // an array (pop-ups, lists, tab controls)
};

class VCompilerFormObjectVisitor : public VObject {
public:
    VCompilerFormObjectVisitor(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VString& inFormName,
                               int32_t inFormID)
        : fDatabase(inDatabase), fTable(inTable), fFormName(inFormName), fFormID(inFormID)
    {}
    ~VCompilerFormObjectVisitor() override = default;

    // Declares one object: its kind, its variable's name as a token string
    // (a length byte, then at most 255 bytes), two numbers (a field
    // object's table and field, else 0), its typing data type, its object
    // method (0 for none), its object name and a second typing code. A
    // method is registered for compiling. False stops the walk.
    virtual bool AddFormObjectInfo(Z8C_FormObjectKind inKind, const unsigned char* inName, int16_t inA, int16_t inB,
                                   int32_t inDataType, int32_t inMethodID, const VString& inObjectName,
                                   uint32_t inExtra) = 0;

    V8ZDatabase* GetDatabase() const { return fDatabase; }
    // The form's table, null for a project form.
    VDB8ZTableProxy* GetTable() const { return fTable; }
    const VString& GetFormName() const { return fFormName; }
    int32_t GetFormID() const { return fFormID; }

private:
    V8ZDatabase* fDatabase;
    VDB8ZTableProxy* fTable;
    VString fFormName;
    int32_t fFormID;
};

}   // namespace ovak
