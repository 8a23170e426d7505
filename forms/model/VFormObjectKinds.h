// The kinds of form objects, each registered once by its own files: the
// JSON "type" word and the builder of its record, the control kinds of the
// active records it makes, and the maker of its object in a running form.
// The JSON form reads its objects and the running form makes them through
// this register, so a new kind adds no row to a shared table.
// Every kind is named once in the list of kinds
// (objects/VFormObjectKindList.h); the register fills itself from that list
// on first use (forms_RegisterObjectKinds), so no kind depends on the order
// in which static objects start or on the linker keeping a file nothing
// names.
// Thread rule: filled once, under the lock of a function-local static, and
// constant after; any task may read it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/core/VString.h"

struct obj;
class VDataSource;
class VFormContext;
class VFormObject_runtime;

namespace ovak {

class VJSONForm;
class VJSONObject;

// What the maker of a running form's object is given.
struct VFormObjectArgs {
    VFormContext* fContext;
    obj** fRecord;
    int16_t fPage;
    VDataSource* fSource;
    const VJSONObject* fDefinition;
};

// The record of one object of a project form from its JSON definition, or
// null when memory is short.
using VFormRecordBuilder = obj** (*)(const VJSONForm& inForm, const VString& inName, const VJSONObject* inDefinition);
// The object of an active record in a running form; null: the record has
// no object.
using VFormKindMaker = VFormObject_runtime* (*)(const VFormObjectArgs& inArgs);

struct VFormObjectKind {
    // The list's name of the kind ("Stepper"): what the tests and messages
    // call it.
    const char* fName = nullptr;
    // The JSON "type" word and the builder of its record; null for kinds
    // only binary forms hold.
    const char* fType = nullptr;
    VFormRecordBuilder fBuildRecord = nullptr;
    // The control kinds of the active records whose object fMakeObject
    // makes; empty when the object comes another way (entry areas, static
    // objects, areas the form context builds).
    std::vector<uint8_t> fControlKinds;
    // The record types, other than the active object's, whose object
    // fMakeObject makes (list boxes, subforms, styled-document areas); a
    // record of a type no kind claims is a passive object.
    std::vector<uint8_t> fRecordTypes;
    VFormKindMaker fMakeObject = nullptr;
};

namespace VFormObjectKinds {

// Adds a kind; called by the kinds' registrations while the register fills.
void Register(const char* inName, const char* inType, VFormRecordBuilder inBuildRecord,
              std::initializer_list<uint8_t> inControlKinds = {}, VFormKindMaker inMakeObject = nullptr);
// Adds a kind whose object comes from records of their own types rather
// than by a control kind.
void RegisterByRecordType(const char* inName, const char* inType, VFormRecordBuilder inBuildRecord,
                          std::initializer_list<uint8_t> inRecordTypes, VFormKindMaker inMakeObject);

// Every kind, in the order of the list.
const std::vector<VFormObjectKind>& All();

// The kind of a JSON "type" word (compared exactly), or null.
const VFormObjectKind* FindType(const VString& inType);

// The kind whose object an active record of that control kind is, or null
// (the control kinds' base object serves).
const VFormObjectKind* FindControlKind(uint8_t inControlKind);

// The kind whose object a record of that type (not an active object's) is,
// or null (the record is a passive object).
const VFormObjectKind* FindRecordType(uint8_t inRecordType);

}   // namespace VFormObjectKinds

// Registers every kind of the list; defined with the objects
// (objects/VFormObjectKindList.cpp) and called once by the register itself.
void forms_RegisterObjectKinds();

}   // namespace ovak
