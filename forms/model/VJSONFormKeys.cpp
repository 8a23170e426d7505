// The constants of the JSON form vocabulary and their tables.
#include "forms/model/VJSONFormKeys.h"

#define OVAK_DEFINE_FORM_KEY(n, t) const ovak::VString n(t);

namespace VJSONFormKeys {
OVAK_JSON_FORM_KEYS(OVAK_DEFINE_FORM_KEY)
namespace Listbox {
OVAK_JSON_FORM_LISTBOX_KEYS(OVAK_DEFINE_FORM_KEY)
}  // namespace Listbox
}  // namespace VJSONFormKeys

namespace VJSONFormEditorKeys {
OVAK_JSON_FORM_EDITOR_KEYS(OVAK_DEFINE_FORM_KEY)
}  // namespace VJSONFormEditorKeys

namespace {

const ovak::VString* const kFormKeys[] = {
#define X(n, t) &VJSONFormKeys::n,
    OVAK_JSON_FORM_KEYS(X)
#undef X
};
const ovak::VString* const kListboxKeys[] = {
#define X(n, t) &VJSONFormKeys::Listbox::n,
    OVAK_JSON_FORM_LISTBOX_KEYS(X)
#undef X
};
const ovak::VString* const kEditorKeys[] = {
#define X(n, t) &VJSONFormEditorKeys::n,
    OVAK_JSON_FORM_EDITOR_KEYS(X)
#undef X
};

}  // namespace

VJSONFormKeyTable GetJSONFormKeys() { return {kFormKeys, sizeof kFormKeys / sizeof kFormKeys[0]}; }
VJSONFormKeyTable GetJSONFormListboxKeys() { return {kListboxKeys, sizeof kListboxKeys / sizeof kListboxKeys[0]}; }
VJSONFormKeyTable GetJSONFormEditorKeys() { return {kEditorKeys, sizeof kEditorKeys / sizeof kEditorKeys[0]}; }
