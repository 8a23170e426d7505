// Colours and fonts of a running form's objects, as the style commands
// change them and as the internal dialogs' code changes those of their
// windows: each kind of object takes them its own way (shapes, labels and
// group boxes their own colours, styled texts over their default style,
// text entries and hierarchical lists in their views at once).
// Thread rule: the process that shows the form.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/VString.h"

class VFormObject_runtime;
namespace ovak {
class V8ZColor;
class VLayoutObjectDrawingSpec;
class VLayoutObjectFontSpec;
}   // namespace ovak

// The drawing and font descriptions of an object's record (null for the
// records without them).
ovak::VLayoutObjectDrawingSpec* GetObjectDrawingSpec(VFormObject_runtime& inObject);
ovak::VLayoutObjectFontSpec* GetObjectFontSpec(VFormObject_runtime& inObject);
// The foreground draws texts and lines, the background fills; a colour of
// kind "not given" keeps what the object has.
void SetObjectColors(VFormObject_runtime& ioObject, const ovak::V8ZColor& inFore, const ovak::V8ZColor& inBack);
// inChange changes the object's font, then the object shows it; objects
// without a font of their own change nothing.
void ChangeObjectFont(VFormObject_runtime& ioObject, const std::function<void(ovak::VLayoutObjectFontSpec&)>& inChange);
// "%password" draws bullets and is always taken; other names only when the
// font configuration knows the family.
bool IsKnownFontName(const ovak::VString& inName);
// The object's font: a name (empty or unknown keeps it), a size (0 or less
// keeps it) and a style (bits 1 bold, 2 italic, 4 underline; negative
// keeps it).
void SetObjectFont(VFormObject_runtime& ioObject, const ovak::VString& inName, int16_t inSize, int16_t inStyle);
