// The product's widget classes by "type" word: the document builds the
// objects of a form it reads, and the editor new objects, through them. Each
// kind of the list of form object kinds (forms/objects/VFormObjectKindList.h)
// registers its widget from its widget's file (widgetkind_<name>()); the
// table fills itself from that list on first use. A class registered with
// VJsonLayoutObject::RegisterWidgetClass stands before the table's.
// Thread rule: filled once, under the lock of a function-local static, then
// constant; the builders run on the form editor's task.
#pragma once

#include "formeditor/VJsonLayoutObject.h"
#include "forms/objects/VFormObjectKindList.h"

namespace ovak {

// The registration of each kind's widget, defined in its widget's file;
// kinds only binary forms hold have none.
#define OVAK_DECLARE_WIDGET_KIND(name) void widgetkind_##name();
#define OVAK_NO_WIDGET_KIND(name)
OVAK_FORM_OBJECT_KINDS(OVAK_DECLARE_WIDGET_KIND, OVAK_NO_WIDGET_KIND)
#undef OVAK_DECLARE_WIDGET_KIND
#undef OVAK_NO_WIDGET_KIND

namespace VJsonWidgets {

using NewBuilder = VJsonLayoutObject* (*)(VJSONLayoutDocument* inDocument);

// A size a new object takes from its widget's best size.
inline constexpr short kBestSize = -1;

// A widget class of the table: its type word, its builders, the editor's
// object kind of the type (the tools and the names of new objects: 100 and
// above are plug-in areas) and the size of a new object.
struct WidgetKind {
    const char* fType;
    VJsonLayoutObject::Builder fLoad;
    NewBuilder fCreate;
    int fEditorKind;
    short fWidth, fHeight;
};

// Adds the widget class of a type word; called by the kinds' registrations
// while the table fills.
void Register(const WidgetKind& inKind);

template <class W>
VJsonLayoutObject* LoadWidget(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
{
    return new W(inDocument, inJSON);
}

template <class W>
VJsonLayoutObject* NewWidget(VJSONLayoutDocument* inDocument)
{
    return new W(inDocument);
}

// Registers W as the widget of the type word, with the editor's object kind
// and the size of a new object (kBestSize: the best size).
template <class W>
void RegisterWidget(const char* inType, int inEditorKind, short inWidth, short inHeight)
{
    Register(WidgetKind{inType, &LoadWidget<W>, &NewWidget<W>, inEditorKind, inWidth, inHeight});
}

// The type words of the registered widgets, in the order of the list.
const std::vector<VString>& WidgetTypeWords();

// The builder of a loaded object of the type (compared exactly), or null.
VJsonLayoutObject::Builder FindBuilder(const VString& inType);
// The builder of a new object of the type (compared without case) and the
// type word as the table spells it; null for a type without a widget.
NewBuilder FindNewBuilder(const VString& inType, VString* outType = nullptr);
// The editor's object kind of a type word (compared exactly), or -1.
int EditorKindOf(const VString& inType);
// The widget of an editor's object kind (100 and above: the plug-in area),
// or null.
const WidgetKind* FindEditorKind(int inEditorKind);

}   // namespace VJsonWidgets
}   // namespace ovak
