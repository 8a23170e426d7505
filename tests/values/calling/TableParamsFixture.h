// Test support: the engine base of the table and form parameter tests,
// Invoices(1) Number, Lines (subtable), Photo (picture), Code (alpha
// without length, which the engine keeps as text), Rate (float), Note
// (text); Lines(2) Link, Qty, Label; Spare(3); with the forms "Entry" and
// "Both" of Invoices and the project forms "Home" and "Both".
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBDatabaseContext.h"
#include "database/VFormList.h"
#include "tests/database/support/EngineTestBase.h"
#include "tests/values/calling/LinkBuilder.h"
#include "values/calling/VTableParams.h"
#include "values/context/V8ZPointer.h"

namespace tableparams_test {

using namespace dstest;
using namespace ovak;


// Tables are numbered in the order SetUp creates them and fields in the order of their
// definitions, so these constants must change together with the CreateTable calls.
constexpr int16_t kInvoices = 1, kLines = 2, kSpare = 3;
constexpr int16_t kNumber = 1, kLinesField = 2, kPhoto = 3, kCode = 4, kRate = 5, kNote = 6;

// Makes a pointer to a field, or to the table itself when inField is 0. With fIsVariable left at
// 0, the name bytes hold two 16-bit numbers, the field first and then the table: for Rate of
// Invoices, 5 and then 1.
inline Cell FieldPointer(int16_t inTable, int16_t inField)
{
    pointeurrec r{};
    std::memcpy(r.fName, &inField, 2);
    std::memcpy(r.fName + 2, &inTable, 2);
    Cell c = Undefined();
    c.fKind = CV_Pointer;
    cv_Set<void*>(c, kCVOffPayload, V8ZPointer::CreateFromLegacy(r));
    return c;
}

// Makes a pointer to a variable, for the cases where a pointer leads to no table or field.
inline Cell VariablePointer(const char* inName)
{
    pointeurrec r{};
    r.fIsVariable = 1;
    r.fKind = 1;
    PascalName(inName, r.fName);
    Cell c = Undefined();
    c.fKind = CV_Pointer;
    cv_Set<void*>(c, kCVOffPayload, V8ZPointer::CreateFromLegacy(r));
    return c;
}

// Forms by name: "Entry" (id 11) and "Both" (12) of Invoices, the project
// forms "Home" (21) and "Both" (22).
class NamedForms : public VFormList {
public:
    explicit NamedForms(std::map<std::string, int32_t> inForms) : fForms(std::move(inForms)) {}
    // Looks the name up exactly as written and answers 0 when there is no such form, so 0 cannot
    // serve as a form's id.
    int32_t GetFormIDFromName(const VString& inName) const override
    {
        auto it = fForms.find(inName.ToStdString());
        return it != fForms.end() ? it->second : 0;
    }
    std::map<std::string, int32_t> fForms;
};

// An engine database whose form lists are fixed. "Both" is in each list under a different id, so
// 12 or 22 tells which list a look-up used.
class FormsDatabase : public V8ZDatabase_engine {
public:
    using V8ZDatabase_engine::V8ZDatabase_engine;
    // Only table 1 has forms; a null proxy or another table gives a null list. The cast is needed
    // because this const method returns a pointer to a member that is not const.
    VFormList* GetTableFormList(VDB8ZTableProxy* inTable) const override
    {
        return inTable != nullptr && inTable->GetTableNo() == 1 ? const_cast<NamedForms*>(&fInvoiceForms) : nullptr;
    }
    VFormList* GetProjectFormList() const override { return const_cast<NamedForms*>(&fProjectForms); }
    NamedForms fInvoiceForms{{{"Entry", 11}, {"Both", 12}}};
    NamedForms fProjectForms{{{"Home", 21}, {"Both", 22}}};
};

// Services that report a language without Unicode, which changes the kind given for text fields.
class NonUnicodeServices : public FakeServices {
public:
    bool IsUnicode() const override { return false; }
};

class TableParams : public ::testing::Test {
protected:
    void SetUp() override
    {
        using enginetest::Def;
        ASSERT_TRUE(enginetest::CreateEngineBase("tparams", fDir, fBase));
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> invoices(
            fBase->CreateTable(VString("Invoices"),
                               {Def("Number", DB8Z_Long), Def("Lines", DB8Z_SubTable), Def("Photo", DB8Z_Image),
                                Def("Code", DB8Z_String), Def("Rate", DB8Z_Float), Def("Note", DB8Z_Text)},
                               err),
            false);
        VRefPtr<CDB8ZTable> lines(fBase->CreateTable(VString("Lines"),
                                                     {Def("Link", DB8Z_SubTableKey), Def("Qty", DB8Z_Long),
                                                      Def("Label", DB8Z_String, 20)},
                                                     err),
                                  false);
        VRefPtr<CDB8ZTable> spare(fBase->CreateTable(VString("Spare"), {Def("X", DB8Z_Long)}, err), false);
        // The relation below reads fields of these tables, so SetUp stops here if one of them
        // could not be created.
        ASSERT_TRUE(invoices && lines && spare);
        // Relating Link of Lines to the Lines field of Invoices is what makes the Lines table
        // reachable as a subtable.
        ASSERT_TRUE(VRefPtr<CDB8ZRelation>(
            fBase->CreateRelation(lines->GetField(1), invoices->GetField(2), VString(), VString(), err), false));
        fDatabase = VRefPtr<V8ZDatabase_engine>(new FormsDatabase(fBase.Get(), true), false);
        ASSERT_TRUE(fDatabase->_Init_CritHandles());
        db_SetHostDatabase(fDatabase.Get());
        // Table proxies are asked for only after the handles are initialised and the host database
        // is set.
        fSubProxy = GetCritHandle(kInvoices)->GetSubTable(kLinesField);
        ASSERT_NE(fSubProxy, nullptr);
    }
    void TearDown() override
    {
        // The default table is reset while the host database is still in place. The database is
        // then unregistered before its reference is dropped, and the base under it is closed last.
        tableparams::SetDefaultTable(fCall.Link(), 0);
        db_SetHostDatabase(nullptr);
        fDatabase = nullptr;
        enginetest::CloseEngineBase(fBase, fDir);
    }

    // A field token with a subtable path.
    void AddPath(int inNumber, std::initializer_list<int16_t> inPath)
    {
        // The parameter must already have been added to the call. The path length goes at offset 6
        // of its cell and the field numbers follow from offset 8, two bytes each: the path {2}
        // stores 1 at 6 and 2 at 8.
        Cell& c = fCall.Param(inNumber);
        cv_Set<int16_t>(c, 6, int16_t(inPath.size()));
        int i = 0;
        for (int16_t f : inPath)
            cv_Set<int16_t>(c, 8 + 2 * i++, f);
    }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<V8ZDatabase_engine> fDatabase;
    VDB8ZTableProxy* fSubProxy = nullptr;
    LinkBuilder fCall;
};

}  // namespace tableparams_test
