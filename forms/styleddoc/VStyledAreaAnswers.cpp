// What the styled-document area answers to the levels of the running form
// below it, which declare the questions: the object of an area record for
// the controls' factory, and the action vocabulary of the areas for the
// action manager.
#include "forms/actions/detail/VStyledAreaActions.h"
#include "forms/styleddoc/VFormObjectWriteActionController.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/objects/VFormObject_Control.h"

VFormObject_Control* InstantiateStyledArea(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                           VDataSource* inSource, const ovak::VJSONObject* inDefinition)
{
    return new VFormObject_Write(inContext, inRecord, inPage, inSource, inDefinition);
}

bool IsStyledAreaDimensionAction(const ovak::stCompositeAction& inAction)
{
    return VFormObjectWriteActionController::_IsValueDimension(inAction);
}

void LocalizeStyledAreaString(const ovak::VString& inKey, ovak::VString& outText)
{
    VFormObjectWriteActionController::LocalizeString(inKey, outText);
}

void GetStyledAreaMenuItemName(uint32_t inEntry, ovak::VString& outName)
{
    VFormObjectWriteActionController::GetMenuItemName(inEntry, outName);
}
