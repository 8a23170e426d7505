// The objects of binary forms read from the flat records of the packed
// object lists of older forms: the shared record readers give the plain
// records, and each object takes them as it takes its chunk's, its legacy
// font and colours becoming its font and drawing descriptions.
#include "formeditor/objects/VIFFLayoutObjects.h"

#include "forms/binary/VIFFDescriptionBags.h"
#include "forms/binary/VIFFLegacyRecords.h"
#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "values/EntryAttributes8Z.h"

namespace {

// AdoptRef takes over the reference that new created, so the returned VRefPtr is the bag's owner.
// A fresh bag is made at each call, so changing one object's drawing description leaves another's
// alone.
ovak::VRefPtr<ovak::VValueBag> lleg_DrawingBag(const ovak::VLayoutObjectDrawingSpec& inSpec)
{
    ovak::VRefPtr<ovak::VValueBag> bag = ovak::AdoptRef(new ovak::VValueBag());
    ovak::binaryform::DrawingSpecToBag(inSpec, *bag);
    return bag;
}

// A plain drawing whose line and fill take the legacy colour indexes.
ovak::VRefPtr<ovak::VValueBag> lleg_ColorsBag(int16_t inForeground, int16_t inBackground)
{
    ovak::VLayoutObjectDrawingSpec spec;
    OldCol2New(inForeground, inBackground, spec);
    return lleg_DrawingBag(spec);
}

// Only the name, size, face and justification go from the record's font into a fresh bag; the
// caller stores the bag whole in place of the object's former font description.
ovak::VRefPtr<ovak::VValueBag> lleg_FontBag(const ovak::binaryform::LegacyFont& inFont)
{
    ovak::VRefPtr<ovak::VValueBag> bag = ovak::AdoptRef(new ovak::VValueBag());
    ovak::binaryform::PlainFontToBag(inFont.name, inFont.size, inFont.face, inFont.just, *bag);
    return bag;
}

ovak::VRefPtr<ovak::VValueBag> lleg_ShapeBag(const ovak::binaryform::OldDrawing& inDrawing)
{
    ovak::VLayoutObjectDrawingSpec spec;
    (void)ovak::binaryform::ConvertOldDrawing(inDrawing, false, spec);   // a patterned automatic fill stays plain
    return lleg_DrawingBag(spec);
}

}   // namespace

// The reader's result is handed back unchanged, here and in the other ReadLegacyRecord methods, so
// it must not be altered on the way out. Bounds and drawing start from local defaults that the
// reader fills in.
int32_t VIFFFramedObject::ReadLegacyRecord(const uint8_t* inRecord, int32_t inLength)
{
    ovak::binaryform::OldDrawing drawing;
    Rect bounds{0, 0, 0, 0};
    const int32_t used = ovak::binaryform::ReadLegacyShape(inRecord, inLength, bounds, drawing);
    LayoutObject::SetBounds(bounds);
    // The reference is replaced rather than the bag edited, so an object still holding the former
    // drawing description keeps it unchanged.
    fDescriptions.drawing = lleg_ShapeBag(drawing);
    return used;
}

// The frame comes from the chunk and the line and fill from the old drawing, converted by the same
// path as a plain shape's.
int32_t MatrixObject::ReadLegacyRecord(const uint8_t* inRecord, int32_t inLength)
{
    ovak::binaryform::OldDrawing drawing;
    ovak::binaryform::MatrixChunk chunk;
    const int32_t used = ovak::binaryform::ReadLegacyMatrix(inRecord, inLength, chunk, drawing);
    LayoutObject::SetBounds(chunk.frame.bounds);
    fRows = chunk.rows;
    fColumns = chunk.columns;
    fDescriptions.drawing = lleg_ShapeBag(drawing);
    return used;
}

int32_t GroupObject::ReadLegacyRecord(const uint8_t* inRecord, int32_t inLength)
{
    Rect bounds{0, 0, 0, 0};
    const int32_t used = ovak::binaryform::ReadLegacyGroup(inRecord, inLength, bounds);
    // The members come after the record: the bounds are the group's own.
    LayoutObject::SetBounds(bounds);
    return used;
}

// The reader splits the record over a chunk, a font and a colour pair, and the font and drawing
// descriptions are both rebuilt from it.
int32_t TextObject::ReadLegacyRecord(const uint8_t* inRecord, int32_t inLength)
{
    ovak::binaryform::TextChunk chunk;
    ovak::binaryform::LegacyFont font;
    int16_t colors[2] = {0, 0};
    const int32_t used = ovak::binaryform::ReadLegacyText(inRecord, inLength, chunk, font, colors);
    LayoutObject::SetBounds(chunk.frame.bounds);
    _SetText(chunk.text);
    fDescriptions.font = lleg_FontBag(font);
    // The order matters: colors[0] is the foreground and colors[1] the background, as
    // lleg_ColorsBag expects them.
    fDescriptions.drawing = lleg_ColorsBag(colors[0], colors[1]);
    return used;
}

int32_t ImageObject::ReadLegacyRecord(const uint8_t* inRecord, int32_t inLength)
{
    Rect bounds{0, 0, 0, 0};
    std::vector<uint8_t> data;
    const int32_t used = ovak::binaryform::ReadLegacyPicture(inRecord, inLength, bounds, data);
    // A negative result means the record was not read. Leaving here, before a member is assigned,
    // keeps the object's former bounds and picture.
    if (used < 0)
        return used;
    LayoutObject::SetBounds(bounds);
    // The record holds a legacy picture, which no codec here draws: it is
    // kept as it is.
    fData = std::move(data);
    // The test reads fData and not the local vector, whose content has just been moved away. A
    // record without picture bytes gives false.
    fLegacy = !fData.empty();
    return used;
}

// Shared by fields and variables. The entry is not const because its attributes are taken out of
// it and handed to the descriptions, so one entry serves one object.
void EditableObject::TakeLegacyEntry(ovak::binaryform::LegacyEntry& ioEntry)
{
    fDescriptions.font = lleg_FontBag(ioEntry.font);
    fDescriptions.drawing = lleg_ColorsBag(ioEntry.foreground, ioEntry.background);
    fDescriptions.SetAttributes(ioEntry.TakeAttributes());
}

int32_t FieldObject::ReadLegacyRecord(const uint8_t* inRecord, int32_t inLength)
{
    ovak::binaryform::FieldChunk chunk;
    ovak::binaryform::LegacyEntry entry;
    const int32_t used = ovak::binaryform::ReadLegacyField(inRecord, inLength, chunk, entry);
    if (used < 0)
        return used;
    TakeEditableChunk(chunk);
    // Runs after the chunk is taken, so the font, drawing and attributes of the legacy entry are
    // the ones that remain.
    TakeLegacyEntry(entry);
    fFieldNumber = chunk.fieldNumber;
    fTableNumber = chunk.tableNumber;
    fReadCurrent = false;
    return used;
}

int32_t VarObject::ReadLegacyRecord(const uint8_t* inRecord, int32_t inLength)
{
    ovak::binaryform::VariableChunk chunk;
    ovak::binaryform::LegacyEntry entry;
    const int32_t used = ovak::binaryform::ReadLegacyVariable(inRecord, inLength, chunk, entry);
    // As for a field, a failed read returns before the object is touched.
    if (used < 0)
        return used;
    TakeEditableChunk(chunk);
    TakeLegacyEntry(entry);
    fVariable = chunk.variable;
    fSubType = chunk.subtype;
    fCommand = chunk.command;
    fAction = chunk.action;
    fDataType = chunk.dataType;
    fShortcutText = chunk.shortcutText;
    fShortcutKey = chunk.shortcutKey;
    fShortcutModifiers = chunk.shortcutModifiers;
    return used;
}

// The subform record yields a frame and settings only; the font and drawing descriptions are not
// assigned here.
int32_t SubformObject::ReadLegacyRecord(const uint8_t* inRecord, int32_t inLength)
{
    ovak::binaryform::SubformChunk chunk;
    const int32_t used = ovak::binaryform::ReadLegacySubform(inRecord, inLength, chunk);
    LayoutObject::SetBounds(chunk.frame.bounds);
    fSubformFlags = chunk.flags;
    fTable = chunk.table;
    fDetailForm = chunk.detailForm;
    fListForm = chunk.listForm;
    fRowAction = chunk.rowAction;
    fEmptyAreaAction = chunk.emptyAreaAction;
    fSelectionMode = chunk.selectionMode;
    fVertical = chunk.vertical;
    return used;
}
