// The catalog vocabulary: the static keys through which the structure
// definition (root element "base"), the extra properties of bases, tables,
// fields and relations, the identification of base contexts, the repair scan
// results and the journal file description are read and written, with their
// types and defaults, and the element order of a structure definition
// written as XML. Every key's name is the text of its identifier.
// Thread rule: built once by static initialisation, then only read.
#pragma once

#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VValues.h"
#include "toolbox/VBagKey.h"
#include "platform/core/VPackedDictionary.h"

// Typed keys: (name, type, value class, default).
#define OVAK_DB8Z_TYPED_KEYS(X)                                                          \
    X(entry_autofill, bool, ovak::VBoolean, false)                                       \
    X(entry_wildchar, bool, ovak::VBoolean, false)                                       \
    X(entry_create, bool, ovak::VBoolean, false)                                         \
    X(auto_load_Nto1, bool, ovak::VBoolean, false)                                       \
    X(auto_load_1toN, bool, ovak::VBoolean, false)                                       \
    X(foreign_key, bool, ovak::VBoolean, false)                                          \
    X(prevent_journaling, bool, ovak::VBoolean, false)                                   \
    X(hide_in_REST, bool, ovak::VBoolean, false)                                         \
    X(encryptable, bool, ovak::VBoolean, false)                                          \
    X(styled_text, bool, ovak::VBoolean, false)                                          \
    X(outside_blob, bool, ovak::VBoolean, false)                                         \
    X(mandatory, bool, ovak::VBoolean, false)                                            \
    X(trashed, bool, ovak::VBoolean, false)                                              \
    X(never_null, bool, ovak::VBoolean, false)                                           \
    X(not_null, bool, ovak::VBoolean, false)                                             \
    X(unique, bool, ovak::VBoolean, false)                                               \
    X(unique_keys, bool, ovak::VBoolean, false)                                          \
    X(autosequence, bool, ovak::VBoolean, false)                                         \
    X(autogenerate, bool, ovak::VBoolean, false)                                         \
    X(store_as_utf8, bool, ovak::VBoolean, false)                                        \
    X(store_as_UUID, bool, ovak::VBoolean, false)                                        \
    X(compressed, bool, ovak::VBoolean, false)                                           \
    X(trigger_load, bool, ovak::VBoolean, false)                                         \
    X(trigger_delete, bool, ovak::VBoolean, false)                                       \
    X(trigger_update, bool, ovak::VBoolean, false)                                       \
    X(trigger_insert, bool, ovak::VBoolean, false)                                       \
    X(leave_tag_on_delete, bool, ovak::VBoolean, false)                                  \
    X(keep_record_sync_info, bool, ovak::VBoolean, false)                                \
    X(structure_opener, bool, ovak::VBoolean, false)                                     \
    X(collapsed, bool, ovak::VBoolean, false)                                            \
    X(collator_ignores_middle_wildchar, bool, ovak::VBoolean, false)                     \
    X(consider_only_dead_chars_for_keywords, bool, ovak::VBoolean, false)                \
    X(is_remote_context, bool, ovak::VBoolean, false)                                    \
    X(enterable, bool, ovak::VBoolean, true)                                             \
    X(modifiable, bool, ovak::VBoolean, true)                                            \
    X(visible, bool, ovak::VBoolean, true)                                               \
    X(keep_record_stamps, bool, ovak::VBoolean, true)                                    \
    X(source_code_available, bool, ovak::VBoolean, true)                                 \
    X(id, int, ovak::VLong, 0)                                                           \
    X(choice_field, int, ovak::VLong, 0)                                                 \
    X(limiting_length, int, ovak::VLong, 0)                                              \
    X(text_switch_size, int, ovak::VLong, 0)                                             \
    X(blob_switch_size, int, ovak::VLong, 0)                                             \
    X(reused_count, int, ovak::VLong, 0)                                                 \
    X(position, int, ovak::VLong, 0)                                                     \
    X(fields_ordering, int, ovak::VLong, 0)                                              \
    X(resman_stamp, int, ovak::VLong, 0)                                                 \
    X(last_opening_mode, int, ovak::VLong, 0)                                            \
    X(displayable_fields_count, int, ovak::VLong, 0)                                     \
    X(open_data_one_version_more_recent_mode, int, ovak::VLong, 0)                       \
    X(task_id, int, ovak::VLong, 0)                                                      \
    X(user8z_id, int, ovak::VLong, 0)                                                    \
    X(client_version, int, ovak::VLong, 0)                                               \
    X(enumeration_id, int, ovak::VLong, -1)                                              \
    X(sql_schema_id, int, ovak::VLong, 1)                                                \
    X(picture_format, int, ovak::VLong, 1)                                               \
    X(font_size, int, ovak::VLong, 10)                                                   \
    X(source_code_stamp, unsigned int, ovak::VLong, 0u)                                  \
    X(intel_code_stamp, unsigned int, ovak::VLong, 0u)                                   \
    X(intel64_code_stamp, unsigned int, ovak::VLong, 0u)                                 \
    X(resman_marker, long long, ovak::VLong8, 0LL)                                       \
    X(name, ovak::VString, ovak::VString, ovak::VString())                               \
    X(name_Nto1, ovak::VString, ovak::VString, ovak::VString())                          \
    X(name_1toN, ovak::VString, ovak::VString, ovak::VString())                          \
    X(input_form, ovak::VString, ovak::VString, ovak::VString())                         \
    X(output_form, ovak::VString, ovak::VString, ovak::VString())                        \
    X(package_name, ovak::VString, ovak::VString, ovak::VString())                       \
    X(structure_file_name, ovak::VString, ovak::VString, ovak::VString())                \
    X(picture_name, ovak::VString, ovak::VString, ovak::VString())                       \
    X(path, ovak::VString, ovak::VString, ovak::VString())                               \
    X(user_name, ovak::VString, ovak::VString, ovak::VString())                          \
    X(user8z_alias, ovak::VString, ovak::VString, ovak::VString())                       \
    X(host_name, ovak::VString, ovak::VString, ovak::VString())                          \
    X(task_name, ovak::VString, ovak::VString, ovak::VString())                          \
    X(integrity, ovak::VString, ovak::VString, ovak::VString("none"))                    \
    X(multi_line, ovak::VString, ovak::VString, ovak::VString("default"))                \
    X(sql_schema_name, ovak::VString, ovak::VString, ovak::VString("DEFAULT_SCHEMA"))    \
    X(font_name, ovak::VString, ovak::VString, ovak::VString("Arial"))                   \
    X(folder_selector, ovak::VString, ovak::VString, ovak::VString("data"))              \
    X(uuid, ovak::VUUID, ovak::VUUID, ovak::VUUID())                                     \
    X(client_uid, ovak::VUUID, ovak::VUUID, ovak::VUUID())

// Plain keys: element names and attributes whose readers choose the type.
#define OVAK_DB8Z_PLAIN_KEYS(X)                                                                           \
    X(missing_datatable) X(matching_datatable) X(datatable_num) X(table_num) X(value) X(record)          \
    X(datatable) X(records_count) X(table_name) X(kind) X(type) X(state) X(base) X(base_extra)            \
    X(editor_base_info) X(relation) X(relation_extra) X(editor_relation_info) X(schema) X(table)          \
    X(table_extra) X(editor_table_info) X(field) X(field_extra) X(editor_field_info) X(journal_file)      \
    X(journal_file_enabled) X(tip) X(comment) X(format) X(related_field) X(index) X(field_ref)            \
    X(table_ref) X(index_ref) X(primary_key) X(field_name) X(field_uuid) X(coordinates) X(color)          \
    X(qt_spatial_settings) X(wedd) X(data_file_path) X(collation_locale) X(temp_folder)

namespace DB8ZBagKeys {

#define OVAK_DB8Z_DECLARE_TYPED(n, T, V, d) extern const ovak::StBagKeyWithDefault<T, V> n;
#define OVAK_DB8Z_DECLARE_PLAIN(n) extern const ovak::StPackedDictionaryKey n;
OVAK_DB8Z_TYPED_KEYS(OVAK_DB8Z_DECLARE_TYPED)
OVAK_DB8Z_PLAIN_KEYS(OVAK_DB8Z_DECLARE_PLAIN)
#undef OVAK_DB8Z_DECLARE_TYPED
#undef OVAK_DB8Z_DECLARE_PLAIN

// The order of the child elements of a structure definition, for
// ovak::VValueBag::SortElements with the root key "base".
extern const ovak::VValueBag::StBagElementsOrdering ordering[];

}  // namespace DB8ZBagKeys

// The description of the journal file.
namespace LogFileBagKey {
extern const ovak::StPackedDictionaryKey journal_file;
extern const ovak::StPackedDictionaryKey datalink;
extern const ovak::StPackedDictionaryKey filepath;
extern const ovak::StPackedDictionaryKey next_filepath;
extern const ovak::StPackedDictionaryKey sequence_number;
}  // namespace LogFileBagKey
