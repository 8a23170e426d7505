// The object templates of binary forms: for each class of object (and
// each subtype of variable object up to 32) one object whose size, look,
// appearance, resizing, font and drawing new objects of the class take.
// The user makes an object the template of its class; the templates are
// then kept together as one "Tmpl" form (a "Vers" chunk, then each
// template's chunks as a form stores them, in the order of the slots
// below), base64-encoded in the preferences under
// "internal_prefs_8z/layout_editor" / "objects_template". None is shipped:
// without stored templates, objects take their class's defaults.
// Thread rule: the templates belong to the task of the form editors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LayoutObject;
class VIFFLayoutContent;

namespace ovak {
class VPreferences;
}   // namespace ovak

class VIFFObjectTemplates {
public:
    // The slot of an object's class: matrix, rectangle, rounded rectangle,
    // line, oval, picture, text, group box, subform, the variable objects
    // by subtype 0 to 32, field, web area, styled-document area,
    // spreadsheet area; -1 for classes that keep no template (groups, other
    // subtypes, kept chunks).
    static int SlotOf(const LayoutObject& inObject);
    static constexpr int kSlots = 46;

    // A copy of the object becomes its class's template (its object method
    // left out); false, nothing changed, for a class without a slot or
    // when the copy could not be made.
    static bool UseAsTemplate(const LayoutObject& inObject);
    // The template of the object's class, null when none.
    static const LayoutObject* GetTemplate(const LayoutObject& inObject);
    // The object takes the template's settings (inTemplate null: its
    // class's), keeping its top-left corner, name, layer and selection;
    // nothing for no template or one of another class. A document given
    // checks the name again.
    static void ApplyTemplate(LayoutObject& ioObject, const LayoutObject* inTemplate, VIFFLayoutContent* ioDocument);
    static void Clear();
    static bool IsEmpty();

    // The "Tmpl" form of the templates; a chunk-layer result code.
    [[nodiscard]] static int32_t Write(std::vector<uint8_t>& outBytes);
    // Replaces the templates by those of a "Tmpl" form: the last object of
    // a class read is its template; chunks of other kinds are skipped. A
    // form that does not read whole changes no template; a chunk-layer
    // result code.
    [[nodiscard]] static int32_t Read(const uint8_t* inData, size_t inSize);

    // Writes the templates into the preferences (base64) and tells their
    // listeners; false, the stored templates kept, when they could not be
    // written.
    static bool Store(ovak::VPreferences& ioPreferences);
    // Reads the stored templates (as Read); false, no template changed,
    // when there are none, they are not base64 or their "Tmpl" form does
    // not read.
    static bool Load(const ovak::VPreferences& inPreferences);
};
