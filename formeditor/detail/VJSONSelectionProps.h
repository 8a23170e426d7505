// VJSONSelectionProps: the property list over the selected objects of a JSON
// form document. The list shows one row per property: the value the
// selected objects share, or "mixed" when they differ; a value typed into a
// row goes to every selected object that handles the property, as one undo
// step named after the property, and a reset takes them all back to their
// defaults the same way. Objects are walked on the current page, groups not
// entered (a group answers for itself) but containers entered, so list box
// columns and the like take the change too.
// Thread rule: belongs to the task of the form editor.
#pragma once

#include "formeditor/LayoutObject.h"

namespace ovak {

class VJSONLayoutCommand;
class VJSONLayoutDocument;

class VJSONSelectionProps {
public:
    using Prop = ::LayoutObject::ObjectProperty;

    // 0 when nothing is selected or one selected object does not handle the
    // property (the list hides the row); -1 when every one handles it but
    // one of them has it disabled; 1 otherwise.
    static int CanHandleProperty(const VJSONLayoutDocument& inDocument, Prop inID);
    // The value the handling objects share, with the first one's default
    // mark. When their values differ, outMixed is set and the command holds
    // null, never one object's value passed off as everyone's. With several
    // objects, those of a named selection that moves as one block answer a
    // coordinate (210 to 215) by the block's bounds. False when no selected
    // object handles the property.
    static bool GetProperty(const VJSONLayoutDocument& inDocument, Prop inID, VJSONLayoutCommand* ioCommand,
                            bool& outMixed);
    // The command's value to every selected object that handles the
    // property, after one undo step for all of them. The name (201) goes to
    // the first selected object only, through the document's rename, which
    // makes it unique and records its own step. outLimitsChanged tells that
    // an object's bounds moved (the form's size was computed again). With
    // several objects, a named selection that moves as one block takes a
    // coordinate through its master alone (210 and 211 move the left and
    // top edges, 212 and 213 place the right and bottom ones, 214 and 215
    // size it), its members following. False, with no undo step left, for
    // a locked document, an empty selection or a change that changed
    // nothing.
    static bool SetProperty(VJSONLayoutDocument& ioDocument, Prop inID, VJSONLayoutCommand* ioCommand,
                            bool& outRefreshList, bool& outLimitsChanged);
    // Every selected object back to the property's default, as one undo
    // step; false when none reset, and always for the type, the name, and
    // the properties that open an editor instead of holding a value.
    static bool ResetProperty(VJSONLayoutDocument& ioDocument, Prop inID);
};

}   // namespace ovak
