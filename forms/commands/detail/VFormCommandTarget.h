// The objects a language command designates: the operator '*' and a name
// pattern (the at sign a wildcard), or the variable or field the objects
// show, in the form whose event the calling process runs. Setters walk
// every match with ForEach; getters read the first match in the form's
// order (pages, then objects).
// Thread rule: used by the commands, in the process that shows the form.
#pragma once

#include <cstdint>
#include <functional>

#include "forms/objects/VFormObject_runtime.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
struct runtime8zLink;
}
using ovak::runtime8zLink;
class VFormContext;
class VFormContext_runtime;
class VFormObjectRef;
class saisierec_runtime;

namespace formcmd {

// The form whose event the calling process runs, its data entry (null
// outside one), and the code of that event (0 outside one).
VFormContext_runtime* CommandForm(runtime8zLink* inLink);
saisierec_runtime* CommandDataEntry(runtime8zLink* inLink);
int32_t CurrentEventCode(VFormContext_runtime* inForm);
int32_t CurrentEventCode(runtime8zLink* inLink);

// The objects a command designates and the number of its first own
// parameter.
struct Target {
    ovak::VRefPtr<VFormObjectRef> fRef;
    VFormContext* fForm = nullptr;
    int fNext = 1;
    bool fByVariable = false;
};

Target ReadTarget(runtime8zLink* inLink);
// Calls inAction for every object of the form that the target designates.
void ForEach(const Target& inTarget, const std::function<void(VFormObject_runtime&)>& inAction);
// The first designated object in the form's order, or null.
VFormObject_runtime* First(const Target& inTarget);
// The ">" or "<" operand at parameter n: 1 ascending, 0 descending, -1
// when the parameter is no such operand.
int OrderOperand(runtime8zLink* inLink, int inNumber);
// The user type of an object as the language numbers it (0 unknown).
int32_t UserTypeOf(VFormObject_runtime& inObject);

// The edges of a rectangle moved as the move commands say: the four values
// (left, top, right, bottom) are offsets added to the edges (the right and
// bottom edges also follow the left and top offsets), or with inAbsolute
// the new edges themselves.
struct Edges {
    double fLeft = 0, fTop = 0, fRight = 0, fBottom = 0;
};
Edges MovedEdges(const ovak::VRect& inRect, const int32_t (&inValues)[4], bool inAbsolute);

}   // namespace formcmd
