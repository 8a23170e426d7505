// The vocabulary of the list box value bag, the description that the grid
// and its columns load: each key's text is its name. The keys with a
// default are typed (what the grid reads when the description leaves the
// key out), the others plain dictionary keys.
// Thread rule: built during static initialisation, then only read.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VValues.h"
#include "toolbox/VBagKey.h"
#include "toolbox/VDescription.h"
#include "platform/core/VPackedDictionary.h"

// The units of a dynamic height.
enum EGridHeightUnit : int { kGridHeight_Pixels = 1, kGridHeight_Lines = 2 };

// The kinds of list boxes: on arrays, the current selection, a named
// selection, a collection.
enum EGridKind : int { kGrid_Array = 0, kGrid_CurrentSelection = 1, kGrid_NamedSelection = 2, kGrid_Collection = 3 };

// Typed keys: (name, type, value class, default).
// clang-format off
#define OVAK_GRID_TYPED_KEYS(X)                            \
    X(selection, int, ovak::VLong, 3)                      \
    X(fixed_columns, int, ovak::VLong, 0)                  \
    X(locked_columns, int, ovak::VLong, 0)                 \
    X(column_resizing, int, ovak::VLong, 1)                \
    X(sortable, bool, ovak::VBoolean, true)                \
    X(focusable, bool, ovak::VBoolean, true)               \
    X(moveable_rows, bool, ovak::VBoolean, true)           \
    X(gotopage, bool, ovak::VBoolean, false)               \
    X(highlight_mode, bool, ovak::VBoolean, true)          \
    X(hide_empty_rows, bool, ovak::VBoolean, false)        \
    X(single_click_edit, bool, ovak::VBoolean, false)      \
    X(memorize_value, bool, ovak::VBoolean, false)         \
    X(border_style, int16_t, ovak::VLong, 0)               \
    X(has_headers, bool, ovak::VBoolean, true)             \
    X(show_headers, bool, ovak::VBoolean, true)            \
    X(show_footers, bool, ovak::VBoolean, true)            \
    X(hierarchical, bool, ovak::VBoolean, false)           \
    X(width, int16_t, ovak::VLong, 120)                    \
    X(min_width, int16_t, ovak::VLong, 10)                 \
    X(max_width, int16_t, ovak::VLong, 32000)              \
    X(resizable, bool, ovak::VBoolean, true)               \
    X(visible, bool, ovak::VBoolean, true)                 \
    X(format_kind, int, ovak::VLong, 1)                    \
    X(boolean, int, ovak::VLong, 2)                        \
    X(wordwrap, bool, ovak::VBoolean, false)               \
    X(truncate_with_ellipsis, bool, ovak::VBoolean, true)  \
    X(multistyle, bool, ovak::VBoolean, false)             \
    X(enterable, bool, ovak::VBoolean, true)               \
    X(contextualmenu, bool, ovak::VBoolean, false)         \
    X(choice_list_savemode, int16_t, ovak::VLong, 1)       \
    X(value_kind, uint8_t, ovak::VLong, 1)                 \
    X(footercontent, uint8_t, ovak::VLong, 0)              \
    X(horizontal_alignment, int, ovak::VLong, 7)           \
    X(vertical_alignment, int, ovak::VLong, 7)             \
    X(font_automatic, int, ovak::VLong, 0)                 \
    X(draggable, bool, ovak::VBoolean, false)              \
    X(droppable, bool, ovak::VBoolean, false)              \
    X(data_kind, int, ovak::VLong, 0)                      \
    X(dh_unit, int, ovak::VLong, 1)                        \
    X(dh_line, int, ovak::VLong, 1)                        \
    X(dh_pixel, int, ovak::VLong, 20)                      \
    X(dh_height, int, ovak::VLong, 20)                     \
    X(automatic_row_height, bool, ovak::VBoolean, false)   \
    X(style_sheet, int16_t, ovak::VLong, -1)               \
    X(style, uint8_t, ovak::VLong, 0)                      \
    X(h_alignment, int, ovak::VLong, 0)                    \
    X(date, uint8_t, ovak::VLong, 1)                       \
    X(time, uint8_t, ovak::VLong, 1)                       \
    X(picture, uint8_t, ovak::VLong, 1)                    \
    X(blank_if_null, uint8_t, ovak::VBoolean, 0)           \
    X(storewithdefault, bool, ovak::VBoolean, false)       \
    X(isPassword, bool, ovak::VBoolean, false)             \
    X(choice_list, int16_t, ovak::VLong, -1)               \
    X(required_list, int16_t, ovak::VLong, -1)             \
    X(choice_list_allowdeletion, bool, ovak::VBoolean, false) \
    X(excluded_list, int16_t, ovak::VLong, -1)          \
    X(has_footers, bool, ovak::VBoolean, false)            \
    X(show_h_scrollbar, bool, ovak::VBoolean, true)        \
    X(show_v_scrollbar, bool, ovak::VBoolean, true)        \
    X(enable_qr_features, bool, ovak::VBoolean, false)     \
    X(drag_column, bool, ovak::VBoolean, false)            \
    X(draw_scrollbar_when_linked, bool, ovak::VBoolean, false) \
    X(extends_single_col_vis, bool, ovak::VBoolean, false) \
    X(from_scrollarea, bool, ovak::VBoolean, false)        \
    X(headers_custom, bool, ovak::VBoolean, false)         \
    X(hide_focus_ring, bool, ovak::VBoolean, false)        \
    X(saCompabilityMode, bool, ovak::VBoolean, false)      \
    X(select_with_elem0, bool, ovak::VBoolean, false)      \
    X(horizontal, int, ovak::VLong, 0)                     \
    X(vertical, int, ovak::VLong, 0)                       \
    X(doubleclic_action, int, ovak::VLong, 0)              \
    X(linkID, int, ovak::VLong, -1)                        \
    X(platform, int16_t, ovak::VLong, 0)                   \
    X(visibility_mode, uint8_t, ovak::VLong, 0)            \
    X(source, uint8_t, ovak::VLong, 0)                     \
    X(location, uint8_t, ovak::VLong, 1)                   \
    X(transparent, bool, ovak::VBoolean, false)            \
    X(is8zcolor, bool, ovak::VBoolean, false)              \
    X(choice_list_autoinsert, bool, ovak::VBoolean, false) \
    X(bag_version, int, ovak::VLong, 0)                    \
    X(kind, int, ovak::VLong, 0)                           \
    X(script, int, ovak::VLong, 0)                         \
    X(excluded_list_ref, int, ovak::VLong, 0)              \
    X(choice_list_ref, int, ovak::VLong, 0)                \
    X(required_list_ref, int, ovak::VLong, 0)

// Plain keys: elements and attributes whose writers choose the type.
#define OVAK_GRID_PLAIN_KEYS(X)                                                                                  \
    X(object_name) X(version) X(variable) X(name) X(drag_and_drop) X(common) X(rows_heights_array) X(array)      \
    X(automaticMin) X(automaticMax) X(collection) X(database) X(set_name) X(inputform_name) X(table) X(view)     \
    X(column) X(columns) X(rows_dynamic_height) X(display) X(h_scrollbar_mode) X(v_scrollbar_mode)               \
    X(headers_dynamic_height) X(footers_dynamic_height) X(grid) X(h_grid_ovak) X(v_grid_ovak) X(font)            \
    X(back_color) X(even_ovak) X(odd_ovak) X(data_style) X(language) X(script_flags) X(datasource) X(expression) \
    X(default_values) X(list_data_provider) X(enterability) X(format) X(header) X(footer) X(sizing) X(title)     \
    X(icon) X(name_id) X(true_string) X(false_string) X(color) X(size) X(face) X(extra_properties) X(font_face)  \
    X(font_color) X(true_false_strings) X(dynColor) X(even) X(odd) X(field) X(row_height) X(h_grid) X(v_grid)    \
    X(arrays) X(associated_var) X(attribute) X(dimension) X(listbox) X(object_properties) X(resizing) X(left)    \
    X(top) X(right) X(bottom) X(dialect) X(rh_defaultHeight) X(string) X(alpha) X(numeric) X(checkbox_title)     \
    X(default_value) X(entry_filter) X(selection_name) X(doubleclic_action_name) X(collection_expr)              \
    X(selected_expr) X(selected_pos_expr) X(multisel_expr) X(meta_info_exp)
// clang-format on

namespace GridBagKeys {

#define OVAK_GRID_DECLARE_TYPED(n, T, V, d) extern const ovak::StBagKeyWithDefault<T, V> n;
#define OVAK_GRID_DECLARE_PLAIN(n) extern const ovak::StPackedDictionaryKey n;
OVAK_GRID_TYPED_KEYS(OVAK_GRID_DECLARE_TYPED)
OVAK_GRID_PLAIN_KEYS(OVAK_GRID_DECLARE_PLAIN)
#undef OVAK_GRID_DECLARE_TYPED
#undef OVAK_GRID_DECLARE_PLAIN

// The one element of that name, or null when there is none or several
// (the "exactly one" rule of the descriptions).
const ovak::VValueBag* ExactlyOneElement(const ovak::VValueBag& inBag, const ovak::StPackedDictionaryKey& inKey);
// The first element of that name, or null.
const ovak::VValueBag* FirstElement(const ovak::VValueBag& inBag, const ovak::StPackedDictionaryKey& inKey);
// A new empty element of that name in the bag (the bag holds it), or null.
ovak::VValueBag* AddChildElement(ovak::VValueBag& ioBag, const ovak::StPackedDictionaryKey& inKey);

// The same over the elements of a description (what the grid classes
// write and read themselves through).
const ovak::VDescriptionReader* ExactlyOneElement(const ovak::VDescriptionReader& inElement,
                                                  const ovak::StPackedDictionaryKey& inKey);
const ovak::VDescriptionReader* FirstElement(const ovak::VDescriptionReader& inElement,
                                             const ovak::StPackedDictionaryKey& inKey);
ovak::VDescriptionWriter* AddChildElement(ovak::VDescriptionWriter& ioElement,
                                          const ovak::StPackedDictionaryKey& inKey);

// Stores a typed key's value in the bag even when it equals the default
// (a description written from a form says what the form gave).
template <class T, class V>
void SetForced(ovak::VValueBag* ioBag, const ovak::StBagKeyWithDefault<T, V>& inKey, const T& inValue)
{
    if (ioBag != nullptr)
        (void)ioBag->SetAttribute(inKey.GetKey(), ovak::bagkey_detail::ToValue<T, V>(inValue));
}
template <class T, class V>
void SetForced(ovak::VDescriptionWriter* ioElement, const ovak::StBagKeyWithDefault<T, V>& inKey, const T& inValue)
{
    if (ioElement != nullptr)
        (void)ioElement->SetAttribute(inKey.GetKey(), ovak::bagkey_detail::ToValue<T, V>(inValue));
}

}   // namespace GridBagKeys
