// The loaded plug-ins as the line tokenizer sees them: their commands by
// name and by number, and each plug-in's id and command range. The plug-in
// interface fills in the rest (loading, manifests, calls into plug-ins).
// The interpreter asks it for each command's declared parameter and result
// types and calls the command through CallPluginCommand.
// Thread rule: built when the database opens, then only read.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

struct V8ZPluginInfo {
    int fID = 0;             // the plug-in id (10000 to 14999 for numbered references)
    int fCommandOffset = 0;  // plug-in command number of its first command, less 1
    int fCommandCount = 0;
    bool fUnicode = false;   // texts are passed as toolbox strings (VString*)
    VString fName;           // the name it loaded under
    bool fLoaded = false;    // its code loaded and may be called
};

class V8ZPluginList : public VObject {
public:
    ~V8ZPluginList() override = default;

    // Plug-in command number (1 and up) of a name; 0 when none.
    virtual int FindPluginCommandByName(const VString& inName) const = 0;
    virtual void GetPluginCommandName(int inCommand, VString& outName) const = 0;
    virtual int GetPluginCommandCount() const = 0;
    // The plug-ins in load order (a plug-in's index in the list is its
    // position from 1); the one that defines a command.
    virtual int GetPluginCount() const = 0;
    virtual const V8ZPluginInfo* GetPlugin(int inIndex) const = 0;   // 0-based

    // The declaration of plug-in command inCommand (1 and up): the type code
    // of its result (0: none) and of each parameter (inIndex from 1). Type
    // codes: 1 16-bit integer, 2 32-bit integer, 3 and 13 80-bit real, 4
    // short string (length byte and up to 255 bytes), 5 legacy text handle,
    // 6 date, 12 64-bit integer, 14 64-bit real, 17 object, 18 collection,
    // 19 time (32-bit seconds), 23 UTF-8 text handle; texts are VString for
    // Unicode plug-ins.
    virtual int GetPluginCommandReturnType(int inCommand) const { return 0; }
    virtual int GetPluginCommandParamCount(int inCommand) const { return 0; }
    virtual int GetPluginCommandParamType(int inCommand, int inIndex) const { return 0; }
    // What the compiler declares of plug-in command inCommand (1 and up):
    // the plug-in that defines it (its index from 1), its number within
    // that plug-in, whether it may run in a preemptive process, and its
    // result code then its parameter codes as declared (not folded). False
    // for an area, which is no command to call, or no such command.
    virtual bool GetPluginCommandDeclaration(int inCommand, int& outPluginIndex, int& outNumber, bool& outThreadSafe,
                                             std::vector<uint8_t>& outTypes) const
    {
        return false;
    }
    // The compiler variables the manifest of plug-in inIndex (0-based)
    // declares, as written ("<>" first: an interprocess variable).
    virtual void GetPluginVariables(int inIndex, std::vector<VString>& outNames) const { outNames.clear(); }

    // Calls the command with the addresses of its converted parameters (one
    // per declared parameter) and the address of its result buffer (null
    // when it has no result type). inBlock is the calling execution block
    // (opaque to the plug-in). False when the command could not be called.
    [[nodiscard]] virtual bool CallPluginCommand(void* inBlock, int inCommand, void** inParameters, int inCount,
                                                 void* outResult) const
    {
        return false;
    }

    // A number that no other list of the process has and that changes
    // whenever plug-ins or commands join the list: what a caller found in
    // the list (the command a name or reference finds, its declaration, its
    // plug-in) holds while the number stays.
    uint64_t GetGeneration() const { return fGeneration; }

protected:
    // Plug-ins or commands joined the list.
    void NoteChange() { fGeneration = NextGeneration(); }

private:
    static uint64_t NextGeneration()
    {
        static std::atomic<uint64_t> sLast{0};
        return sLast.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    uint64_t fGeneration = NextGeneration();
};

}  // namespace ovak
