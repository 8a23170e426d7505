// The running form as the command readers and the dialog guards see it
// until the runtime forms are built: a form context with its objects in
// their order, and its data entry, which shows the form in a window.
// Thread rule: a form context belongs to the process that shows it.
#pragma once

#include <cstdint>

#include "platform/gui/VWindow.h"

class VFormObject;

// The data entry of a form shown in a window.
class saisierec {
public:
    virtual ~saisierec() = default;
    // The data-entry window (the null window when it has none).
    virtual ovak::VWindow GetWindow() const = 0;
};

class VFormContext {
public:
    virtual ~VFormContext() = default;
    // The data entry of the form, or null outside data entry.
    virtual saisierec* GetZ() const = 0;
    // The objects of the form in their order (0-based).
    virtual int32_t GetObjectCount() const = 0;
    virtual VFormObject* GetObjectAt(int32_t inIndex) const = 0;
};

// Walks every object of a form context in the form's order.
class VFormObjectIterator {
public:
    explicit VFormObjectIterator(const VFormContext* inContext) : fContext(inContext) {}

    // The next object, or null after the last.
    VFormObject* Next()
    {
        while (fContext != nullptr && fIndex < fContext->GetObjectCount()) {
            if (VFormObject* object = fContext->GetObjectAt(fIndex++))
                return object;
        }
        return nullptr;
    }

private:
    const VFormContext* fContext;
    int32_t fIndex = 0;
};
