// Test support of the value command themes: calls one command handler or
// collection member with value cells built from JSON values, texts and
// numbers, inside the interpreted context of a harness (so callbacks reach
// its project methods), and reads the result back as a JSON value.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "values/context/VCalcBlock.h"
#include "language/definition/VCommandRegistration.h"
#include "values/tokens/TokenFormat.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "values/ChampVar.h"
#include "values/JSONMapping.h"
#include "values/calling/VCommandParams.h"

namespace vctest {

using Cell = champvar_template<256>;

inline ovak::VJSONValue J(const char* inJSON)
{
    // The parse status is dropped, so malformed text gives no failure here and the caller receives
    // whatever the importer left in v.
    ovak::VJSONValue v;
    (void)ovak::VJSONImporter::ParseString(ovak::VString(inJSON), v);
    return v;
}

inline std::string Str(const ovak::VJSONValue& inValue)
{
    // Undefined is answered before the writer is used, with a word that is not JSON, so a test can
    // tell "no result" from a null.
    if (inValue.IsUndefined())
        return "undefined";
    ovak::VJSONWriter writer;
    ovak::VString text;
    (void)writer.StringifyValue(inValue, text);
    return text.ToStdString();
}

// The language error numbers pushed on the task's error stack since the mark.
class Errors {
public:
    // The mark is the stack depth at construction, so errors already there are neither reported by
    // Numbers nor removed by the destructor.
    Errors() : fDepth(ovak::VErrorContext::Current().GetDepth()) {}
    ~Errors() { ovak::VErrorContext::Current().TruncateTo(fDepth); }
    std::vector<int> Numbers() const
    {
        std::vector<int> out;
        auto& context = ovak::VErrorContext::Current();
        // GetNth counts from 1: with a mark of 2 and a count of 4, entries 3 and 4 are read. The
        // low 32 bits of each code carry a signed number, so 0xFFFFD695 comes out as -10603.
        for (size_t i = fDepth + 1; i <= context.GetCount(); ++i)
            out.push_back(int(int32_t(uint32_t(context.GetNth(i)->GetError() & 0xFFFFFFFFu))));
        return out;
    }

private:
    size_t fDepth;
};

// Arguments are appended in the order of the chained calls, then Member or Command builds the link
// and runs the handler. The result cell is blanked only in the constructor, so use a new Call for
// each run.
class Call {
public:
    explicit Call(interp_test::Harness& ioHarness) : fBlock(&ioHarness.Context())
    {
        std::memset(&fResult, 0, sizeof fResult);
        fResult.fKind = CV_Undefined;
    }
    ~Call()
    {
        // Reference cells hold a name or an operator code written in place, not a value of their
        // own, so only the others are disposed.
        for (auto& c : fCells)
            if (c->fSpare != ovak::kParamMode_Reference)
                DisposeCV(c.get());
        DisposeCV(&fResult);
    }

    Call& Value(const ovak::VJSONValue& inValue)
    {
        auto c = Blank();
        if (!inValue.IsUndefined())
            (void)VJSONValueToCV_uninitialized(inValue, *c, 0);
        fCells.push_back(std::move(c));
        return *this;
    }
    Call& Json(const char* inJSON) { return Value(J(inJSON)); }
    Call& Text(const char* inText) { return Value(ovak::VJSONValue(ovak::VString(inText))); }
    Call& Real(double inValue) { return Value(ovak::VJSONValue(inValue)); }
    Call& Long(int32_t inValue)
    {
        auto c = Blank();
        c->fKind = CV_Long;
        // Written straight into the cell so that the handler sees exactly this kind; a number
        // given through Real gets the kind the JSON conversion picks.
        cv_Set(*c, kCVOffPayload, inValue);
        fCells.push_back(std::move(c));
        return *this;
    }
    Call& Long8(int64_t inValue)
    {
        auto c = Blank();
        c->fKind = CV_Long8;
        cv_Set(*c, kCVOffPayload, inValue);
        fCells.push_back(std::move(c));
        return *this;
    }
    Call& Undefined()
    {
        fCells.push_back(Blank());
        return *this;
    }
    // A process variable passed by reference.
    Call& Variable(const char* inName)
    {
        auto c = Blank();
        c->fKind = variab;
        c->fSpare = ovak::kParamMode_Reference;
        // The name is stored as a length byte followed by its characters without a terminator:
        // "vA" becomes 2, 'v', 'A'. One byte holds the length, so names must stay below 256 bytes
        // and fit the cell.
        uint8_t* name = cv_Bytes(*c) + 2;
        name[0] = uint8_t(std::strlen(inName));
        std::memcpy(name + 1, inName, name[0]);
        fCells.push_back(std::move(c));
        return *this;
    }
    Call& Star()
    {
        auto c = Blank();
        c->fKind = operation;
        c->fSpare = ovak::kParamMode_Reference;
        c->fPayload[0] = stmultiplie;
        fCells.push_back(std::move(c));
        return *this;
    }

    // The link points into this object, so it is good only while the Call lives and until another
    // argument is added; the pointer list is rebuilt on every call.
    ovak::runtime8zLink* Link(int32_t inNumber)
    {
        fPointers.clear();
        for (auto& c : fCells)
            fPointers.push_back(c.get());
        fLink.fResult = &fResult;
        fLink.fBlock = &fBlock;
        fLink.fParameters = fPointers.data();
        fLink.fParameterCount = int32_t(fPointers.size());
        fLink.fCommandNumber = inNumber;
        return &fLink;
    }
    // Runs the member on the collection; the result as JSON.
    ovak::VJSONValue Member(ovak::VJSONArray* inCollection, const char* inName)
    {
        ovak::V8ZMemberFunctionHandler f = ovak::FindAddedMemberFunction(inName);
        // An unknown name yields undefined, the same answer as a handler that leaves the result
        // untouched.
        if (f == nullptr)
            return ovak::VJSONValue();
        f(inCollection, Link(0));
        return Result();
    }
    ovak::VJSONValue Command(int32_t inNumber)
    {
        ovak::V8ZCommandHandler f = ovak::FindAddedCommandHandler(inNumber);
        if (f == nullptr)
            return ovak::VJSONValue();
        f(Link(inNumber));
        return Result();
    }
    ovak::VJSONValue Result() const
    {
        ovak::VJSONValue v;
        if (fResult.fKind != CV_Undefined)
            (void)CVToVJSONValue(fResult, v, 0);
        return v;
    }
    const Cell& ResultCell() const { return fResult; }

private:
    static std::unique_ptr<Cell> Blank()
    {
        auto c = std::make_unique<Cell>();
        // The destructor reads fSpare of every cell, so all bytes are cleared before a kind or
        // payload is written.
        std::memset(c.get(), 0, sizeof(Cell));
        c->fKind = CV_Undefined;
        return c;
    }

    calcblock fBlock;
    Cell fResult;
    std::vector<std::unique_ptr<Cell>> fCells;
    std::vector<Cell*> fPointers;
    ovak::runtime8zLink fLink;
};

}  // namespace vctest
