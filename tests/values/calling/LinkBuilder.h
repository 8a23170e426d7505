// Test support: a language context with an in-memory variable store and
// formula runner, and a builder of command links holding value cells and
// reference cells (variables, method parameters, fields).
#pragma once

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "values/context/VCalcBlock.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "values/tokens/TokenFormat.h"
#include "platform/core/VError.h"
#include "values/CellBytes.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/calling/Runtime8zLink.h"

namespace dstest {

using Cell = champvar_template<256>;

// The whole cell is zeroed, not just its kind, because FakeServices::SetVariable compares cells
// byte by byte and stray bytes would count as a change.
inline Cell Undefined()
{
    Cell c;
    std::memset(&c, 0, sizeof c);
    c.fKind = CV_Undefined;
    return c;
}
inline Cell Long(int32_t v)
{
    Cell c = Undefined();
    c.fKind = CV_Long;
    cv_Set(c, kCVOffPayload, v);
    return c;
}
inline Cell Real(double v)
{
    Cell c = Undefined();
    c.fKind = CV_Real;
    cv_Set(c, kCVOffPayload, v);
    return c;
}
inline Cell Long8(int64_t v)
{
    Cell c = Undefined();
    c.fKind = CV_Long8;
    cv_Set(c, kCVOffPayload, v);
    return c;
}
inline Cell Bool(bool v)
{
    Cell c = Undefined();
    c.fKind = CV_Bool;
    c.fPayload[0] = v ? 1 : 0;
    return c;
}
// A time has the same payload as a longint, so just the kind is changed.
inline Cell Time(int32_t v)
{
    Cell c = Long(v);
    c.fKind = CV_Time;
    return c;
}
inline Cell Date(int16_t d, int16_t m, int16_t y)
{
    Cell c = Undefined();
    c.fKind = CV_Date;
    cv_Set(c, kCVOffPayload, datum{d, m, y});
    return c;
}
// A new unicode text cell: the caller (or a holder) frees it.
inline Cell Text(const char* s)
{
    Cell c = Undefined();
    (void)VStringToCV(ovak::VString(s), &c);
    return c;
}
// The conversion's status is dropped, so a cell that cannot be converted shows up in a test as an
// unexpected string.
inline std::string AsText(const Cell& c)
{
    ovak::VString s;
    (void)CVToString(c, s);
    return s.ToStdString();
}

struct Variable {
    Cell fValue = Undefined();
    uint16_t fAttributes = 0;
    // Starts at 1 because GetVariable reports 0 for a variable that does not exist.
    uint32_t fStamp = 1;
    bool fDimmed = false;
};

// The interpreter's services, in memory.
class FakeServices : public VDBLanguageServices {
public:
    // The store owns the values it holds, including the handles behind texts, BLOBs and arrays.
    ~FakeServices() override
    {
        for (auto& [k, v] : fVariables)
            effcv(&v.fValue);
    }
    // Joins the scope and the Pascal name, so "vCity" in scope 1 is stored under "1:vCity". The
    // same name in another scope is a different variable.
    static std::string Key(uint8_t inScope, const unsigned char* inName)
    {
        return std::to_string(inScope) + ":" + std::string(reinterpret_cast<const char*>(inName + 1), inName[0]);
    }
    // Each output may be null when the caller does not need it. A missing variable gives false
    // with an undefined value, the fixed-kind attribute and stamp 0.
    bool GetVariable(uint8_t inScope, const unsigned char* inName, uint32_t, Cell* outValue, uint16_t* outAttributes,
                     uint32_t* outStamp) override
    {
        auto it = fVariables.find(Key(inScope, inName));
        if (it == fVariables.end()) {
            if (outValue != nullptr)
                *outValue = Undefined();
            if (outAttributes != nullptr)
                *outAttributes = kVarAttr_KindFixed;
            if (outStamp != nullptr)
                *outStamp = 0;
            return false;
        }
        if (outValue != nullptr)
            std::memcpy(outValue, &it->second.fValue, sizeof(Cell));
        if (outAttributes != nullptr)
            *outAttributes = uint16_t(it->second.fAttributes | (it->second.fDimmed ? kVarAttr_Dimmed : 0));
        if (outStamp != nullptr)
            *outStamp = it->second.fStamp;
        return true;
    }
    int SetVariable(uint8_t inScope, const unsigned char* inName, uint32_t, Cell* ioValue, uint32_t inFlags,
                    const bool* inDimmed, const uint32_t*) override
    {
        ++fSetCalls;
        // Writing to a name that is not there creates it, with an undefined value and stamp 1.
        Variable& v = fVariables[Key(inScope, inName)];
        // The lowest flag bit counts as a change by itself, so the stamp moves even when the value
        // written is the same.
        bool changed = (inFlags & 1) != 0;
        if (inDimmed != nullptr && *inDimmed != v.fDimmed) {
            v.fDimmed = *inDimmed;
            changed = true;
        }
        int err = 0;
        if (ioValue != nullptr) {
            Cell before = v.fValue;
            // A variable with kVarAttr_KindFixed passes false here, which denies the write a
            // change of kind.
            err = DataSourceSetValue(&v.fValue, ioValue, (v.fAttributes & kVarAttr_KindFixed) == 0, inFlags);
            // Raw bytes are compared, so a new handle counts as a change even if its content is
            // equal, while an edit behind an unchanged handle and size does not.
            if (std::memcmp(&before, &v.fValue, sizeof(Cell)) != 0)
                changed = true;
        }
        // The stamp moves by one at most per call, even if the value, the dimmed state and the
        // flag all count as changes.
        if (changed)
            ++v.fStamp;
        return err;
    }
    // The formula's first byte after the header says what to return (tests
    // build formulas as plain handles).
    int ExecuteFormula(calcrec**, Cell* outResult) override
    {
        // The formula itself is not read. The test sets fNextError or fNextResult beforehand; a
        // nonzero error is returned without touching the result, and the run is counted in both
        // cases.
        ++fRuns;
        if (fNextError != 0)
            return fNextError;
        if (outResult != nullptr)
            *outResult = fNextResult;
        return 0;
    }
    bool IsUnicode() const override { return true; }
    // The tables are registered by the test and are not freed with the store; an unknown number
    // gives null.
    IFieldTable* GetFieldTable(int16_t inTable) override
    {
        auto it = fTables.find(inTable);
        return it != fTables.end() ? it->second : nullptr;
    }
    calcblock* GetExecutingBlock() const override { return fExecuting; }

    // Declares a variable holding the value (the store takes it over).
    void Define(uint8_t inScope, const char* inName, Cell inValue, uint16_t inAttributes = 0)
    {
        unsigned char p[256];
        p[0] = uint8_t(std::strlen(inName));
        std::memcpy(p + 1, inName, p[0]);
        Variable& v = fVariables[Key(inScope, p)];
        // Releases the previous value when a name is defined again. The stamp and the dimmed state
        // are left as they were, so a redefinition does not show in the stamp.
        effcv(&v.fValue);
        v.fValue = inValue;
        v.fAttributes = inAttributes;
    }
    // Returns the stored entry itself, or null. A map keeps its entries in place, so the pointer
    // survives later definitions.
    Variable* Find(uint8_t inScope, const char* inName)
    {
        auto it = fVariables.find(std::to_string(inScope) + ":" + inName);
        return it != fVariables.end() ? &it->second : nullptr;
    }

    std::map<std::string, Variable> fVariables;
    std::map<int16_t, IFieldTable*> fTables;
    int fSetCalls = 0;
    int fRuns = 0;
    int fNextError = 0;
    Cell fNextResult = Undefined();
    calcblock* fExecuting = nullptr;
};

// Writes a length byte and then the characters, without a terminator. The name may have 255
// characters at most, and the target needs one byte more than the name.
inline void PascalName(const char* inName, unsigned char* outName)
{
    outName[0] = uint8_t(std::strlen(inName));
    std::memcpy(outName + 1, inName, outName[0]);
}

// A language context, its services, a block and the cells of one call.
class LinkBuilder {
public:
    LinkBuilder() : fBlock(&fContext)
    {
        fContext.SetServices(&fServices);
        fContext.SetDatesInObjects(2);
        fResult = Undefined();
    }
    ~LinkBuilder()
    {
        // Cells with mode 1 hold a name or numbers in place of a value, so they must not be
        // released as values. The others are owned by the builder.
        for (auto& c : fCells)
            if (c->fSpare != 1)
                effcv(c.get());
        effcv(&fResult);
        for (Cell& p : fMethodParameters)
            effcv(&p);
    }

    // A value cell (mode 0, or 4 when the command may overwrite it).
    LinkBuilder& Value(Cell inValue, uint8_t inMode = 0)
    {
        // Each cell has its own allocation, so its address, and what Param() returns, stays good
        // while more parameters are added.
        auto c = std::make_unique<Cell>(inValue);
        c->fSpare = inMode;
        fCells.push_back(std::move(c));
        return *this;
    }
    // A reference to a process variable (token variab).
    LinkBuilder& Variable(const char* inName, uint8_t inToken = variab)
    {
        auto c = std::make_unique<Cell>(Undefined());
        c->fKind = inToken;
        c->fSpare = 1;
        // The name starts at byte 2 of the cell, as a Pascal string.
        PascalName(inName, cv_Bytes(*c) + 2);
        fCells.push_back(std::move(c));
        return *this;
    }
    LinkBuilder& Parameter(int16_t inNumber)
    {
        auto c = std::make_unique<Cell>(Undefined());
        c->fKind = parametre;
        c->fSpare = 1;
        cv_Set(*c, 2, inNumber);
        fCells.push_back(std::move(c));
        return *this;
    }
    LinkBuilder& Field(int16_t inTable, int16_t inField)
    {
        auto c = std::make_unique<Cell>(Undefined());
        c->fKind = xcritere;
        c->fSpare = 1;
        // The field number comes first in the cell although it is the second argument: Field(3, 7)
        // stores 7 at byte 2 and 3 at byte 4.
        cv_Set(*c, 2, inField);
        cv_Set(*c, 4, inTable);
        fCells.push_back(std::move(c));
        return *this;
    }
    LinkBuilder& Operator(uint8_t inCode)
    {
        auto c = std::make_unique<Cell>(Undefined());
        c->fKind = operation;
        c->fSpare = 1;
        c->fPayload[0] = inCode;
        fCells.push_back(std::move(c));
        return *this;
    }
    // The method parameters of the running block ($0 to $n).
    void MethodParameters(std::vector<Cell> inCells)
    {
        fMethodParameters = std::move(inCells);
        fBlock.fParameters = fMethodParameters.data();
        // $0 is not counted: three cells, $0 to $2, give a count of 2.
        fBlock.fParameterCount = int32_t(fMethodParameters.size()) - 1;
    }

    // Rebuilds the pointer list from the current cells and returns the same link object again.
    // Call it anew after adding a parameter, as earlier contents of the link do not include it.
    ovak::runtime8zLink* Link()
    {
        fPointers.clear();
        for (auto& c : fCells)
            fPointers.push_back(c.get());
        fLink.fResult = &fResult;
        fLink.fBlock = &fBlock;
        fLink.fParameters = fPointers.data();
        fLink.fParameterCount = int32_t(fPointers.size());
        return &fLink;
    }
    // Numbered from 1 like the parameters of a command; n must lie between 1 and the number of
    // cells.
    Cell& Param(int n) { return *fCells[size_t(n - 1)]; }

    // Declared before the context that refers to it, so it is destroyed after that context.
    FakeServices fServices;
    VDBLanguageContext fContext;
    calcblock fBlock;
    Cell fResult;
    std::vector<std::unique_ptr<Cell>> fCells;
    std::vector<Cell*> fPointers;
    std::vector<Cell> fMethodParameters;
    ovak::runtime8zLink fLink;
};

// The numbers of the language errors raised since the mark, in order.
class ErrorWatch {
public:
    // Remembers how many errors are already there. The destructor cuts the list back to that
    // depth, so expected errors do not leak into the next check; nested watches must end in
    // reverse order.
    ErrorWatch() : fDepth(Context().GetDepth()) {}
    ~ErrorWatch() { Context().TruncateTo(fDepth); }
    static ovak::VErrorContext& Context() { return ovak::VErrorContext::Current(); }
    std::vector<int> Numbers() const
    {
        std::vector<int> out;
        // GetNth counts from 1, so a depth of 2 with four errors reads the third and the fourth.
        // The low 32 bits are taken as signed: 0xFFFFD6EF comes out as -10513.
        for (size_t i = fDepth + 1; i <= Context().GetCount(); ++i)
            out.push_back(int(int32_t(uint32_t(Context().GetNth(i)->GetError() & 0xFFFFFFFFu))));
        return out;
    }
    // Drops the errors raised since the mark but keeps the mark, so the same watch can serve
    // several steps.
    void Reset() { Context().TruncateTo(fDepth); }

private:
    size_t fDepth;
};

}  // namespace dstest
