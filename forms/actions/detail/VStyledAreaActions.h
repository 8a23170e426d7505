// What the action manager asks of the actions of styled-document areas,
// which stand above it: whether an action names a dimension (compared by
// its CSS value), the localized text of one of their string keys, and the
// title of an item of their context menus. The areas answer
// (forms/styleddoc/VStyledAreaAnswers.cpp).
// Thread rule: any task; the areas' tables are locked where they are read.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {
struct stCompositeAction;
}

bool IsStyledAreaDimensionAction(const ovak::stCompositeAction& inAction);
// The text of a key (the key itself when the strings have none).
void LocalizeStyledAreaString(const ovak::VString& inKey, ovak::VString& outText);
void GetStyledAreaMenuItemName(uint32_t inEntry, ovak::VString& outName);
