// Test support of the data command themes (the fixture's set-up and
// teardown sit in DataFixture.cpp, so that only the tests calling the
// database's members include its header): a real engine base in a
// temporary folder (Clients: Name alpha 40, Code long unique, Amount real;
// Orders: Label alpha 20), made the host database, with a database context
// attached to an interpreter harness's language context. Commands are
// called through the language's command table with table and field
// operands built as the tokens the code passes, or run as method text.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "InterpreterHarness.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBDatabaseContext.h"
#include "database/VDBTableContext.h"
#include "values/context/VCalcBlock.h"
#include "language/definition/VCommandRegistration.h"
#include "values/tokens/TokenFormat.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/calling/VCommandParams.h"

namespace ovak {
class V8ZDatabase;
class V8ZDatabase_engine;
}  // namespace ovak

namespace datatest {

using Cell = champvar_template<256>;

// The operands of one command call, its result and the errors it raised.
class DataCall {
public:
    explicit DataCall(interp_test::Harness& ioHarness) : fHarness(ioHarness), fBlock(&ioHarness.Context())
    {
        std::memset(&fResult, 0, sizeof fResult);
        fResult.fKind = CV_Undefined;
    }
    ~DataCall()
    {
        for (auto& c : fCells)
            if (c->fSpare != ovak::kParamMode_Reference)
                DisposeCV(c.get());
        DisposeCV(&fResult);
    }

    DataCall& Table(int16_t inTable) { return Field(inTable, 0); }
    DataCall& Field(int16_t inTable, int16_t inField)
    {
        auto c = Blank();
        c->fKind = xcritere;
        c->fSpare = ovak::kParamMode_Reference;
        cv_Set<int16_t>(*c, 2, inField);
        cv_Set<int16_t>(*c, 4, inTable);
        fCells.push_back(std::move(c));
        return *this;
    }
    DataCall& Long(int32_t inValue)
    {
        auto c = Blank();
        c->fKind = CV_Long;
        cv_Set(*c, kCVOffPayload, inValue);
        fCells.push_back(std::move(c));
        return *this;
    }
    DataCall& Text(const char* inValue)
    {
        auto c = Blank();
        (void)VStringToCV(ovak::VString(inValue), c.get());
        fCells.push_back(std::move(c));
        return *this;
    }
    DataCall& Bool(bool inValue)
    {
        auto c = Blank();
        c->fKind = CV_Bool;
        c->fPayload[0] = inValue ? 1 : 0;
        fCells.push_back(std::move(c));
        return *this;
    }
    DataCall& Star()
    {
        auto c = Blank();
        c->fKind = operation;
        c->fSpare = ovak::kParamMode_Reference;
        c->fPayload[0] = stmultiplie;
        fCells.push_back(std::move(c));
        return *this;
    }
    DataCall& Variable(const char* inName)
    {
        auto c = Blank();
        c->fKind = variab;
        c->fSpare = ovak::kParamMode_Reference;
        uint8_t* name = cv_Bytes(*c) + 2;
        name[0] = uint8_t(std::strlen(inName));
        std::memcpy(name + 1, inName, name[0]);
        fCells.push_back(std::move(c));
        return *this;
    }

    // Runs command n through the command table; the language errors raised.
    std::vector<int> Run(int32_t inNumber) { return Run(inNumber, false); }
    // Runs the handler installed for command n itself, as a run with a user
    // interface reaches it (a headless run intercepts the commands that need
    // one before their handler).
    std::vector<int> RunHandler(int32_t inNumber) { return Run(inNumber, true); }
    std::vector<int> Run(int32_t inNumber, bool inHandlerItself)
    {
        std::vector<Cell*> pointers;
        for (auto& c : fCells)
            pointers.push_back(c.get());
        ovak::runtime8zLink link;
        link.fResult = &fResult;
        link.fBlock = &fBlock;
        link.fParameters = pointers.data();
        link.fParameterCount = int32_t(pointers.size());
        link.fCommandNumber = inNumber;
        auto& stack = ovak::VErrorContext::Current();
        const size_t depth = stack.GetDepth();
        const size_t logged = fHarness.Context().GetErrorLog().size();
        if (inHandlerItself) {
            if (ovak::V8ZCommandHandler handler = ovak::FindAddedCommandHandler(inNumber))
                handler(&link);
        } else {
            (void)fHarness.Context().ExecuteCommand(link);
        }
        const auto& log = fHarness.Context().GetErrorLog();
        std::vector<int> errors(log.begin() + std::ptrdiff_t(logged), log.end());
        fDescriptions.clear();
        for (size_t i = depth + 1; i <= stack.GetCount(); ++i) {
            errors.push_back(int(int32_t(uint32_t(stack.GetNth(i)->GetError() & 0xFFFFFFFFu))));
            ovak::VString text;
            stack.GetNth(i)->GetErrorDescription(text);
            fDescriptions.push_back(text.ToStdString());
        }
        stack.TruncateTo(depth);
        fHarness.Context().SetError(0);
        return errors;
    }
    // The descriptions of the errors the last run left on the stack.
    std::vector<std::string> fDescriptions;
    int32_t LongResult() const
    {
        int32_t v = 0;
        (void)CVToLong(fResult, &v, false, nullptr);
        return v;
    }
    bool BoolResult() const { return fResult.fKind == CV_Bool && fResult.fPayload[0] != 0; }
    std::string TextResult() const
    {
        ovak::VString s;
        (void)CVToString(fResult, s);
        return s.ToStdString();
    }
    const Cell& ResultCell() const { return fResult; }

private:
    static std::unique_ptr<Cell> Blank()
    {
        auto c = std::make_unique<Cell>();
        std::memset(c.get(), 0, sizeof(Cell));
        c->fKind = CV_Undefined;
        return c;
    }

    interp_test::Harness& fHarness;
    calcblock fBlock;
    Cell fResult;
    std::vector<std::unique_ptr<Cell>> fCells;
};

inline ovak::DB8ZFieldDef FieldDef(const char* inName, int16_t inType, int32_t inLength = 0, bool inUnique = false)
{
    ovak::DB8ZFieldDef d;
    d.fName = ovak::VString(inName);
    d.fType = inType;
    d.fLimitingLength = inLength;
    d.fUnique = inUnique;
    return d;
}

// The fixture's database: the base pointer that the calls taking a
// V8ZDatabase want (Get), and the engine object itself for the tests that
// include its header and call its members (->). Owned by the fixture.
class FixtureDatabase {
public:
    ovak::V8ZDatabase* Get() const { return fDatabase; }
    ovak::V8ZDatabase_engine* operator->() const { return fEngine; }
    ovak::V8ZDatabase_engine* Engine() const { return fEngine; }
    explicit operator bool() const { return fEngine != nullptr; }

private:
    friend class DataFixture;
    ovak::V8ZDatabase_engine* fEngine = nullptr;
    ovak::V8ZDatabase* fDatabase = nullptr;
};

class DataFixture : public ::testing::Test {
protected:
    static constexpr int16_t kClients = 1;
    static constexpr int16_t kOrders = 2;

    // The base with its two tables made the host database, one process over
    // it attached to a fresh harness; TearDown undoes it all.
    void SetUp() override;
    void TearDown() override;
    // Makes the table proxies again, after a test added a table to the base.
    [[nodiscard]] bool InitTableProxies();

    VDBTableContext* Table(int16_t inTable) { return fProcess->GetTableContext(inTable, true); }

    // Creates and saves a client through the table context.
    void AddClient(const char* inName, int32_t inCode, double inAmount)
    {
        VDBTableContext* t = Table(kClients);
        ASSERT_TRUE(t->CreateRecord(0));
        Cell name{};
        BuildEmptyCV(CV_Undefined, 0, &name);
        ASSERT_EQ(VStringToCV(ovak::VString(inName), &name), 0);
        Cell code{};
        BuildEmptyCV(CV_Long, 0, &code);
        cv_Set<int32_t>(code, kCVOffPayload, inCode);
        Cell amount{};
        BuildEmptyCV(CV_Real, 0, &amount);
        cv_Set<double>(amount, kCVOffPayload, inAmount);
        ASSERT_EQ(t->GetCurrentRecord()->SetFieldValue(1, &name, 2), 0);
        ASSERT_EQ(t->GetCurrentRecord()->SetFieldValue(2, &code, 2), 0);
        ASSERT_EQ(t->GetCurrentRecord()->SetFieldValue(3, &amount, 2), 0);
        ASSERT_TRUE(t->SaveCurrentRecord(0));
        ASSERT_TRUE(t->UnloadCurrentRecord(false));
    }

    std::string CurrentName()
    {
        ovak::VString s;
        VDBRecord* r = Table(kClients)->GetCurrentRecord();
        if (r == nullptr || r->GetFieldString(1, false, s) != 0)
            return std::string();
        return s.ToStdString();
    }

    DataCall Call() { return DataCall(*fHarness); }
    bool OK() { return fHarness->Context().GetOKVariable(); }
    void SetOK(bool inOK) { fHarness->Context().SetOKVariable(inOK); }

    std::string fDir;
    ovak::VRefPtr<ovak::CDB8ZBase> fBase;
    FixtureDatabase fDatabase;
    std::unique_ptr<interp_test::Harness> fHarness;
    ovak::VRefPtr<ovak::CDB8ZContext> fEngine;
    ovak::VRefPtr<VDBBaseContext_db8z> fProcess;
};

}  // namespace datatest
