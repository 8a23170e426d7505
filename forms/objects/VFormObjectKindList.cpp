// The forms' registration of every kind of the list: each kind registers
// its record builder, control kinds and running object from its own file.
#include "forms/objects/VFormObjectKindList.h"

namespace ovak {

void forms_RegisterObjectKinds()
{
#define OVAK_REGISTER_FORM_KIND(name) formkind_##name();
    OVAK_FORM_OBJECT_KINDS(OVAK_REGISTER_FORM_KIND, OVAK_REGISTER_FORM_KIND)
#undef OVAK_REGISTER_FORM_KIND
}

}   // namespace ovak
