// What data sources and command parameters ask of a process's language
// context: its variable store (look-up, assignment with stamps, name
// normalisation), the evaluation of formulas, the Unicode mode of its
// database and its table contexts. The interpreter implements this
// interface and installs it on the context; tests install fakes.
// Thread rule: used only by the process that owns the context.
#pragma once

#include <cstdint>

#include "values/ChampVar.h"
#include "values/datasources/IFieldTable.h"

struct calcrec;
class calcblock;
class VDBTableContext;

// Attributes of a variable reported by GetVariable.
enum : uint16_t {
    kVarAttr_KindFixed = 1,
    kVarAttr_DeclaredVariant = 2,
    kVarAttr_Dimmed = 4,
};

class VDBLanguageServices {
public:
    virtual ~VDBLanguageServices() = default;

    // Looks a variable up by scope (0 local, 1 process, 2 interprocess) and
    // Pascal name. Found: true, a shallow copy of its value, its attributes
    // and stamp. Not found: false, the cell undefined, attributes 1, stamp 0.
    virtual bool GetVariable(uint8_t inScope, const unsigned char* inName, uint32_t inOwnerID,
                             champvar_template<256>* outValue, uint16_t* outAttributes, uint32_t* outStamp) = 0;
    // Stores a value (created when missing) with the flags of
    // DataSourceSetValue; the stamp advances when the value differs, with the
    // touch flag (1) or when the dimmed state changes. A null value applies
    // only the touch, dimmed and stamp arguments. -1 when no context owns
    // the variable.
    [[nodiscard]] virtual int SetVariable(uint8_t inScope, const unsigned char* inName, uint32_t inOwnerID,
                                          champvar_template<256>* ioValue, uint32_t inFlags, const bool* inDimmed,
                                          const uint32_t* inStamp) = 0;
    // Stores a value as SetVariable does (no dimmed state, no stamp given),
    // except that a number given to a variable holding an array selects
    // that element of it. The default looks the variable up, then stores.
    [[nodiscard]] virtual int AssignVariable(uint8_t inScope, const unsigned char* inName, uint32_t inOwnerID,
                                             champvar_template<256>* ioValue, uint32_t inFlags);
    // Runs inChange on the variable's own cell, in place, when the variable
    // exists. When the change says it changed the cell, the cell is recorded
    // as SetVariable records a stored value (spare byte cleared, stamp
    // advanced). False, with nothing run, when the variable is missing or
    // the services keep no cells to change: the caller then reads and stores.
    [[nodiscard]] virtual bool ChangeVariableInPlace(uint8_t /*inScope*/, const unsigned char* /*inName*/,
                                                     uint32_t /*inOwnerID*/,
                                                     int32_t (* /*inChange*/)(champvar_template<256>&, void*, bool&),
                                                     void* /*inUserData*/, int32_t& /*outResult*/)
    {
        return false;
    }
    // Removes a variable with its value (scope 1, process variables, only);
    // false when it did not exist or the services cannot remove one.
    virtual bool RemoveVariable(uint8_t /*inScope*/, const unsigned char* /*inName*/) { return false; }
    // Rewrites a Pascal name (at most 255 bytes, buffer of 256) into the form
    // variables are looked up by.
    virtual void NormalizeVariableName(uint8_t /*inScope*/, unsigned char* /*ioName*/, uint32_t* /*ioOwnerID*/) {}

    // Runs a formula of the process; the language error number (0 success).
    // A null result asks for no result.
    [[nodiscard]] virtual int ExecuteFormula(calcrec** /*inFormula*/, champvar_template<256>* /*outResult*/)
    {
        return -1;
    }
    // The same with parameters: the formula's $1..$inCount are the cells
    // 1..inCount of inCells (cell 0 unused), borrowed for the run. Without
    // parameters it is ExecuteFormula; a services object that cannot pass
    // them answers -1.
    [[nodiscard]] virtual int ExecuteFormulaWithParameters(calcrec** inFormula, champvar_template<256>* outResult,
                                                           int32_t inCount, champvar_template<256>* inCells)
    {
        return inCount <= 0 || inCells == nullptr ? ExecuteFormula(inFormula, outResult) : -1;
    }
    // Records a language error number as the context's error (0 none).
    virtual void SetError(int32_t /*inError*/) {}

    // For the duration of an evaluation, errors are not reported to the user.
    virtual void SetErrorReportingDisabled(bool /*inDisabled*/) {}

    // The database runs in Unicode mode (texts are unicode text, kind 33).
    virtual bool IsUnicode() const { return true; }

    // The process's context of a table as the field interface, or null.
    virtual IFieldTable* GetFieldTable(int16_t /*inTable*/) { return nullptr; }
    // The same context as the data-access subsystem's class.
    VDBTableContext* GetTableContext(int16_t inTable)
    {
        IFieldTable* table = GetFieldTable(inTable);
        return table != nullptr ? table->AsTableContext() : nullptr;
    }

    // The execution block of the innermost method the context runs, or null.
    virtual calcblock* GetExecutingBlock() const { return nullptr; }
    // The execution block of the call-stack frame with that identifier, or
    // null when no frame of the context has it.
    virtual calcblock* GetFrameBlock(uint32_t /*inFrameID*/) const { return nullptr; }
};
