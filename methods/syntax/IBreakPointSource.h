// The break points of edited code, which the debugger of the code's
// database keeps: the code editor's syntax service asks them here. The
// debugger layer, above the service, installs the source; without it, or
// for a database without a debugger, there are none.
// Thread rule: the editor's (main) task; installed once.
#pragma once

#include <cstdint>
#include <vector>

namespace ovak {

class V8ZDatabase;
class VCodeDescriptor;

class IBreakPointSource {
public:
    virtual ~IBreakPointSource() = default;
    // A simple break point at the line: its identifier (0 for none) and
    // whether it is disabled.
    virtual int32_t AddBreak(V8ZDatabase* inDatabase, VCodeDescriptor* inCode, int32_t inLine, bool& outDisabled) = 0;
    // The break point's editor; whether it is disabled afterwards.
    virtual bool EditBreak(V8ZDatabase* inDatabase, int32_t inID, bool& outDisabled) = 0;
    virtual void RemoveBreak(V8ZDatabase* inDatabase, VCodeDescriptor* inCode, int16_t inLine) = 0;
    virtual bool GetBreaks(V8ZDatabase* inDatabase, VCodeDescriptor* inCode, std::vector<int32_t>& outLines,
                           std::vector<int32_t>& outIDs, std::vector<bool>& outDisabled) = 0;
    // New lines by identifier; the list is saved when one moved.
    virtual void MoveBreaks(V8ZDatabase* inDatabase, const std::vector<int32_t>& inIDs,
                            const std::vector<int32_t>& inLines) = 0;
};

// The installed source (not owned; null: none).
void SetBreakPointSource(IBreakPointSource* inSource);
IBreakPointSource* GetBreakPointSource();

}   // namespace ovak
