// The registration tables of the language: the core commands (number or run
// of numbers, handler, flags), the private commands (number, prototype,
// handler, flags) and the member functions of collections (name, prototype,
// function). The language definition reads them while it initializes.
// Thread rule: the tables are constant; registration runs inside Init only.
#pragma once

#include <cstdint>
#include <span>

#include "values/calling/Runtime8zLink.h"

namespace ovak {

class VLegacyLanguage;
class VJSONArray;

using V8ZMemberFunctionHandler = void (*)(VJSONArray*, runtime8zLink*);

// A run of consecutive command numbers that share a handler and flags. A
// null handler is one not written yet: it registers as VLanguage_NotYetAvailable.
struct VCommandRow {
    int32_t fFirst;
    int32_t fLast;
    const char* fHandlerName;
    V8ZCommandHandler fHandler;
    uint32_t fFlags;
};

struct VPrivateCommandRow {
    int32_t fNumber;
    const char* fPrototype;
    const char* fHandlerName;
    V8ZCommandHandler fHandler;
    uint32_t fFlags;
};

struct VMemberFunctionRow {
    const char* fName;
    const char* fPrototype;
    const char* fHandlerName;
    V8ZMemberFunctionHandler fFunction;
};

// Handlers written outside the language library (the command themes):
// they replace the handler of a row by command number, or give a member
// function its code by name. Added before the language initializes.
struct VCommandHandlerEntry {
    int32_t fNumber;
    V8ZCommandHandler fHandler;
};

struct VMemberFunctionEntry {
    const char* fName;
    V8ZMemberFunctionHandler fFunction;
};

void AddCommandHandlers(std::span<const VCommandHandlerEntry> inHandlers);
void AddPrivateCommandHandlers(std::span<const VCommandHandlerEntry> inHandlers);
void AddMemberFunctions(std::span<const VMemberFunctionEntry> inFunctions);
// The added handler of a command or private command number, or null.
V8ZCommandHandler FindAddedCommandHandler(int32_t inNumber);
V8ZCommandHandler FindAddedPrivateCommandHandler(int32_t inNumber);
V8ZMemberFunctionHandler FindAddedMemberFunction(const char* inName);

std::span<const VCommandRow> GetCoreCommandRows();
std::span<const VPrivateCommandRow> GetPrivateCommandRows();
// The one private command that the core registration declares.
const VPrivateCommandRow& GetCoreRuntimePrivateCommandOfCoreTable();
std::span<const VMemberFunctionRow> GetMemberFunctionRows();

void DeclareCoreRuntimeCommands(VLegacyLanguage* inLanguage);
void DeclareCoreRuntimePrivateCommands(VLegacyLanguage* inLanguage);
void DeclareCoreRuntimeArrayMemberFunctions(VLegacyLanguage* inLanguage);

// The handler of command 311: does nothing.
void do_nop(runtime8zLink* inLink);
// Stands for every handler that is not written yet: raises the error of a
// command without implementation (syntax error 33), like an undefined slot.
void VLanguage_NotYetAvailable(runtime8zLink* inLink);
// Stands for a member function that is not written yet (syntax error 33).
void VLanguage_MemberNotYetAvailable(VJSONArray* inCollection, runtime8zLink* inLink);

}  // namespace ovak
