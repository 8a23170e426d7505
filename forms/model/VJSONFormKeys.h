// The vocabulary of JSON form files: every key and fixed word of the format
// as one named string constant, shared by the form readers, the form
// editor's document and the converter of binary databases. A constant's
// name is its text, except the four words that cannot be identifiers
// ("class", "double", "long", "short"), written with a leading "_".
// VJSONFormKeys holds the keys and words of forms and their objects,
// VJSONFormKeys::Listbox those of list boxes (some texts repeat: the list box
// code uses its own), VJSONFormEditorKeys the form editor's own section.
// Comparisons are exact everywhere: property lookup by exact key, words code
// unit by code unit (VString::EqualToStringRaw).
// Thread rule: built during static initialisation, before main and any
// task, and never changed; use them inside functions only (not from other
// static initialisers).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/VString.h"

// The single list from which the slots, the storage array, the named references and the table of
// pointers are expanded, each time with another X. Because they share this order, entry k is the
// same key in all of them. To add a key, add one X line and keep the backslashes unbroken up to
// the last entry. Name and text must both be new to this list: the name becomes an identifier, and
// a text has to lead to one slot. Case counts, as hh_mm_ss and HH_MM_SS are two keys. A
// static_assert in VJSONFormKeys.cpp stops the build at 512 keys, half the size of its lookup
// table.
#define OVAK_JSON_FORM_KEYS(X) \
    X(css, "css") \
    X(media, "media") \
    X(mac, "mac") \
    X(windows, "windows") \
    X(_class, "class") \
    X(pages, "pages") \
    X(objects, "objects") \
    X(entryOrder, "entryOrder") \
    X(geometryStamp, "geometryStamp") \
    X(type, "type") \
    X(text, "text") \
    X(name, "name") \
    X(sizingX, "sizingX") \
    X(sizingY, "sizingY") \
    X(method, "method") \
    X(events, "events") \
    X(dataSource, "dataSource") \
    X(dataSourceTypeHint, "dataSourceTypeHint") \
    X(number, "number") \
    X(string, "string") \
    X(integer, "integer") \
    X(boolean, "boolean") \
    X(object, "object") \
    X(date, "date") \
    X(time, "time") \
    X(arrayText, "arrayText") \
    X(arrayDate, "arrayDate") \
    X(arrayTime, "arrayTime") \
    X(arrayNumber, "arrayNumber") \
    X(collection, "collection") \
    X(undefined, "undefined") \
    X(radioGroup, "radioGroup") \
    X(windowTitle, "windowTitle") \
    X(windowSizingX, "windowSizingX") \
    X(windowSizingY, "windowSizingY") \
    X(windowMinWidth, "windowMinWidth") \
    X(windowMaxWidth, "windowMaxWidth") \
    X(windowMinHeight, "windowMinHeight") \
    X(windowMaxHeight, "windowMaxHeight") \
    X(formSizeAnchor, "formSizeAnchor") \
    X(rightMargin, "rightMargin") \
    X(bottomMargin, "bottomMargin") \
    X(memorizeGeometry, "memorizeGeometry") \
    X(memorizeValue, "memorizeValue") \
    X(inheritedFormTable, "inheritedFormTable") \
    X(inheritedForm, "inheritedForm") \
    X(printSettings, "printSettings") \
    X(menuBar, "menuBar") \
    X(shared, "shared") \
    X(destination, "destination") \
    X(detailScreen, "detailScreen") \
    X(listScreen, "listScreen") \
    X(detailPrinter, "detailPrinter") \
    X(listPrinter, "listPrinter") \
    X(top, "top") \
    X(left, "left") \
    X(bottom, "bottom") \
    X(right, "right") \
    X(width, "width") \
    X(height, "height") \
    X(move, "move") \
    X(grow, "grow") \
    X(fixed, "fixed") \
    X(markerHeader, "markerHeader") \
    X(markerBody, "markerBody") \
    X(markerBreak, "markerBreak") \
    X(markerFooter, "markerFooter") \
    X(stroke, "stroke") \
    X(strokeWidth, "strokeWidth") \
    X(strokeDashArray, "strokeDashArray") \
    X(fill, "fill") \
    X(automatic, "automatic") \
    X(transparent, "transparent") \
    X(borderRadius, "borderRadius") \
    X(textAlign, "textAlign") \
    X(center, "center") \
    X(justify, "justify") \
    X(verticalAlign, "verticalAlign") \
    X(middle, "middle") \
    X(scrollbarHorizontal, "scrollbarHorizontal") \
    X(scrollbarVertical, "scrollbarVertical") \
    X(textAngle, "textAngle") \
    X(borderStyle, "borderStyle") \
    X(solid, "solid") \
    X(dotted, "dotted") \
    X(raised, "raised") \
    X(sunken, "sunken") \
    X(_double, "double") \
    X(fontTheme, "fontTheme") \
    X(normal, "normal") \
    X(main, "main") \
    X(additional, "additional") \
    X(textDecoration, "textDecoration") \
    X(fontWeight, "fontWeight") \
    X(fontStyle, "fontStyle") \
    X(italic, "italic") \
    X(bold, "bold") \
    X(underline, "underline") \
    X(lineThrough, "lineThrough") \
    X(fontSize, "fontSize") \
    X(fontFamily, "fontFamily") \
    X(visibility, "visibility") \
    X(visible, "visible") \
    X(hidden, "hidden") \
    X(selectedRows, "selectedRows") \
    X(unselectedRows, "unselectedRows") \
    X(rectangle, "rectangle") \
    X(oval, "oval") \
    X(line, "line") \
    X(startPoint, "startPoint") \
    X(topLeft, "topLeft") \
    X(bottomLeft, "bottomLeft") \
    X(groupBox, "groupBox") \
    X(input, "input") \
    X(placeholder, "placeholder") \
    X(focusable, "focusable") \
    X(showSelection, "showSelection") \
    X(hideFocusRing, "hideFocusRing") \
    X(enterable, "enterable") \
    X(textFormat, "textFormat") \
    X(numberFormat, "numberFormat") \
    X(booleanFormat, "booleanFormat") \
    X(entryFilter, "entryFilter") \
    X(spellcheck, "spellcheck") \
    X(contextMenu, "contextMenu") \
    X(picture, "picture") \
    X(tooltip, "tooltip") \
    X(min, "min") \
    X(max, "max") \
    X(dragging, "dragging") \
    X(dropping, "dropping") \
    X(custom, "custom") \
    X(styledText, "styledText") \
    X(storeDefaultStyle, "storeDefaultStyle") \
    X(choiceList, "choiceList") \
    X(requiredList, "requiredList") \
    X(excludedList, "excludedList") \
    X(multiline, "multiline") \
    X(yes, "yes") \
    X(no, "no") \
    X(wordwrap, "wordwrap") \
    X(allowFontColorPicker, "allowFontColorPicker") \
    X(printFrame, "printFrame") \
    X(keyboardDialect, "keyboardDialect") \
    X(linkDetectionMode, "linkDetectionMode") \
    X(defaultValue, "defaultValue") \
    X(pictureFormat, "pictureFormat") \
    X(proportionalCenter, "proportionalCenter") \
    X(proportionalTopLeft, "proportionalTopLeft") \
    X(tiled, "tiled") \
    X(scaled, "scaled") \
    X(truncatedCenter, "truncatedCenter") \
    X(truncatedTopLeft, "truncatedTopLeft") \
    X(background, "background") \
    X(dateFormat, "dateFormat") \
    X(systemShort, "systemShort") \
    X(systemMedium, "systemMedium") \
    X(systemLong, "systemLong") \
    X(_long, "long") \
    X(abbreviated, "abbreviated") \
    X(_short, "short") \
    X(shortCentury, "shortCentury") \
    X(iso8601, "iso8601") \
    X(rfc822, "rfc822") \
    X(blankIfNull, "blankIfNull") \
    X(timeFormat, "timeFormat") \
    X(hh_mm_ss, "hh_mm_ss") \
    X(hh_mm, "hh_mm") \
    X(hh_mm_am, "hh_mm_am") \
    X(mm_ss, "mm_ss") \
    X(HH_MM_SS, "HH_MM_SS") \
    X(HH_MM, "HH_MM") \
    X(MM_SS, "MM_SS") \
    X(button, "button") \
    X(checkbox, "checkbox") \
    X(radio, "radio") \
    X(values, "values") \
    X(action, "action") \
    X(defaultButton, "defaultButton") \
    X(shortcut, "shortcut") \
    X(shortcutKey, "shortcutKey") \
    X(shortcutAccel, "shortcutAccel") \
    X(shortcutControl, "shortcutControl") \
    X(shortcutCommand, "shortcutCommand") \
    X(shortcutShift, "shortcutShift") \
    X(shortcutAlt, "shortcutAlt") \
    X(threeState, "threeState") \
    X(display, "display") \
    X(icon, "icon") \
    X(iconPlacement, "iconPlacement") \
    X(textPlacement, "textPlacement") \
    X(iconFrames, "iconFrames") \
    X(regular, "regular") \
    X(flat, "flat") \
    X(toolbar, "toolbar") \
    X(circular, "circular") \
    X(bevel, "bevel") \
    X(roundedBevel, "roundedBevel") \
    X(gradientBevel, "gradientBevel") \
    X(texturedBevel, "texturedBevel") \
    X(help, "help") \
    X(disclosure, "disclosure") \
    X(roundedDisclosure, "roundedDisclosure") \
    X(office, "office") \
    X(customBackgroundPicture, "customBackgroundPicture") \
    X(customBorderX, "customBorderX") \
    X(customBorderY, "customBorderY") \
    X(customOffset, "customOffset") \
    X(popup, "popup") \
    X(popupPlacement, "popupPlacement") \
    X(linked, "linked") \
    X(separated, "separated") \
    X(style, "style") \
    X(dropdown, "dropdown") \
    X(saveAs, "saveAs") \
    X(value, "value") \
    X(reference, "reference") \
    X(combo, "combo") \
    X(automaticInsertion, "automaticInsertion") \
    X(tab, "tab") \
    X(labelsPlacement, "labelsPlacement") \
    X(labels, "labels") \
    X(webArea, "webArea") \
    X(webEngine, "webEngine") \
    X(embedded, "embedded") \
    X(system, "system") \
    X(methodsAccessibility, "methodsAccessibility") \
    X(all, "all") \
    X(progressSource, "progressSource") \
    X(urlSource, "urlSource") \
    X(view, "view") \
    X(userInterface, "userInterface") \
    X(withFormulaBar, "withFormulaBar") \
    X(write, "write") \
    X(dpi, "dpi") \
    X(zoom, "zoom") \
    X(layoutMode, "layoutMode") \
    X(showHTMLWysiwyg, "showHTMLWysiwyg") \
    X(showHiddenChars, "showHiddenChars") \
    X(showPageFrames, "showPageFrames") \
    X(showHeaders, "showHeaders") \
    X(showFooters, "showFooters") \
    X(showBackground, "showBackground") \
    X(showReferences, "showReferences") \
    X(showHorizontalRuler, "showHorizontalRuler") \
    X(showVerticalRuler, "showVerticalRuler") \
    X(draft, "draft") \
    X(page, "page") \
    X(subform, "subform") \
    X(table, "table") \
    X(listForm, "listForm") \
    X(detailForm, "detailForm") \
    X(selectionMode, "selectionMode") \
    X(none, "none") \
    X(single, "single") \
    X(multiple, "multiple") \
    X(variable, "variable") \
    X(fixedMultiple, "fixedMultiple") \
    X(enterableInList, "enterableInList") \
    X(deletableInList, "deletableInList") \
    X(doubleClickInRowAction, "doubleClickInRowAction") \
    X(doubleClickInEmptyAreaAction, "doubleClickInEmptyAreaAction") \
    X(plugin, "plugin") \
    X(pluginAreaKind, "pluginAreaKind") \
    X(customProperties, "customProperties") \
    X(splitter, "splitter") \
    X(splitterMode, "splitterMode") \
    X(resize, "resize") \
    X(indicator, "indicator") \
    X(progress, "progress") \
    X(ruler, "ruler") \
    X(stepper, "stepper") \
    X(indeterminate, "indeterminate") \
    X(spinner, "spinner") \
    X(step, "step") \
    X(graduationStep, "graduationStep") \
    X(showGraduations, "showGraduations") \
    X(continuousExecution, "continuousExecution") \
    X(list, "list") \
    X(picturePopup, "picturePopup") \
    X(pictureButton, "pictureButton") \
    X(switchContinuously, "switchContinuously") \
    X(loopBackToFirstFrame, "loopBackToFirstFrame") \
    X(switchWhenRollover, "switchWhenRollover") \
    X(switchBackWhenReleased, "switchBackWhenReleased") \
    X(useLastFrameAsDisabled, "useLastFrameAsDisabled") \
    X(frameDelay, "frameDelay") \
    X(buttonGrid, "buttonGrid") \
    X(rowCount, "rowCount") \
    X(columnCount, "columnCount") \
    X(id, "id") \
    X(path, "path") \
    X(pageFormat, "pageFormat") \
    X(paperName, "paperName") \
    X(paperWidth, "paperWidth") \
    X(paperHeight, "paperHeight") \
    X(orientation, "orientation") \
    X(portrait, "portrait") \
    X(landscape, "landscape") \
    X(scale, "scale") \
    X(onLoad, "onLoad") \
    X(onUnload, "onUnload") \
    X(onValidate, "onValidate") \
    X(onClick, "onClick") \
    X(onAlternateClick, "onAlternateClick") \
    X(onLongClick, "onLongClick") \
    X(onDoubleClick, "onDoubleClick") \
    X(onAfterKeystroke, "onAfterKeystroke") \
    X(onBeforeKeystroke, "onBeforeKeystroke") \
    X(onBeforeDataEntry, "onBeforeDataEntry") \
    X(onAfterEdit, "onAfterEdit") \
    X(onDataChange, "onDataChange") \
    X(onGettingFocus, "onGettingFocus") \
    X(onLosingFocus, "onLosingFocus") \
    X(onActivate, "onActivate") \
    X(onDeactivate, "onDeactivate") \
    X(onOutsideCall, "onOutsideCall") \
    X(onDrop, "onDrop") \
    X(onDragOver, "onDragOver") \
    X(onBeginDragOver, "onBeginDragOver") \
    X(onMenuSelect, "onMenuSelect") \
    X(onPluginArea, "onPluginArea") \
    X(onHeader, "onHeader") \
    X(onPrintingDetail, "onPrintingDetail") \
    X(onPrintingBreak, "onPrintingBreak") \
    X(onPrintingFooter, "onPrintingFooter") \
    X(onCloseBox, "onCloseBox") \
    X(onDisplayDetail, "onDisplayDetail") \
    X(onOpenDetail, "onOpenDetail") \
    X(onCloseDetail, "onCloseDetail") \
    X(onResize, "onResize") \
    X(onAfterSort, "onAfterSort") \
    X(onSelectionChange, "onSelectionChange") \
    X(onColumnResize, "onColumnResize") \
    X(onColumnMove, "onColumnMove") \
    X(onRowMove, "onRowMove") \
    X(onMouseEnter, "onMouseEnter") \
    X(onMouseMove, "onMouseMove") \
    X(onMouseLeave, "onMouseLeave") \
    X(onMouseUp, "onMouseUp") \
    X(onLoadRecord, "onLoadRecord") \
    X(onHeaderClick, "onHeaderClick") \
    X(onFooterClick, "onFooterClick") \
    X(onExpand, "onExpand") \
    X(onCollapse, "onCollapse") \
    X(onBeginURLLoading, "onBeginURLLoading") \
    X(onURLResourceLoading, "onURLResourceLoading") \
    X(onEndURLLoading, "onEndURLLoading") \
    X(onURLLoadingError, "onURLLoadingError") \
    X(onURLFiltering, "onURLFiltering") \
    X(onOpenExternalLink, "onOpenExternalLink") \
    X(onWindowOpeningDenied, "onWindowOpeningDenied") \
    X(onBoundVariableChange, "onBoundVariableChange") \
    X(onPageChange, "onPageChange") \
    X(onDeleteAction, "onDeleteAction") \
    X(onScroll, "onScroll") \
    X(onTimer, "onTimer") \
    X(onTLReady, "onTLReady") \
    X(onRowResize, "onRowResize") \
    X(listbox, "listbox")

// These keys become separate string objects without slots. Some texts, such as "width",
// "collection", "requiredList" and "entryFilter", also stand in the list above. For Listbox::width
// GetJSONFormKeySlot therefore returns -1, whereas GetJSONFormKeySlotOfText, given the units of
// "width", returns the slot of the form key. Code that fills places by slot has to use the form
// key, not its Listbox twin. A key added here needs no change elsewhere: the declaration, the
// definition and the table entry all come from this list.
#define OVAK_JSON_FORM_LISTBOX_KEYS(X) \
    X(listboxType, "listboxType") \
    X(alternateFill, "alternateFill") \
    X(rowFillSource, "rowFillSource") \
    X(rowStrokeSource, "rowStrokeSource") \
    X(rowStyleSource, "rowStyleSource") \
    X(columns, "columns") \
    X(column, "column") \
    X(controlType, "controlType") \
    X(controlTitle, "controlTitle") \
    X(footer, "footer") \
    X(footerHeight, "footerHeight") \
    X(header, "header") \
    X(headerHeight, "headerHeight") \
    X(hideExtraBlankRows, "hideExtraBlankRows") \
    X(hideSystemHighlight, "hideSystemHighlight") \
    X(highlightSet, "highlightSet") \
    X(horizontalLineStroke, "horizontalLineStroke") \
    X(verticalLineStroke, "verticalLineStroke") \
    X(array, "array") \
    X(currentSelection, "currentSelection") \
    X(namedSelection, "namedSelection") \
    X(maxWidth, "maxWidth") \
    X(minWidth, "minWidth") \
    X(rowHeightAuto, "rowHeightAuto") \
    X(movableRows, "movableRows") \
    X(selectionName, "selectionName") \
    X(collection, "collection") \
    X(currentItemSource, "currentItemSource") \
    X(currentItemPositionSource, "currentItemPositionSource") \
    X(selectedItemsSource, "selectedItemsSource") \
    X(metaSource, "metaSource") \
    X(staticColumnCount, "staticColumnCount") \
    X(lockedColumnCount, "lockedColumnCount") \
    X(requiredList, "requiredList") \
    X(resizable, "resizable") \
    X(rowControlSource, "rowControlSource") \
    X(rowHeight, "rowHeight") \
    X(rowHeightSource, "rowHeightSource") \
    X(rowHeightAutoMin, "rowHeightAutoMin") \
    X(rowHeightAutoMax, "rowHeightAutoMax") \
    X(singleClickEdit, "singleClickEdit") \
    X(sortable, "sortable") \
    X(title, "title") \
    X(truncateMode, "truncateMode") \
    X(withEllipsis, "withEllipsis") \
    X(variableCalculation, "variableCalculation") \
    X(minimum, "minimum") \
    X(maximum, "maximum") \
    X(sum, "sum") \
    X(count, "count") \
    X(average, "average") \
    X(standardDeviation, "standardDeviation") \
    X(variance, "variance") \
    X(sumSquares, "sumSquares") \
    X(width, "width") \
    X(entryFilter, "entryFilter") \
    X(resizingMode, "resizingMode") \
    X(legacy, "legacy") \
    X(rightToLeft, "rightToLeft")

// The names visible and objects also occur among the form keys; the namespace of their own keeps
// the two apart. As with the list box keys, these strings have no slots, so GetJSONFormKeySlot
// gives -1 for them.
#define OVAK_JSON_FORM_EDITOR_KEYS(X) \
    X(editor, "editor") \
    X(groups, "groups") \
    X(layers, "layers") \
    X(selectable, "selectable") \
    X(visible, "visible") \
    X(activeLayer, "activeLayer") \
    X(objects, "objects")

namespace VJSONFormKeys {
// The keys of forms and their objects lie side by side in one array, so that
// a key's place among them is its address: readers that take a definition's
// properties into places (VJSONFormBuild.h) find a key's place without
// comparing its text.
#define OVAK_DECLARE_FORM_KEY_SLOT(n, t) kSlot_##n,
// Numbers the keys in list order from 0: kSlot_css is 0, kSlot_media 1, kSlot_pages 5.
// kFormKeyCount comes after the last slot and so equals the number of keys without being kept by
// hand. Inserting or moving a key renumbers those behind it, so a slot number means something
// within one build alone and must not be written to a file. An array indexed by slot needs
// kFormKeyCount elements.
enum : size_t { OVAK_JSON_FORM_KEYS(OVAK_DECLARE_FORM_KEY_SLOT) kFormKeyCount };
#undef OVAK_DECLARE_FORM_KEY_SLOT
// One array rather than separate constants, because GetJSONFormKeySlot computes with addresses and
// needs the strings to be contiguous and in slot order. The extern declaration also gives the
// constant external linkage, which a const at namespace scope would not have by itself, so all
// users share the one array defined in VJSONFormKeys.cpp and see the same addresses.
extern const ovak::VString kFormKeyStorage[kFormKeyCount];
// Each name is a reference to its array element, not a copy, so the address of VJSONFormKeys::mac
// is that of kFormKeyStorage[2]. Turning these into VString objects would still compile, but
// GetJSONFormKeySlot would then return -1 for every key. Being inline, a name may be defined in
// each source file that includes the header and still be one entity.
#define OVAK_DECLARE_FORM_KEY(n, t) inline const ovak::VString& n = kFormKeyStorage[kSlot_##n];
// This expansion must come before the macro is undefined and defined anew: the same macro name
// next stands for plain extern strings, which the two other vocabularies use and which have no
// place in the array.
OVAK_JSON_FORM_KEYS(OVAK_DECLARE_FORM_KEY)
#undef OVAK_DECLARE_FORM_KEY
#define OVAK_DECLARE_FORM_KEY(n, t) extern const ovak::VString n;
namespace Listbox {
// Declares the list box keys as strings of their own, defined in VJSONFormKeys.cpp from the same
// list. Listbox::width and VJSONFormKeys::width are equal in text but differ in address, which
// matters wherever a key is recognised by its slot.
OVAK_JSON_FORM_LISTBOX_KEYS(OVAK_DECLARE_FORM_KEY)
}  // namespace Listbox
}  // namespace VJSONFormKeys

namespace VJSONFormEditorKeys {
// This is the last use of the declaring macro, which is undefined right after it so that it does
// not leak into the files that include this header.
OVAK_JSON_FORM_EDITOR_KEYS(OVAK_DECLARE_FORM_KEY)
#undef OVAK_DECLARE_FORM_KEY
}  // namespace VJSONFormEditorKeys

// The three tables as declared (for the checks of the vocabulary and the
// writers that list it).
struct VJSONFormKeyTable {
    // Points to a static array of pointers in VJSONFormKeys.cpp. The table owns nothing, must not
    // be freed and stays valid as long as the program runs. The entries point to the keys
    // themselves, not to copies, so a form key reached through the table still has its slot.
    const ovak::VString* const* keys;
    // The number of entries, taken from the size of the array; valid indexes run from 0 to count -
    // 1, and no null entry marks the end.
    size_t count;
};
// The entries stand in slot order: keys[k] is the address of kFormKeyStorage[k], and count equals
// kFormKeyCount. The small struct is returned by value, so a caller can keep it.
VJSONFormKeyTable GetJSONFormKeys();
// An index into this table is a position in the list box list and not a slot; it must not be used
// on arrays that are laid out by form key slots.
VJSONFormKeyTable GetJSONFormListboxKeys();
// Holds the seven editor keys in list order. As in the list box table, the index is just a
// position and has no link to the slots.
VJSONFormKeyTable GetJSONFormEditorKeys();

// The place of a key of forms and their objects (VJSONFormKeys, not its
// Listbox section) among kFormKeyCount places: its place in the table (the
// table holds each text once); -1 for any other string, even of the same
// text.
inline int GetJSONFormKeySlot(const ovak::VString& inKey)
{
    // The addresses are compared as integers because C++ leaves the order of pointers into
    // unrelated objects unspecified, and inKey may be a string from anywhere.
    const uintptr_t first = reinterpret_cast<uintptr_t>(&VJSONFormKeys::kFormKeyStorage[0]);
    // What counts is the address of the very object passed in. A copy of a key, or a temporary
    // made from a literal such as "width", lies outside the array and gets -1; for those,
    // GetJSONFormKeySlotOfText looks up by content.
    const uintptr_t at = reinterpret_cast<uintptr_t>(&inKey);
    // The range includes the first key and excludes the address just behind the last one. The
    // lower test also protects the subtraction below: the type is unsigned, so a smaller address
    // would wrap round to a huge difference.
    if (at < first || at >= first + VJSONFormKeys::kFormKeyCount * sizeof(ovak::VString))
        return -1;
    // The distance in bytes divided by the size of one string gives the index. For
    // VJSONFormKeys::windows the distance is three strings, so the result is 3, equal to
    // kSlot_windows. The time needed does not depend on the length of the key or on the number of
    // keys.
    return int((at - first) / sizeof(ovak::VString));
}
// The place of the key whose text is the run of inLength units, -1 when no
// key of forms and their objects has it.
int GetJSONFormKeySlotOfText(const ovak::UniChar* inUnits, ovak::VIndex inLength);
