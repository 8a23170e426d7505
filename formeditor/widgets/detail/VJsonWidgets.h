// The product's widget classes by "type" word: the document builds the
// objects of a form it reads, and the editor new objects, through this
// table. A class registered with VJsonLayoutObject::RegisterWidgetClass
// stands before the table's.
// Thread rule: the table is constant; the builders run on the form
// editor's task.
#pragma once

#include "formeditor/VJsonLayoutObject.h"

namespace ovak {
namespace VJsonWidgets {

using NewBuilder = VJsonLayoutObject* (*)(VJSONLayoutDocument* inDocument);

// The builder of a loaded object of the type (compared exactly), or null.
VJsonLayoutObject::Builder FindBuilder(const VString& inType);
// The builder of a new object of the type (compared without case) and the
// type word as the table spells it; null for a type without a widget.
NewBuilder FindNewBuilder(const VString& inType, VString* outType = nullptr);

}   // namespace VJsonWidgets
}   // namespace ovak
