// The list of the kinds of form objects: every kind once, by name. A kind
// registers its pieces where they live: the forms its record builder, its
// control kinds and its running object (formkind_<name>(), in its object's
// file), the form editor its widget (widgetkind_<name>(), in its widget's
// file). The register of kinds (model/VFormObjectKinds.h) and the editor's
// widget classes fill themselves from this list, so a kind left out of it
// is not built, and a kind in it without its registrations does not link.
// The order of the kinds is the order in which the editor lists the JSON
// types.
//   OVAK_FORM_KIND(name): a kind of project forms, with a widget;
//   OVAK_BINARY_FORM_KIND(name): a kind only binary forms hold (no widget).
#pragma once

#include "forms/model/VFormObjectKinds.h"
#include "forms/model/VJSONForm.h"

#define OVAK_FORM_OBJECT_KINDS(OVAK_FORM_KIND, OVAK_BINARY_FORM_KIND)                                                  \
    OVAK_FORM_KIND(Text)                                                                                               \
    OVAK_FORM_KIND(Input)                                                                                              \
    OVAK_FORM_KIND(Button)                                                                                             \
    OVAK_FORM_KIND(CheckBox)                                                                                           \
    OVAK_FORM_KIND(Radio)                                                                                              \
    OVAK_FORM_KIND(DropDown)                                                                                           \
    OVAK_FORM_KIND(Combo)                                                                                              \
    OVAK_FORM_KIND(GroupBox)                                                                                           \
    OVAK_FORM_KIND(Tab)                                                                                                \
    OVAK_FORM_KIND(Rectangle)                                                                                          \
    OVAK_FORM_KIND(Line)                                                                                               \
    OVAK_FORM_KIND(Picture)                                                                                            \
    OVAK_FORM_KIND(Write)                                                                                              \
    OVAK_FORM_KIND(WebArea)                                                                                            \
    OVAK_FORM_KIND(View)                                                                                               \
    OVAK_FORM_KIND(Subform)                                                                                            \
    OVAK_FORM_KIND(Oval)                                                                                               \
    OVAK_FORM_KIND(ListBox)                                                                                            \
    OVAK_FORM_KIND(Plugin)                                                                                             \
    OVAK_FORM_KIND(Splitter)                                                                                           \
    OVAK_FORM_KIND(Progress)                                                                                           \
    OVAK_FORM_KIND(Ruler)                                                                                              \
    OVAK_FORM_KIND(Stepper)                                                                                            \
    OVAK_FORM_KIND(Spinner)                                                                                            \
    OVAK_FORM_KIND(List)                                                                                               \
    OVAK_FORM_KIND(ButtonGrid)                                                                                         \
    OVAK_FORM_KIND(PicturePopup)                                                                                       \
    OVAK_FORM_KIND(PictureButton)                                                                                      \
    OVAK_BINARY_FORM_KIND(PopUp)                                                                                       \
    OVAK_BINARY_FORM_KIND(ScrollArea)                                                                                  \
    OVAK_BINARY_FORM_KIND(Dial)                                                                                        \
    OVAK_BINARY_FORM_KIND(Button3D)                                                                                    \
    OVAK_BINARY_FORM_KIND(DropDownHierarchy)                                                                           \
    OVAK_BINARY_FORM_KIND(ScrollBar)                                                                                   \
    OVAK_BINARY_FORM_KIND(ListView)

namespace ovak {

// The registration of each kind by the forms, defined in its object's file.
#define OVAK_DECLARE_FORM_KIND(name) void formkind_##name();
OVAK_FORM_OBJECT_KINDS(OVAK_DECLARE_FORM_KIND, OVAK_DECLARE_FORM_KIND)
#undef OVAK_DECLARE_FORM_KIND

// The maker of a kind whose running object is a T built from the record.
template <class T>
VFormObject_runtime* MakeFormObject(const VFormObjectArgs& inArgs)
{
    return new T(inArgs.fContext, inArgs.fRecord, inArgs.fPage, inArgs.fSource, inArgs.fDefinition);
}

// The builder of a kind whose record a member of VJSONForm builds.
template <obj** (VJSONForm::*Member)(const VString&, const VJSONObject*) const>
obj** BuildFormRecord(const VJSONForm& inForm, const VString& inName, const VJSONObject* inDefinition)
{
    return (inForm.*Member)(inName, inDefinition);
}

}   // namespace ovak
