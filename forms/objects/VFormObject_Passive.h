// The passive objects of a form (shapes, static texts, group boxes and
// object groups): the runtime object the form context builds for each of
// their records, and the painting interface the form's drawing calls.
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>

#include "forms/objects/VFormObject_runtime.h"

namespace ovak {
class VGraphicContext;
class VJSONObject;
}   // namespace ovak

// An object that paints itself into the form's drawing.
class IPaintedFormObject {
public:
    virtual ~IPaintedFormObject() = default;
    // Draws the object in its view rectangle; inPrinting for a page.
    virtual void DoPaint(ovak::VGraphicContext& ioContext, bool inPrinting) = 0;
};

// The runtime object of a record that is neither active nor a styled area
// (owned by the caller): a shape for types 2, 3, 4 and 6, a static text
// for 5, a group box for 20, an object group for 18, a static picture for
// 10, the graph of a "!mogr" plug-in area, the spreadsheet area of a type
// 26 record (once its library installed its maker), a web area, the plain
// object for the others.
VFormObject_runtime* InstantiatePassiveObject(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                              const ovak::VJSONObject* inDefinition);

// The maker of the runtime object of a spreadsheet area (type 26), which
// lives in a library above the forms; installed at start-up (null: type 26
// records run as plain web areas).
using VFormObjectMaker = VFormObject_runtime* (*)(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                                  const ovak::VJSONObject* inDefinition);
void SetSpreadsheetAreaMaker(VFormObjectMaker inMaker);
