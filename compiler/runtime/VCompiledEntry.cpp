#include "compiler/runtime/detail/VCompiledEntry.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "compiler/runtime/detail/VCompiledRuntime.h"
#include "compiler/sdk/Z8CCodeBlock.h"
#include "values/Conversions.h"

namespace ovak {

namespace {

using Cell = champvar_template<256>;

constexpr uint8_t kSecondByteWithoutHeader = 3;

bool ent_IsArray(uint8_t inKind)
{
    return (inKind >= 13 && inKind <= 22) || inKind == 31 || inKind == 32 || inKind == 34 || inKind == 39 ||
           inKind == 41;
}

bool ent_IsText(uint8_t inKind) { return inKind == CV_Text || inKind == 24 || inKind == 33; }

bool ent_IsPointer(uint8_t inKind) { return inKind == 23 || inKind == CV_Pointer; }

void ent_SetLong(Cell* ioCell, int32_t inValue) { std::memcpy(ioCell->fPayload, &inValue, 4); }

int32_t ent_Long(const Cell* inCell)
{
    int32_t value = 0;
    std::memcpy(&value, inCell->fPayload, 4);
    return value;
}

void ent_SetReal(Cell* ioCell, double inValue) { std::memcpy(ioCell->fPayload, &inValue, 8); }

double ent_Real(const Cell* inCell)
{
    double value = 0;
    std::memcpy(&value, inCell->fPayload, 8);
    return value;
}

// A new cell holding the value converted to inKind; null when it cannot be
// had.
Cell* ent_ConvertedCopy(const Cell* inCell, uint8_t inKind, int16_t inExtent)
{
    auto* copy = static_cast<Cell*>(std::malloc(sizeof(Cell)));
    if (copy == nullptr)
        return nullptr;
    std::memset(copy, 0, sizeof(Cell));
    copy->fKind = CV_Undefined;
    if (!copycv_adjustetype_uninitialized(inCell, copy, inKind, inExtent, 0)) {
        std::free(copy);
        return nullptr;
    }
    return copy;
}

}   // namespace

bool MajParam(Cell* ioCell, uint8_t inKind, int16_t inExtent, Cell*& outPassed, bool& outOwned)
{
    outPassed = ioCell;
    outOwned = false;
    const uint8_t kind = ioCell->fKind;
    if (kind == inKind) {
        ioCell->fSpare = kSecondByteWithoutHeader;
        if (inKind == CV_Undefined)
            std::memset(ioCell->fPayload, 0, 10);
        return true;
    }
    if (kind == CV_Undefined) {
        BuildEmptyCV(inKind, inExtent, ioCell);
        return true;
    }
    // A declared kind of 12 takes any value that is no array as it is.
    const bool any = inKind == 12;
    if (kind == CV_Null) {
        if (inKind == 10 || inKind == 38 || inKind == 40 || inKind == 42) {
            BuildEmptyCV(inKind, inExtent, ioCell);
            return true;
        }
        return any;
    }
    if (kind == CV_Real) {
        if (inKind == CV_Long || inKind == CV_Time) {
            const int32_t value = Num2Longint(ent_Real(ioCell));
            ioCell->fKind = inKind;
            ent_SetLong(ioCell, value);
            return true;
        }
        return any;
    }
    if (kind == CV_Long || kind == CV_Time) {
        if (inKind == CV_Long || inKind == CV_Time) {
            ioCell->fKind = inKind;
            return true;
        }
        if (inKind == CV_Real && inExtent == z8c_block::kHeldNumberExtent) {
            // Taken as it is: the code reads a longint or a time where it
            // reads reals.
            ioCell->fSpare = kSecondByteWithoutHeader;
            return true;
        }
        if (inKind == CV_Real) {
            const double value = double(ent_Long(ioCell));
            ioCell->fKind = CV_Real;
            ent_SetReal(ioCell, value);
            return true;
        }
        return any;
    }
    if (ent_IsText(kind)) {
        if (ent_IsText(inKind)) {
            Cell* copy = ent_ConvertedCopy(ioCell, inKind, inExtent);
            if (copy == nullptr)
                return false;
            outPassed = copy;
            outOwned = true;
            return true;
        }
        return any;
    }
    if (ent_IsPointer(kind)) {
        if (ent_IsPointer(inKind)) {
            // Without memory for the copy the pointer itself goes.
            if (Cell* copy = ent_ConvertedCopy(ioCell, inKind, inExtent)) {
                outPassed = copy;
                outOwned = true;
            }
            return true;
        }
        return any;
    }
    // A collection where an object is declared goes as it is (and an
    // object where a collection is): the code holds both as references to
    // the language's objects, read and changed through the same routines.
    if ((kind == CV_Collection && inKind == CV_Object) || (kind == CV_Object && inKind == CV_Collection)) {
        ioCell->fSpare = kSecondByteWithoutHeader;
        return true;
    }
    if (ent_IsArray(kind))
        return false;
    if (kind == 8 || (kind >= 25 && kind <= 29) || (kind >= 35 && kind <= 37) || kind >= 43)
        return true;
    return any;
}

bool ExecPCodeWithParams(VCompiledProcess& ioProcess, uint32_t inNumber, int32_t inCount, Cell* ioValues)
{
    const VCompiledCodeImage& image = ioProcess.GetRuntime().GetImage();
    const VCompiledMethodCode* code = image.GetMethod(inNumber);
    if (code == nullptr || code->fInfo.size() < 3)
        return false;
    const std::vector<uint16_t>& info = code->fInfo;
    auto kindOf = [&image](uint16_t inWord) {
        const auto kind = uint8_t(inWord >> 8);
        return kind == 23 && image.GetHeader().WithLongNames() ? uint8_t(CV_Pointer) : kind;
    };
    const uint8_t resultKind = kindOf(info[1]);
    const auto resultExtent = int16_t(info[1] & 0xFF);
    auto parameterWord = [&info](int32_t inNumberOfParameter) {
        const size_t declared = info[0];
        return size_t(inNumberOfParameter) <= declared && size_t(inNumberOfParameter) + 2 < info.size()
                   ? info[size_t(inNumberOfParameter) + 2]
                   : info[2];
    };

    std::vector<uint64_t> cells;
    std::vector<Cell*> owned;
    Cell temporary{};
    bool failed = false;
    if (inCount < 0 || ioValues == nullptr) {
        // No result wanted: a method with one gets an empty one to fill.
        if (resultKind == CV_Undefined) {
            cells.push_back(0);
        } else {
            BuildEmptyCV(resultKind, resultExtent, &temporary);
            temporary.fSpare = kSecondByteWithoutHeader;
            cells.push_back(reinterpret_cast<uint64_t>(&temporary));
        }
    } else {
        // A result the method never assigns stays undefined, as the
        // interpreter leaves it: the code writes the cell of whatever kind
        // it holds when it assigns the result.
        Cell* result = &ioValues[0];
        Cell* passed = nullptr;
        bool copy = false;
        if (result->fKind == CV_Undefined) {
            std::memset(result->fPayload, 0, 10);
            result->fSpare = resultKind == 12 ? 2 : kSecondByteWithoutHeader;
        } else {
            failed = !MajParam(result, resultKind, resultExtent, passed, copy);
            if (copy)
                owned.push_back(passed);
        }
        cells.push_back(reinterpret_cast<uint64_t>(result));
        for (int32_t p = 1; p <= inCount && !failed; ++p) {
            const uint16_t word = parameterWord(p);
            const uint8_t kind = kindOf(word);
            failed = !MajParam(&ioValues[p], kind, int16_t(word & 0xFF), passed, copy);
            if (failed && (kind == CV_Real || kind == CV_Long) && !ent_IsArray(ioValues[p].fKind) &&
                uint8_t(word & 0xFF) != z8c_block::kHeldNumberExtent) {
                // A value that is no number (a text, a Boolean, a date)
                // given to a parameter declared a number: the declaration
                // redefines it an empty number, as the interpreter's does
                // (the caller's value stays its own).
                failed = false;
                auto* empty = static_cast<Cell*>(std::calloc(1, sizeof(Cell)));
                if (empty == nullptr) {
                    failed = true;
                    break;
                }
                BuildEmptyCV(kind, 0, empty);
                empty->fSpare = kSecondByteWithoutHeader;
                owned.push_back(empty);
                cells.push_back(reinterpret_cast<uint64_t>(empty));
                continue;
            }
            cells.push_back(reinterpret_cast<uint64_t>(passed));
            if (copy)
                owned.push_back(passed);
        }
    }
    if (!failed)
        (void)ioProcess.ExecMethodWithCells(inNumber, cells);
    for (Cell* cell : owned) {
        DisposeCV(cell);
        std::free(cell);
    }
    if (inCount < 0 && resultKind != CV_Undefined)
        effcv(&temporary);
    if (failed) {
        // A value that cannot take its parameter's kind: runtime error 8.
        ioProcess.RaiseFault(-20008);
        return false;
    }
    return true;
}

}   // namespace ovak
