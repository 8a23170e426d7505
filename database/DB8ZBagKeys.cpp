// The catalog keys and the element order of a structure definition; built
// by the static initialisation of this unit before the program's main code.
#include "database/DB8ZBagKeys.h"

namespace DB8ZBagKeys {

// The identifier n is also stringized into the key's text, so an entry named foo would define
// foo("foo", d); renaming an entry therefore changes the text it is looked up by, not just the C++
// name.
#define OVAK_DB8Z_DEFINE_TYPED(n, T, V, d) const ovak::StBagKeyWithDefault<T, V> n(#n, d);
#define OVAK_DB8Z_DEFINE_PLAIN(n) const ovak::StPackedDictionaryKey n(#n);
// Both expansions carry their own semicolon, so the lists need no separators. A const at namespace
// scope is private to its unit unless an extern declaration was seen first, which makes the header
// include above necessary for sharing these.
OVAK_DB8Z_TYPED_KEYS(OVAK_DB8Z_DEFINE_TYPED)
OVAK_DB8Z_PLAIN_KEYS(OVAK_DB8Z_DEFINE_PLAIN)
#undef OVAK_DB8Z_DEFINE_TYPED
#undef OVAK_DB8Z_DEFINE_PLAIN

const ovak::VValueBag::StBagElementsOrdering ordering[] = {
    {"base", {"table", "relation", "index", "base_extra"}},
    {"base_extra", {"temp_folder", "journal_file", "editor_base_info"}},
    {"editor_base_info", {"color"}},
    {"schema", {}},
    {"table", {"field", "table_extra"}},
    {"table_extra", {"comment", "editor_table_info"}},
    {"editor_table_info", {"color", "coordinates"}},
    {"field", {"index_ref", "field_extra"}},
    {"field_extra", {"qt_spatial_settings", "tip", "comment", "editor_field_info"}},
    {"editor_field_info", {"color"}},
    {"relation", {"related_field", "relation_extra"}},
    {"related_field", {"field_ref"}},
    {nullptr, {}},
};

}  // namespace DB8ZBagKeys

namespace LogFileBagKey {
// Here the text is typed by hand beside each name, so the two must be changed together.
const ovak::StPackedDictionaryKey journal_file("journal_file");
const ovak::StPackedDictionaryKey datalink("datalink");
const ovak::StPackedDictionaryKey filepath("filepath");
const ovak::StPackedDictionaryKey next_filepath("next_filepath");
const ovak::StPackedDictionaryKey sequence_number("sequence_number");
}  // namespace LogFileBagKey
