// The undo records of property changes in a binary form: each keeps, when
// made, the state that one property family touches (the values of the
// family's properties, the bounds, the name, the form's settings) of the
// objects the change reaches, and gives it back on undo. Undo steps run in
// order, so a record finds its objects by their place in the form (page,
// and rank in the walk of the page into groups and containers): an earlier
// step undone may have read the form back and made new objects.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "formeditor/LayoutObject.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/detail/VUndoLayout.h"

class VLayoutGrid;

// The values of a set of properties of some objects.
class VIFFPropertyValuesCmd : public ovak::VUndoCmd {
public:
    using Ids = std::vector<LayoutObject::ObjectProperty>;
    // Besides the values, the description a family keeps whole: the font
    // or the drawing settings (what the values do not all show).
    enum Kept { kValuesOnly, kFontDescription, kDrawingDescription };
    // The current values of inIDs that each object answers.
    VIFFPropertyValuesCmd(VIFFLayoutContent& ioDocument, const std::vector<LayoutObject*>& inObjects, Ids inIDs,
                          Kept inKept);
    // Puts the kept values back where they differ; the record of the
    // values replaced (null when an object is no longer there).
    ovak::VUndoCmd* Run() override;
    // Whether any object answered one of the properties.
    bool HasValues() const;
    const Ids& GetIDs() const { return fIDs; }

    Kept GetKept() const { return fKept; }

protected:
    // An empty record of the same class (the reverse of Run).
    virtual VIFFPropertyValuesCmd* NewEmpty() const = 0;
    VIFFPropertyValuesCmd(VIFFLayoutContent& ioDocument, Ids inIDs, Kept inKept)
        : fDocument(ioDocument), fIDs(std::move(inIDs)), fKept(inKept)
    {}
    VIFFLayoutContent& Document() const { return fDocument; }

private:
    struct Entry {
        VIFFLayoutContent::ObjectPlace place;
        std::vector<std::pair<LayoutObject::ObjectProperty, ovak::VJSONLayoutCommand>> values;
        bool hasDescription = false;
        ovak::VRefPtr<ovak::VValueBag> description;
    };
    void Read(const VIFFLayoutContent::ObjectPlace& inPlace, const LayoutObject& inObject);

    VIFFLayoutContent& fDocument;
    Ids fIDs;
    Kept fKept;
    std::vector<Entry> fEntries;
};

// The property families, each a class of its own so that a step tells what
// it keeps.
#define OVAK_PROPERTY_UNDO_FAMILY(Name, Keeps)                                                                         \
    class Name final : public VIFFPropertyValuesCmd {                                                                  \
    public:                                                                                                            \
        Name(VIFFLayoutContent& ioDocument, const std::vector<LayoutObject*>& inObjects, Ids inIDs)                    \
            : VIFFPropertyValuesCmd(ioDocument, inObjects, std::move(inIDs), Keeps)                                    \
        {}                                                                                                             \
                                                                                                                       \
    private:                                                                                                           \
        VIFFPropertyValuesCmd* NewEmpty() const override { return new Name(Document(), GetIDs(), 0); }                 \
        Name(VIFFLayoutContent& ioDocument, Ids inIDs, int)                                                            \
            : VIFFPropertyValuesCmd(ioDocument, std::move(inIDs), Keeps)                                               \
        {}                                                                                                             \
    }

OVAK_PROPERTY_UNDO_FAMILY(VUndoDisplayFormatCmd, kValuesOnly);
OVAK_PROPERTY_UNDO_FAMILY(VUndoTextChangeCmd, kValuesOnly);
OVAK_PROPERTY_UNDO_FAMILY(VUndoChangeAppearance, kDrawingDescription);
OVAK_PROPERTY_UNDO_FAMILY(VUndoBooleanPropertyCmd, kValuesOnly);
OVAK_PROPERTY_UNDO_FAMILY(VUndoObjSizingOptionsCmd, kValuesOnly);
OVAK_PROPERTY_UNDO_FAMILY(VUndoChangeGraphics, kDrawingDescription);
OVAK_PROPERTY_UNDO_FAMILY(VUndoFontCmd, kFontDescription);
OVAK_PROPERTY_UNDO_FAMILY(VUndoImageCmd, kValuesOnly);
OVAK_PROPERTY_UNDO_FAMILY(VUndoVarNameCmd, kValuesOnly);
OVAK_PROPERTY_UNDO_FAMILY(VUndoTipsIDCmd, kValuesOnly);
OVAK_PROPERTY_UNDO_FAMILY(VUndoSubFormCmd, kValuesOnly);
OVAK_PROPERTY_UNDO_FAMILY(VUndoEntryFilterCmd, kValuesOnly);
OVAK_PROPERTY_UNDO_FAMILY(VUndoDefaultValueCmd, kValuesOnly);
OVAK_PROPERTY_UNDO_FAMILY(VUndoMinValueCmd, kValuesOnly);
OVAK_PROPERTY_UNDO_FAMILY(VUndoMaxValueCmd, kValuesOnly);
OVAK_PROPERTY_UNDO_FAMILY(VUndoChoiceListsCmd, kValuesOnly);
OVAK_PROPERTY_UNDO_FAMILY(VUndoDialectCodeCmd, kValuesOnly);
OVAK_PROPERTY_UNDO_FAMILY(VUndoMatrixCmd, kValuesOnly);
OVAK_PROPERTY_UNDO_FAMILY(VUndoSetScrollBarModeCmd, kValuesOnly);
OVAK_PROPERTY_UNDO_FAMILY(VUndoStandardActionCmd, kValuesOnly);
// A list box's own settings, and those of its parts: the display of its
// columns and headers, the sizing of its columns, the icons of its headers.
OVAK_PROPERTY_UNDO_FAMILY(VUndoListBoxMainCmd, kValuesOnly);
OVAK_PROPERTY_UNDO_FAMILY(VUndoListBoxSubObjectDisplayCmd, kValuesOnly);
OVAK_PROPERTY_UNDO_FAMILY(VUndoListBoxColumnSizingCmd, kValuesOnly);
OVAK_PROPERTY_UNDO_FAMILY(VUndoListBoxHeaderImageCmd, kValuesOnly);

#undef OVAK_PROPERTY_UNDO_FAMILY

// The names of objects; the form's size anchor follows its object's name.
class VUndoObjectNameCmd final : public ovak::VUndoCmd {
public:
    VUndoObjectNameCmd(VIFFLayoutContent& ioDocument, const std::vector<LayoutObject*>& inObjects);
    ovak::VUndoCmd* Run() override;

private:
    explicit VUndoObjectNameCmd(VIFFLayoutContent& ioDocument) : fDocument(ioDocument) {}
    VIFFLayoutContent& fDocument;
    std::vector<std::pair<VIFFLayoutContent::ObjectPlace, ovak::VString>> fNames;
};

// The bounds of objects.
class VUndoChangeBounds final : public ovak::VUndoCmd {
public:
    VUndoChangeBounds(VIFFLayoutContent& ioDocument, const std::vector<LayoutObject*>& inObjects);
    ovak::VUndoCmd* Run() override;
    size_t CountObjects() const { return fBounds.size(); }

private:
    explicit VUndoChangeBounds(VIFFLayoutContent& ioDocument) : fDocument(ioDocument) {}
    VIFFLayoutContent& fDocument;
    std::vector<std::pair<VIFFLayoutContent::ObjectPlace, Rect>> fBounds;
};

// The whole state of a list box's view (its columns with theirs), for a
// change of its number of columns.
class VUndoListBoxColumnsCountCmd final : public ovak::VUndoCmd {
public:
    VUndoListBoxColumnsCountCmd(VIFFLayoutContent& ioDocument, VLayoutGrid& inGrid);
    ovak::VUndoCmd* Run() override;
    bool IsKept() const { return fBag != nullptr; }

private:
    VUndoListBoxColumnsCountCmd(VIFFLayoutContent& ioDocument, const VIFFLayoutContent::ObjectPlace& inPlace)
        : fDocument(ioDocument), fPlace(inPlace)
    {}
    void Read(const VLayoutGrid& inGrid);
    VIFFLayoutContent& fDocument;
    VIFFLayoutContent::ObjectPlace fPlace;
    ovak::VRefPtr<ovak::VValueBag> fBag;
};

// The event flags of objects that have a method.
class VUndoScriptFlagsCmd final : public ovak::VUndoCmd {
public:
    VUndoScriptFlagsCmd(VIFFLayoutContent& ioDocument, LayoutObject& inObject);
    ovak::VUndoCmd* Run() override;

private:
    VUndoScriptFlagsCmd(VIFFLayoutContent& ioDocument, const VIFFLayoutContent::ObjectPlace& inPlace, uint64_t inFlags)
        : fDocument(ioDocument), fPlace(inPlace), fFlags(inFlags)
    {}
    VIFFLayoutContent& fDocument;
    VIFFLayoutContent::ObjectPlace fPlace;
    uint64_t fFlags = 0;
};

// All the form's own settings.
class VUndoFormPropCmd final : public ovak::VUndoCmd {
public:
    explicit VUndoFormPropCmd(VIFFLayoutContent& ioDocument);
    ovak::VUndoCmd* Run() override;

private:
    VIFFLayoutContent& fDocument;
    VIFFLayoutHeader fHeader;
};
