// A reference to the method of a form or of a form object: the name it is
// registered under in the language root (its method path), the events it
// runs for and the integer result of its last run.
// Thread rule: owned by the form context of one process.
#pragma once

#include <cstdint>

#include "platform/core/VBitField.h"
#include "platform/core/VString.h"

class VScriptRef {
public:
    VScriptRef(const ovak::VString& inPath, const ovak::VBitField<64>& inEvents) : fPath(inPath), fEvents(inEvents) {}

    const ovak::VString& GetPath() const { return fPath; }
    // Event 0 always runs; codes outside the set never.
    bool HandlesEvent(int32_t inEvent) const
    {
        return inEvent == 0 || (inEvent > 0 && inEvent < 64 && fEvents.IsSet(size_t(inEvent)));
    }
    int32_t GetLastResult() const { return fLastResult; }
    void SetLastResult(int32_t inResult) { fLastResult = inResult; }

private:
    ovak::VString fPath;
    ovak::VBitField<64> fEvents;
    int32_t fLastResult = 0;
};
