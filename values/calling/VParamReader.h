// A parameter read for its kind and then its value with one look-up, for
// handlers that choose what to read by the kind given: a value cell is read
// where it lies, a variable that the call handed is read in its entry's
// cell, and anything else (a variable found by its name, a field, a method
// parameter) through one data source held for both reads. Kind() answers
// as GetParamKind and Real() as GetRealParam, with the same conversions and
// the same errors.
// Thread rule: runs in the language process that called the command.
#pragma once

#include <cstdint>
#include <optional>

#include "values/ChampVar.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParamLinks.h"

namespace ovak {

class VParamReader {
public:
    VParamReader(runtime8zLink* inLink, int inNumber);
    ~VParamReader();
    VParamReader(const VParamReader&) = delete;
    VParamReader& operator=(const VParamReader&) = delete;

    // The value's kind: CV_Undefined when the parameter is missing or
    // bound to nothing.
    uint8_t Kind();
    // The value as a real (0 when missing; a value that does not convert
    // raises the wrong-kind error and gives 0).
    double Real();

private:
    // The source of a reference that is not read in a cell, built at its
    // first use (null when the reference binds nothing).
    VDataSource* Source();

    runtime8zLink* fLink;
    int fNumber;
    const champvar_template<256>* fCell = nullptr;
    // The cell is a variable's, whose kind is read as its source reads it.
    bool fIsEntry = false;
    bool fIsReference = false;
    bool fBuilt = false;
    VDataSource* fOwned = nullptr;
    std::optional<VParamVariableHold> fHold;
};

}   // namespace ovak
