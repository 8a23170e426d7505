// The loaded plug-ins as the line tokenizer sees them: their commands by
// name and by number, and each plug-in's id and command range. The plug-in
// interface fills in the rest (loading, manifests, calls into plug-ins).
// Thread rule: built when the database opens, then only read.
#pragma once

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

struct V8ZPluginInfo {
    int fID = 0;             // the plug-in id (10000 to 14999 for numbered references)
    int fCommandOffset = 0;  // plug-in command number of its first command, less 1
    int fCommandCount = 0;
};

class V8ZPluginList : public VObject {
public:
    ~V8ZPluginList() override = default;

    // Plug-in command number (1 and up) of a name; 0 when none.
    virtual int FindPluginCommandByName(const VString& inName) const = 0;
    virtual void GetPluginCommandName(int inCommand, VString& outName) const = 0;
    virtual int GetPluginCommandCount() const = 0;
    // The plug-ins in load order; the one that defines a command.
    virtual int GetPluginCount() const = 0;
    virtual const V8ZPluginInfo* GetPlugin(int inIndex) const = 0;   // 0-based
};

}  // namespace ovak
