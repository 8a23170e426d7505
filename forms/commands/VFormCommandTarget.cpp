// The object target of the form commands (see the header).
#include "forms/commands/detail/VFormCommandTarget.h"

#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/objects/detail/VFormObject.h"
#include "forms/objects/detail/VFormObject_BooleanField.h"
#include "forms/objects/VFormObject_Shape.h"
#include "forms/objects/detail/VFormObject_StaticText.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONValue.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VFormContext.h"
#include "values/tokens/TokenFormat.h"

using namespace ovak;

namespace formcmd {

VFormContext_runtime* CommandForm(runtime8zLink* inLink)
{
    return VFormContext_runtime::From(GetCommandFormContext(inLink));
}

// Null in two cases: the command has no form, or the form's GetZ gives no saisierec_runtime.
// Callers must test for it; Reject entry, for one, then raises a syntax error.
saisierec_runtime* CommandDataEntry(runtime8zLink* inLink)
{
    VFormContext_runtime* form = CommandForm(inLink);
    return form != nullptr ? dynamic_cast<saisierec_runtime*>(form->GetZ()) : nullptr;
}

// 0 stands for no event: no form, no event object, or an event without a numeric "code". The event
// tests rely on this and answer False for 0.
int32_t CurrentEventCode(VFormContext_runtime* inForm)
{
    ovak::VRefPtr<ovak::VJSONObject> event = ovak::AdoptRef(inForm != nullptr ? inForm->RetainFormEvent() : nullptr);
    double code = 0;
    return event && event->GetPropertyAsNumber(ovak::VString("code"), code) ? int32_t(code) : 0;
}

int32_t CurrentEventCode(runtime8zLink* inLink) { return CurrentEventCode(CommandForm(inLink)); }

// Without a form fRef stays null, and ForEach and First then do nothing. fNext is set all the
// same, so a command can still read the parameters that follow the target.
Target ReadTarget(runtime8zLink* inLink)
{
    Target target;
    int position = 0;
    champvar_template<256>* token = nullptr;
    VString name;
    GetActionTarget(inLink, position, token, name);
    target.fNext = position + 1;
    target.fByVariable = token != nullptr;
    target.fForm = GetCommandFormContext(inLink);
    if (target.fForm != nullptr)
        target.fRef =
            AdoptRef(token != nullptr ? CreateFormObjectRefFromToken(inLink, position) : new VFormObjectRef(name));
    return target;
}

// Calls inAction for every object of the form that the target designates.
void ForEach(const Target& inTarget, const std::function<void(VFormObject_runtime&)>& inAction)
{
    // The action runs while the iteration is still open, so it sees what it changed on earlier
    // matches.
    if (inTarget.fForm == nullptr || !inTarget.fRef)
        return;
    VFormObjectIterator objects(inTarget.fForm);
    while (VFormObject* object = objects.Next()) {
        auto* runtime = dynamic_cast<VFormObject_runtime*>(object);
        if (runtime != nullptr && runtime->MatchForReference(*inTarget.fRef))
            inAction(*runtime);
    }
}

// The first designated object in the form's order, or null.
VFormObject_runtime* First(const Target& inTarget)
{
    VFormObject_runtime* found = nullptr;
    if (inTarget.fForm == nullptr || !inTarget.fRef)
        return nullptr;
    // The same walk and the same test as ForEach, so this is the object ForEach would act on
    // first.
    VFormObjectIterator objects(inTarget.fForm);
    while (VFormObject* object = objects.Next()) {
        auto* runtime = dynamic_cast<VFormObject_runtime*>(object);
        if (runtime != nullptr && runtime->MatchForReference(*inTarget.fRef)) {
            found = runtime;
            break;
        }
    }
    return found;
}

// The ">" or "<" operand at parameter n: 1 ascending, 0 descending, -1
// when the parameter is no such operand.
int OrderOperand(runtime8zLink* inLink, int inNumber)
{
    // Parameter numbers start at 1, the array at 0: with two parameters, number 2 reads
    // fParameters[1] and number 3 gives -1. The range is tested before the array is read.
    if (inNumber < 1 || inNumber > inLink->fParameterCount || inLink->fParameters[inNumber - 1] == nullptr)
        return -1;
    const champvar_template<256>* cell = inLink->fParameters[inNumber - 1];
    // The payload is an operator code only in a cell of this mode and kind; in another cell, an
    // equal byte would pass for an order.
    if (cell->fSpare != kParamMode_Reference || cell->fKind != operation)
        return -1;
    return cell->fPayload[0] == stsup ? 1 : cell->fPayload[0] == stinf ? 0 : -1;
}

// The user type of an object as the language numbers it (0 unknown).
int32_t UserTypeOf(VFormObject_runtime& inObject) { return inObject.GetUserType(); }

// Absolute values are the left, top, right and bottom edges, and inRect is ignored. Otherwise the
// first two move the rectangle and the last two enlarge it: x 10, width 100 and horizontal values
// 5 and 20 give left 15, right 135, so width 120.
Edges MovedEdges(const ovak::VRect& inRect, const int32_t (&inValues)[4], bool inAbsolute)
{
    if (inAbsolute)
        return Edges{double(inValues[0]), double(inValues[1]), double(inValues[2]), double(inValues[3])};
    Edges e{inRect.x, inRect.y, inRect.x + inRect.width, inRect.y + inRect.height};
    e.fLeft += inValues[0];
    // The conversion comes before the addition, since the sum of two large int32_t values could
    // overflow.
    e.fRight += double(inValues[0]) + inValues[2];
    e.fTop += inValues[1];
    e.fBottom += double(inValues[1]) + inValues[3];
    return e;
}

}   // namespace formcmd
