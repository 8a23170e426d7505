/*
 * Defines the shared key strings, one VString constant for each listed name and text.
 */
#include "areas/gridora/VGridoraKeys.h"

namespace ovak::VGridoraKeys {

#define OVAK_GRIDORA_DEFINE_KEY(name, text) const ovak::VString name(text);
OVAK_GRIDORA_KEYS(OVAK_GRIDORA_DEFINE_KEY)
#undef OVAK_GRIDORA_DEFINE_KEY

}   // namespace ovak::VGridoraKeys
