// The stored chunks of the shapes and groups of binary forms, and the
// writing of kept chunks. Every 16-bit and 32-bit value is written in this
// machine's byte order (the reader converts); the chunk layer checks every
// read against what remains of the chunk.
#include "formeditor/objects/VIFFLayoutObjects.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/binary/VIFFDescriptionBags.h"
#include "forms/binary/VIFFEntryAttributes.h"
#include "forms/binary/VIFFOlderListBox.h"
#include "forms/binary/VIFFVariableData.h"
#include "forms/runtime/VKeyNames.h"
#include "language/formulas/FormulaTokenize.h"
#include "platform/mac/IFFChunks.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "values/EntryAttributes8Z.h"

namespace {

constexpr int32_t kLobj_OBJG = IFF_MakeID("OBJG");
// Bit 3 of the string-encoding flags: display formats and static texts are
// UTF-8.
constexpr uint16_t kLobj_StaticTextsUTF8 = 8;

bool lobj_TextsInUTF8(const _GroupContext* inContext)
{
    const auto* frame = reinterpret_cast<const CustomClientFrame*>(inContext->clientFrame);
    return frame != nullptr && (frame->stringFlags & kLobj_StaticTextsUTF8) != 0;
}

int16_t lobj_FormVersion(const _GroupContext* inContext)
{
    const auto* frame = reinterpret_cast<const CustomClientFrame*>(inContext->clientFrame);
    return frame != nullptr ? frame->version : 0;
}

}   // namespace

int32_t VIFFChunkOfObjectType(int16_t inType)
{
    switch (inType) {
        case 2:
            return IFF_MakeID("RECT");
        case 3:
            return IFF_MakeID("RRCT");
        case 4:
            return IFF_MakeID("OVAL");
        case 6:
            return IFF_MakeID("LINE");
        case 1:
            return IFF_MakeID("FILD");
        case 5:
            return IFF_MakeID("TEXT");
        case 18:
            return IFF_MakeID("GRUP");
        case 20:
            return IFF_MakeID("GRPB");
        case 9:
            return IFF_MakeID("VAR ");
        case 11:
            return IFF_MakeID("MULT");
        default:
            return 0;
    }
}

int32_t VIFFFramedObject::ReadObject(CustomClientFrame*, _GroupContext* ioContext)
{
    int16_t edges[4] = {0, 0, 0, 0};
    int32_t err = IFFReadWords(ioContext, edges, sizeof edges);
    if (err != kIFFOkay)
        return err;
    fBounds = Rect{edges[0], edges[1], edges[2], edges[3]};
    if (ioContext->Remaining() > 0) {
        ovak::VString name;
        if ((err = ReadObjectNameFromIFF(ioContext, name)) != kIFFOkay)
            return err;
        fName = name;
    }
    if (ioContext->Remaining() > 0) {
        int32_t look = 0;
        int16_t appearance = 0;
        if ((err = IFF_ReadInt32(ioContext, look)) != kIFFOkay ||
            (err = IFF_ReadInt16(ioContext, appearance)) != kIFFOkay)
            return err;
        // Only the low 16 bits of the stored look are used.
        _SetLookAndProc(int16_t(uint16_t(uint32_t(look) & 0xFFFFu)));
        fAppearance = appearance;
    }
    // Each flag byte is there only while the chunk goes on.
    uint8_t flags[5] = {fResizing, uint8_t(fLayer), fListRowVisibility, uint8_t(fInvisible), uint8_t(fUserObject)};
    for (uint8_t& flag : flags) {
        if (ioContext->Remaining() <= 0)
            break;
        if ((err = IFF_ReadInt8(ioContext, flag)) != kIFFOkay)
            return err;
    }
    fResizing = flags[0];
    SetLayer(flags[1]);
    fListRowVisibility = flags[2];
    fInvisible = flags[3] != 0;
    fUserObject = flags[4] != 0;
    return kIFFOkay;
}

int32_t VIFFFramedObject::WriteFramedChunk(_GroupContext* ioContext)
{
    const int32_t tag = VIFFChunkOfObjectType(fType);
    if (tag == 0)
        return kIFFClientError;
    const int16_t edges[4] = {fBounds.top, fBounds.left, fBounds.bottom, fBounds.right};
    const int32_t look = fLook;
    const uint8_t flags[5] = {fResizing, uint8_t(fLayer), fListRowVisibility, uint8_t(fInvisible ? 1 : 0),
                              uint8_t(fUserObject ? 1 : 0)};
    int32_t err = PutCkHdr(ioContext, tag, kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, edges, sizeof edges);
    if (err == kIFFOkay)
        err = WriteObjectNameToIFF(ioContext, fName);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &look, sizeof look);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &fAppearance, sizeof fAppearance);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, flags, sizeof flags);
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    return err;
}

int32_t VIFFFramedObject::WriteObject(_GroupContext* ioContext) { return WriteFramedChunk(ioContext); }

int32_t GroupObject::WriteObject(_GroupContext* ioContext)
{
    int32_t err = WriteFramedChunk(ioContext);
    // An empty "OBJG" would make the reader drop the group.
    if (err != kIFFOkay || GetFirst() == nullptr)
        return err;
    _GroupContext members;
    if ((err = StartWGroup(ioContext, kIFF_FORM, kIFFSizeUnknown, kLobj_OBJG, &members)) != kIFFOkay)
        return err;
    for (LayoutObject* o = GetFirst(); o != nullptr && err == kIFFOkay; o = o->GetNextObject())
        err = VIFFWriteObjectAndThemes(&members, o);
    if (err == kIFFOkay)
        err = EndWGroup(&members);
    return err;
}

void TextObject::SetRotation(int16_t inRotation)
{
    if (inRotation == 0 || inRotation == 90 || inRotation == 180 || inRotation == 270)
        fRotation = inRotation;
}

int32_t TextObject::ReadObject(CustomClientFrame*, _GroupContext* ioContext)
{
    int16_t edges[4] = {0, 0, 0, 0};
    uint8_t pattern[8];
    uint8_t opaque = 0;
    int32_t length = 0;
    int32_t err = IFFReadWords(ioContext, edges, sizeof edges);
    if (err == kIFFOkay)
        err = IFFReadBytes(ioContext, pattern, sizeof pattern);
    if (err == kIFFOkay)
        err = IFF_ReadInt8(ioContext, opaque);
    if (err == kIFFOkay)
        err = IFF_ReadInt32(ioContext, length);
    if (err != kIFFOkay)
        return err;
    // The text's length is checked before anything is allocated for it.
    if (length < 0 || length > ioContext->Remaining())
        return kIFFShortChunk;
    fBounds = Rect{edges[0], edges[1], edges[2], edges[3]};
    if (lobj_FormVersion(ioContext) <= 3)
        fTransparent = opaque == 0;
    fText.Clear();
    if (length > 0) {
        std::vector<uint8_t> bytes(size_t(length), 0);
        if ((err = IFFReadBytes(ioContext, bytes.data(), length)) != kIFFOkay)
            return err;
        if (lobj_TextsInUTF8(ioContext))
            fText.FromUTF8(reinterpret_cast<const char*>(bytes.data()), ovak::VSize(length));
        else if (!MacStringToVString(bytes.data(), length, fText))
            fText.Clear();
    }
    // The fields that follow are there only while the chunk goes on; the
    // look and appearance only after the two colours of older forms.
    auto more = [ioContext] { return ioContext->Remaining() > 0; };
    if (more()) {
        ovak::VString name;
        if ((err = ReadObjectNameFromIFF(ioContext, name)) != kIFFOkay)
            return err;
        fName = name;
    }
    if (more() && (err = IFF_ReadInt8(ioContext, fResizing)) != kIFFOkay)
        return err;
    bool colors = false;
    if (more()) {
        int32_t legacy[2] = {0, 0};
        if ((err = IFFReadLongs(ioContext, legacy, sizeof legacy)) != kIFFOkay)
            return err;
        colors = true;
    }
    if (colors && more()) {
        int32_t look = 0;
        if ((err = IFF_ReadInt32(ioContext, look)) != kIFFOkay ||
            (err = IFF_ReadInt16(ioContext, fAppearance)) != kIFFOkay)
            return err;
        _SetLookAndProc(int16_t(uint16_t(uint32_t(look) & 0xFFFFu)));
    }
    uint8_t flags[4] = {uint8_t(fLayer), fListRowVisibility, uint8_t(fInvisible), uint8_t(fUserObject)};
    for (uint8_t& flag : flags) {
        if (!more())
            break;
        if ((err = IFF_ReadInt8(ioContext, flag)) != kIFFOkay)
            return err;
    }
    SetLayer(flags[0]);
    fListRowVisibility = flags[1];
    fInvisible = flags[2] != 0;
    fUserObject = flags[3] != 0;
    if (ioContext->Remaining() >= 2) {
        int16_t rotation = 0;
        if ((err = IFF_ReadInt16(ioContext, rotation)) != kIFFOkay)
            return err;
        SetRotation(rotation);
    }
    return kIFFOkay;
}

int32_t TextObject::WriteObject(_GroupContext* ioContext)
{
    const int16_t edges[4] = {fBounds.top, fBounds.left, fBounds.bottom, fBounds.right};
    // The pattern, opaque flag and colours of older forms are written 0:
    // the drawing description says it all.
    const uint8_t legacy[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    const int32_t colors[2] = {0, 0};
    std::string text;
    if (lobj_TextsInUTF8(ioContext)) {
        text = fText.ToStdString();
    } else if (char** handle = nullptr; VStringTo8ZTextHandle(fText, &handle) == 0) {
        if (handle != nullptr) {
            text.assign(*handle, size_t(GetHandleSize(handle)));
            effhandle(handle);
        }
    } else {
        return -36;   // memory
    }
    const int32_t length = int32_t(text.size());
    const int32_t look = fLook;
    const uint8_t flags[4] = {uint8_t(fLayer), fListRowVisibility, uint8_t(fInvisible ? 1 : 0),
                              uint8_t(fUserObject ? 1 : 0)};
    int32_t err = PutCkHdr(ioContext, VIFFChunkOfObjectType(GetObjectType()), kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, edges, sizeof edges);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, legacy, sizeof legacy);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &length, sizeof length);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, text.data(), length);
    if (err == kIFFOkay)
        err = WriteObjectNameToIFF(ioContext, fName);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &fResizing, 1);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, colors, sizeof colors);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &look, sizeof look);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &fAppearance, sizeof fAppearance);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, flags, sizeof flags);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &fRotation, sizeof fRotation);
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    return err;
}

// ---- Editable objects

namespace {

// Reads a value only while the chunk has bytes left.
template <class T>
int32_t lobj_ReadIfAny(_GroupContext* ioContext, T& ioValue)
{
    if (ioContext->Remaining() <= 0)
        return kIFFOkay;
    if constexpr (sizeof(T) == 1)
        return IFF_ReadInt8(ioContext, reinterpret_cast<uint8_t&>(ioValue));
    else if constexpr (sizeof(T) == 2)
        return IFF_ReadInt16(ioContext, reinterpret_cast<int16_t&>(ioValue));
    else
        return IFF_ReadInt32(ioContext, reinterpret_cast<int32_t&>(ioValue));
}

int32_t lobj_ReadStringIfAny(_GroupContext* ioContext, ovak::VString& ioText)
{
    return ioContext->Remaining() > 0 ? ReadVStringFromIFF(ioContext, ioText) : kIFFOkay;
}

// Writes values one after another, stopping at the first failure.
struct lobj_Out {
    _GroupContext* context;
    int32_t err = kIFFOkay;
    template <class T>
    lobj_Out& operator<<(const T& inValue)
    {
        if (err == kIFFOkay)
            err = IFFWriteBytes(context, &inValue, int32_t(sizeof inValue));
        return *this;
    }
    lobj_Out& String(const ovak::VString& inText)
    {
        if (err == kIFFOkay)
            err = WriteVStringToIFF(context, inText, false);
        return *this;
    }
};

}   // namespace

uint8_t EditableObject::GetFlagsByte() const
{
    return uint8_t((fFocusable ? 1 : 0) | (fFlag248 ? 2 : 0) | (fDraggable ? 4 : 0) | (fDroppable ? 8 : 0) |
                   (fHideFocusRing ? 16 : 0));
}

void EditableObject::SetFlagsByte(uint8_t inFlags)
{
    fFocusable = (inFlags & 1) != 0;
    fFlag248 = (inFlags & 2) != 0;
    fDraggable = (inFlags & 4) != 0;
    fDroppable = (inFlags & 8) != 0;
    fHideFocusRing = (inFlags & 16) != 0;
}

int32_t EditableObject::ReadEditableHead(_GroupContext* ioContext)
{
    int16_t edges[4] = {0, 0, 0, 0};
    uint8_t flags[2] = {0, 0};
    int16_t words[3] = {0, 0, 0};
    int32_t err = IFFReadWords(ioContext, edges, sizeof edges);
    // The two flag bytes stay as they were written, whatever the order.
    if (err == kIFFOkay)
        err = IFFReadBytes(ioContext, flags, 2);
    if (err == kIFFOkay)
        err = IFFReadWords(ioContext, words, sizeof words);
    if (err == kIFFOkay)
        err = IFFReadPaddedPString(ioContext, fFormat.bytes);
    if (err != kIFFOkay)
        return err;
    fBounds = Rect{edges[0], edges[1], edges[2], edges[3]};
    fSpellCheck = flags[0];
    fPrintFrameFixed = flags[1];
    fStoredWord = words[0];
    fNumProc = words[2];
    // A format text of a form of legacy texts is taken to UTF-8.
    if (!lobj_TextsInUTF8(ioContext) && fFormat.bytes[0] != 0 && DisplayFormatIsString(fFormat)) {
        ovak::VString text;
        if (MacStringToVString(fFormat.bytes + 1, fFormat.bytes[0], text))
            VStringToDisplayFormat(text, fFormat);
    }
    return kIFFOkay;
}

int32_t EditableObject::WriteObjectWithKind(_GroupContext* ioContext, int32_t inTag)
{
    const int16_t edges[4] = {fBounds.top, fBounds.left, fBounds.bottom, fBounds.right};
    const int16_t legacy[2] = {0, 0};   // the old tip and method numbers
    const uint8_t length = fFormat.bytes[0];
    int32_t err = PutCkHdr(ioContext, inTag, kIFFSizeUnknown);
    lobj_Out out{ioContext, err};
    out << edges << fSpellCheck << fPrintFrameFixed << fStoredWord << legacy;
    if (out.err == kIFFOkay)
        out.err = IFFWriteBytes(ioContext, fFormat.bytes, 1 + length);
    // The format is padded to an even count.
    if (out.err == kIFFOkay && (length + 1) % 2 != 0)
        out << uint8_t(0);
    return out.err;
}

int32_t FieldObject::ReadObject(CustomClientFrame*, _GroupContext* ioContext)
{
    int32_t err = ReadEditableHead(ioContext);
    if (err != kIFFOkay)
        return err;
    // Fields 1 to 4 as one block of words.
    uint8_t numbers[6] = {0, 0, 0, 0, 0, 0};
    if ((err = IFFReadWords(ioContext, numbers, sizeof numbers)) != kIFFOkay)
        return err;
    std::memcpy(&fFieldNumber, numbers, 2);
    std::memcpy(&fTableNumber, numbers + 2, 2);
    const uint8_t selector = numbers[4];
    fStoredByte = numbers[5];
    fLook = fAppearance = 0;
    if (ioContext->Remaining() > 0) {
        int32_t look = 0;
        if ((err = IFF_ReadInt32(ioContext, look)) != kIFFOkay ||
            (err = IFF_ReadInt16(ioContext, fAppearance)) != kIFFOkay)
            return err;
        _SetLookAndProc(int16_t(uint16_t(uint32_t(look) & 0xFFFFu)));
    }
    if (ioContext->Remaining() > 0) {
        ovak::VString name;
        if ((err = ReadObjectNameFromIFF(ioContext, name)) != kIFFOkay)
            return err;
        fName = name;
    }
    bool eventsRead = false;
    if (ioContext->Remaining() > 0) {
        int32_t low = 0;
        if ((err = IFF_ReadInt32(ioContext, low)) != kIFFOkay)
            return err;
        fScriptFlags = uint32_t(low);
        eventsRead = true;
    }
    uint8_t flags = GetFlagsByte();
    int32_t oldTip = 0;
    if ((err = lobj_ReadIfAny(ioContext, flags)) != kIFFOkay ||
        (err = lobj_ReadIfAny(ioContext, fResizing)) != kIFFOkay ||
        (err = lobj_ReadIfAny(ioContext, fVerticalScrollBar)) != kIFFOkay ||
        (err = lobj_ReadIfAny(ioContext, oldTip)) != kIFFOkay)
        return err;
    SetFlagsByte(flags);
    if (oldTip != 0)
        fHelpTip = ovak::AdoptRef(ovak::VTipRef::CreateOldTipRef(oldTip));
    uint8_t layer = uint8_t(fLayer);
    if ((err = lobj_ReadIfAny(ioContext, fTransparent)) != kIFFOkay ||
        (err = lobj_ReadIfAny(ioContext, fDialect)) != kIFFOkay ||
        (err = lobj_ReadIfAny(ioContext, fHorizontalScrollBar)) != kIFFOkay ||
        (err = lobj_ReadIfAny(ioContext, layer)) != kIFFOkay)
        return err;
    if (fDialect == -2)
        fDialect = 0;
    SetLayer(layer);
    if (ioContext->Remaining() >= 4) {
        if ((err = ovak::binaryform::ReadEventFlags(ioContext, fScriptFlags)) != kIFFOkay)
            return err;
        eventsRead = true;
    }
    uint8_t marks[3] = {fListRowVisibility, uint8_t(fInvisible), uint8_t(fUserObject)};
    for (uint8_t* b : {&marks[0], &marks[1], &marks[2], &fFlag515, &fFlag516, &fMirrorPicture})
        if ((err = lobj_ReadIfAny(ioContext, *b)) != kIFFOkay)
            return err;
    fListRowVisibility = marks[0];
    fInvisible = marks[1] != 0;
    fUserObject = marks[2] != 0;
    bool current = false;
    if (ioContext->Remaining() > 0) {
        if ((err = IFF_ReadInt32(ioContext, fNumProc)) != kIFFOkay)
            return err;
        uint8_t reserved = 0;
        for (uint8_t* b : {&fStyledText, &fContextMenu, &fAutoDrop, &reserved, &fAutoDrag})
            if ((err = lobj_ReadIfAny(ioContext, *b)) != kIFFOkay)
                return err;
        // The help tip is read whenever the method number was.
        ovak::VTipRef* tip = ovak::VTipRef::CreateFromIFF(ioContext, err);
        if (err != kIFFOkay)
            return err;
        fHelpTip = ovak::AdoptRef(tip);
        current = true;
    }
    if (current) {
        uint8_t choice = uint8_t(fChoice562);
        for (uint8_t* b : {&fWordWrap, &fMultiline, &fFocusableText})
            if ((err = lobj_ReadIfAny(ioContext, *b)) != kIFFOkay)
                return err;
        if ((err = lobj_ReadStringIfAny(ioContext, fEntryFilter)) != kIFFOkay ||
            (err = lobj_ReadStringIfAny(ioContext, fDefaultValue)) != kIFFOkay)
            return err;
        for (uint8_t* b : {&fStoreDefaultStyle, &fShowSelection, &fFlag560, &choice})
            if ((err = lobj_ReadIfAny(ioContext, *b)) != kIFFOkay)
                return err;
        fChoice562 = int16_t((uint16_t(fChoice562) & 0xFF00u) | choice);
        if ((err = lobj_ReadIfAny(ioContext, fTextAngle)) != kIFFOkay ||
            (err = lobj_ReadStringIfAny(ioContext, fPlaceHolder)) != kIFFOkay ||
            (err = lobj_ReadIfAny(ioContext, fModifiableByPicker)) != kIFFOkay)
            return err;
    }
    // Without a stored event set a field takes the default events of its
    // kind of selector.
    if (!eventsRead)
        fScriptFlags = DfltScriptFlags(0, selector);
    return kIFFOkay;
}

int32_t FieldObject::WriteObject(_GroupContext* ioContext)
{
    lobj_Out out{ioContext, WriteObjectWithKind(ioContext, VIFFChunkOfObjectType(GetObjectType()))};
    const uint8_t selector = 0;
    const int32_t look = fLook, oldTip = 0, eventLength = 8;
    const uint32_t events[2] = {uint32_t(fScriptFlags), uint32_t(fScriptFlags >> 32)};
    const uint8_t flags = GetFlagsByte(), layer = uint8_t(fLayer), invisible = fInvisible ? 1 : 0,
                  user = fUserObject ? 1 : 0, reserved = 0, choice = uint8_t(fChoice562);
    out << fFieldNumber << fTableNumber << selector << fStoredByte << look << fAppearance;
    if (out.err == kIFFOkay)
        out.err = WriteObjectNameToIFF(ioContext, fName);
    out << events[0] << flags << fResizing << fVerticalScrollBar << oldTip << fTransparent << fDialect
        << fHorizontalScrollBar << layer << eventLength << events << fListRowVisibility << invisible << user << fFlag515
        << fFlag516 << fMirrorPicture << fNumProc << fStyledText << fContextMenu << fAutoDrop << reserved << fAutoDrag;
    if (out.err == kIFFOkay)
        out.err = ovak::VTipRef::SaveToIFF(ioContext, fHelpTip.Get());
    out << fWordWrap << fMultiline << fFocusableText;
    out.String(fEntryFilter).String(fDefaultValue);
    out << fStoreDefaultStyle << fShowSelection << fFlag560 << choice << fTextAngle;
    out.String(fPlaceHolder);
    out << fModifiableByPicker;
    if (out.err == kIFFOkay)
        out.err = PutCkEnd(ioContext);
    return out.err;
}

// ---- Variable objects

namespace {

constexpr int32_t kLobj_DfPr = IFF_MakeID("DfPr");
constexpr int32_t kLobj_DfSt = IFF_MakeID("DfSt");
constexpr int32_t kLobj_Calc = IFF_MakeID("Calc");
// Bit 0 of the string-encoding flags: the database stores Unicode tokens
// (the packer writes 15 then, 8 otherwise).
constexpr uint16_t kLobj_UnicodeTokens = 1;
// The name block holds a Pascal string of at most this many bytes.
constexpr int kLobj_MaxNameBlock = 254;

bool lobj_NoCommandSubtype(int32_t inSubtype)
{
    return inSubtype == 3 || inSubtype == 4 || inSubtype == 9 || inSubtype == 19 || inSubtype == 20;
}

}   // namespace

VarObject::VarObject() { fAction.SetNull(true); }

int VarObject::GetObjectKind() const { return ovak::binaryform::VariableKind(fSubType); }

void VarObject::GetStoredAction(ovak::VString& outAction, int32_t& outCommand) const
{
    outAction = fAction;
    outCommand = fCommand;
    if (!fAction.IsNull()) {
        uint8_t code = 0;
        outCommand = ovak::V8ZActionManager::MapActionToCommand(fAction, code) ? code : 0;
        return;
    }
    if (fCommand != 0 && lobj_NoCommandSubtype(fSubType)) {
        outCommand = 0;
        return;
    }
    ovak::VString mapped;
    if (fCommand > 0 && fCommand <= 255 && ovak::V8ZActionManager::MapCommandToAction(uint8_t(fCommand), mapped))
        outAction = mapped;
}

int32_t VarObject::ReadObject(CustomClientFrame*, _GroupContext* ioContext)
{
    int32_t err = ReadEditableHead(ioContext);
    if (err != kIFFOkay)
        return err;
    // The name block: a Pascal string in the legacy encoding, padded to the
    // block's length.
    uint8_t blockLength = 0;
    if ((err = IFF_ReadInt8(ioContext, blockLength)) != kIFFOkay)
        return err;
    if (blockLength > ioContext->Remaining())
        return kIFFShortChunk;
    uint8_t block[256] = {0};
    if (blockLength > 0 && (err = IFFReadBytes(ioContext, block, blockLength)) != kIFFOkay)
        return err;
    fVariable.Clear();
    const int nameLength = std::min<int>(block[0], blockLength > 0 ? blockLength - 1 : 0);
    if (nameLength > 0 && !MacStringToVString(block + 1, nameLength, fVariable))
        fVariable.Clear();
    // Subtype, command, six bytes and the legacy shortcut, as one block.
    uint8_t bytes[6] = {0, 0, 0, 0, 0, 0};
    int16_t shortcut = 0, modifiers = 0;
    if ((err = IFF_ReadInt32(ioContext, fSubType)) != kIFFOkay ||
        (err = IFF_ReadInt32(ioContext, fCommand)) != kIFFOkay ||
        (err = IFFReadBytes(ioContext, bytes, sizeof bytes)) != kIFFOkay ||
        (err = IFF_ReadInt16(ioContext, shortcut)) != kIFFOkay ||
        (err = IFF_ReadInt16(ioContext, modifiers)) != kIFFOkay)
        return err;
    fSplitterMode = bytes[2];
    const uint8_t selector = bytes[4];
    // The legacy character is the byte the writing machine put first.
    const uint16_t key = uint16_t(shortcut);
    const bool writerBig = (std::endian::native == std::endian::big) != ioContext->swapped;
    const uint8_t legacyKey = uint8_t(writerBig ? key >> 8 : key & 0xFF);
    const uint8_t legacyKeyCode = uint8_t(writerBig ? key & 0xFF : key >> 8);
    if (fSubType == 5)
        fSubType = 26;
    if (bytes[0] != 0) {
        ovak::VString marked("<>");
        fVariable = marked.AppendString(fVariable);
    } else if (fVariable.GetLength() > 1 && fVariable.GetUniChar(1) == 0x25CA) {
        ovak::VString marked("<>"), rest;
        fVariable.GetSubString(2, fVariable.GetLength() - 1, rest);
        fVariable = marked.AppendString(rest);
    }
    auto more = [ioContext] { return ioContext->Remaining() > 0; };
    fLook = fAppearance = 0;
    if (more()) {
        int32_t look = 0;
        if ((err = IFF_ReadInt32(ioContext, look)) != kIFFOkay ||
            (err = IFF_ReadInt16(ioContext, fAppearance)) != kIFFOkay)
            return err;
        _SetLookAndProc(int16_t(uint16_t(uint32_t(look) & 0xFFFFu)));
    }
    fAction.SetNull(true);
    if (more()) {
        ovak::VString name;
        if ((err = ReadObjectNameFromIFF(ioContext, name)) != kIFFOkay)
            return err;
        fName = name;
    }
    bool eventsRead = false;
    if (more()) {
        int32_t low = 0;
        if ((err = IFF_ReadInt32(ioContext, low)) != kIFFOkay)
            return err;
        fScriptFlags = uint32_t(low);
        eventsRead = true;
    }
    uint8_t flags = GetFlagsByte();
    int32_t oldTip = 0;
    if ((err = lobj_ReadIfAny(ioContext, flags)) != kIFFOkay ||
        (err = lobj_ReadIfAny(ioContext, fResizing)) != kIFFOkay ||
        (err = lobj_ReadIfAny(ioContext, fVerticalScrollBar)) != kIFFOkay ||
        (err = lobj_ReadIfAny(ioContext, oldTip)) != kIFFOkay)
        return err;
    SetFlagsByte(flags);
    if (oldTip != 0 && !fHelpTip)
        fHelpTip = ovak::AdoptRef(ovak::VTipRef::CreateOldTipRef(oldTip));
    if ((err = lobj_ReadIfAny(ioContext, fTransparent)) != kIFFOkay ||
        (err = lobj_ReadIfAny(ioContext, fDialect)) != kIFFOkay ||
        (err = lobj_ReadIfAny(ioContext, fNoScrollBars)) != kIFFOkay)
        return err;
    if (fDialect == -2)
        fDialect = 0;
    const bool presenceRead = more();
    uint8_t presence = 0, layer = uint8_t(fLayer);
    if ((err = lobj_ReadIfAny(ioContext, presence)) != kIFFOkay ||
        (err = lobj_ReadIfAny(ioContext, fHorizontalScrollBar)) != kIFFOkay ||
        (err = lobj_ReadIfAny(ioContext, layer)) != kIFFOkay)
        return err;
    SetLayer(layer);
    if (ioContext->Remaining() >= 4) {
        if ((err = ovak::binaryform::ReadEventFlags(ioContext, fScriptFlags)) != kIFFOkay)
            return err;
        eventsRead = true;
    }
    uint8_t marks[3] = {fListRowVisibility, uint8_t(fInvisible), uint8_t(fUserObject)};
    for (uint8_t* b : {&marks[0], &fThreeStates, &marks[1], &marks[2], &fFlag515, &fFlag516})
        if ((err = lobj_ReadIfAny(ioContext, *b)) != kIFFOkay)
            return err;
    fListRowVisibility = marks[0];
    fInvisible = marks[1] != 0;
    fUserObject = marks[2] != 0;
    const bool dataTypeRead = more();
    if ((err = lobj_ReadIfAny(ioContext, fDataType)) != kIFFOkay ||
        (err = lobj_ReadIfAny(ioContext, fMirrorPicture)) != kIFFOkay)
        return err;
    bool current = false;
    if (more()) {
        if ((err = IFF_ReadInt32(ioContext, fNumProc)) != kIFFOkay)
            return err;
        uint8_t reserved = 0;
        for (uint8_t* b : {&fStyledText, &fContextMenu, &fAutoDrop, &reserved, &fAutoDrag})
            if ((err = lobj_ReadIfAny(ioContext, *b)) != kIFFOkay)
                return err;
        // The help tip is read whenever the method number was.
        ovak::VTipRef* tip = ovak::VTipRef::CreateFromIFF(ioContext, err);
        if (err != kIFFOkay)
            return err;
        if (tip != nullptr)
            fHelpTip = ovak::AdoptRef(tip);
        current = true;
    }
    if (current) {
        uint8_t choice = uint8_t(fChoice562);
        for (uint8_t* b : {&fWordWrap, &fMultiline, &fFocusableText})
            if ((err = lobj_ReadIfAny(ioContext, *b)) != kIFFOkay)
                return err;
        if ((err = lobj_ReadStringIfAny(ioContext, fEntryFilter)) != kIFFOkay ||
            (err = lobj_ReadStringIfAny(ioContext, fDefaultValue)) != kIFFOkay)
            return err;
        for (uint8_t* b : {&fStoreDefaultStyle, &fShowSelection, &fFlag560, &choice})
            if ((err = lobj_ReadIfAny(ioContext, *b)) != kIFFOkay)
                return err;
        fChoice562 = int16_t((uint16_t(fChoice562) & 0xFF00u) | choice);
        if ((err = lobj_ReadStringIfAny(ioContext, fShortcutText)) != kIFFOkay ||
            (err = lobj_ReadIfAny(ioContext, fShortcutKey)) != kIFFOkay ||
            (err = lobj_ReadIfAny(ioContext, fShortcutModifiers)) != kIFFOkay ||
            (err = lobj_ReadIfAny(ioContext, fMemorizeValue)) != kIFFOkay ||
            (err = lobj_ReadIfAny(ioContext, fTextAngle)) != kIFFOkay ||
            (err = lobj_ReadStringIfAny(ioContext, fPlaceHolder)) != kIFFOkay ||
            (err = lobj_ReadIfAny(ioContext, fModifiableByPicker)) != kIFFOkay)
            return err;
        if (more() && (err = ReadVStringFromIFF(ioContext, fAction)) != kIFFOkay)
            return err;
    }
    // The action and its command number as they are stored from now on.
    GetStoredAction(fAction, fCommand);
    if (!dataTypeRead) {
        // Older chunks give no data type: the display format tells it.
        if (fSubType == 15)
            fSubType = 0;
        const int16_t kind = ovak::binaryform::VariableKind(fSubType);
        if (kind == 13 || kind == 25 || kind == 27 || kind == 28 || kind == 31)
            fDataType = ovak::binaryform::GuessDataType(fFormat.bytes, fDataType, fVerticalScrollBar != 0);
        fDataType = ovak::binaryform::DataTypeOfKind(fSubType, fDataType);
    }
    if (fSubType == 23) {
        // A hierarchical list of a chunk older than the presence marker.
        if (!presenceRead && fAppearance == 0)
            fAppearance = 1;
        if (!current) {
            fVerticalScrollBar = 1;
            fTransparent = 0;
        }
    }
    if (!eventsRead)
        fScriptFlags = DfltScriptFlags(uint8_t(fSubType), selector == 0 ? 1 : 0);
    if (!current) {
        const int32_t s = fSubType;
        if ((s == 0 || s == 1) && (fVerticalScrollBar != 0 || fHorizontalScrollBar != 0))
            fTransparent = 0;
        if ((s == 0 || s == 1 || s == 25) && fDataType != 3 && fDataType != 10) {
            // Texts drag and drop by themselves in every structure version
            // this system opens (all of them after version 14).
            fAutoDrag = 1;
            fAutoDrop = 1;
        }
    }
    if ((!fShortcutText.IsEmpty() && !fShortcutText.IsNull()) || fShortcutKey != 0) {
        // A current shortcut wins over the legacy one.
    } else if (legacyKey != 0) {
        const unsigned char text[1] = {legacyKey};
        if (!MacStringToVString(text, 1, fShortcutText))
            fShortcutText.Clear();
        fShortcutKey = int32_t(MacKeyCodeToKeyCode(legacyKeyCode));
        fShortcutModifiers = ovak::binaryform::LegacyShortcutModifiers(uint16_t(modifiers));
    }
    return kIFFOkay;
}

int32_t VarObject::WriteObject(_GroupContext* ioContext)
{
    lobj_Out out{ioContext, WriteObjectWithKind(ioContext, VIFFChunkOfObjectType(GetObjectType()))};
    // The name block: the variable's first bytes in the legacy encoding
    // (the "Calc" chunk holds its whole text), at least 8 bytes long.
    uint8_t block[256] = {0};
    // A longer name is cut.
    (void)VStringToMacPString(fVariable, block, kLobj_MaxNameBlock + 1);
    if (block[0] > kLobj_MaxNameBlock)
        block[0] = kLobj_MaxNameBlock;
    const uint8_t blockLength = uint8_t(std::max<int>(8, block[0] + 1));
    for (int i = block[0] + 1; i < blockLength; ++i)
        block[i] = 0;
    ovak::VString action;
    int32_t command = 0;
    GetStoredAction(action, command);
    const uint8_t fixedBytes[6] = {0, 0, fSplitterMode, 0, 0, 0};
    const int16_t legacyShortcut[2] = {0, 0};
    const int32_t look = fLook, oldTip = 0, eventLength = 8;
    const uint32_t events[2] = {uint32_t(fScriptFlags), uint32_t(fScriptFlags >> 32)};
    const uint8_t flags = GetFlagsByte(), layer = uint8_t(fLayer), invisible = fInvisible ? 1 : 0,
                  user = fUserObject ? 1 : 0, reserved = 0, presence = 1, choice = uint8_t(fChoice562);
    out << blockLength;
    if (out.err == kIFFOkay)
        out.err = IFFWriteBytes(ioContext, block, blockLength);
    out << fSubType << command << fixedBytes << legacyShortcut << look << fAppearance;
    if (out.err == kIFFOkay)
        out.err = WriteObjectNameToIFF(ioContext, fName);
    out << events[0] << flags << fResizing << fVerticalScrollBar << oldTip << fTransparent << fDialect << fNoScrollBars
        << presence << fHorizontalScrollBar << layer << eventLength << events << fListRowVisibility << fThreeStates
        << invisible << user << fFlag515 << fFlag516 << fDataType << fMirrorPicture << fNumProc << fStyledText
        << fContextMenu << fAutoDrop << reserved << fAutoDrag;
    if (out.err == kIFFOkay)
        out.err = ovak::VTipRef::SaveToIFF(ioContext, fHelpTip.Get());
    out << fWordWrap << fMultiline << fFocusableText;
    out.String(fEntryFilter).String(fDefaultValue);
    out << fStoreDefaultStyle << fShowSelection << fFlag560 << choice;
    out.String(fShortcutText);
    out << fShortcutKey << fShortcutModifiers << fMemorizeValue << fTextAngle;
    out.String(fPlaceHolder);
    out << fModifiableByPicker;
    if (out.err == kIFFOkay)
        out.err = WriteVStringToIFF(ioContext, action, true);
    if (out.err == kIFFOkay)
        out.err = PutCkEnd(ioContext);
    if (out.err == kIFFOkay)
        out.err = WriteDataChunks(ioContext);
    return out.err;
}

bool VarObject::TakesDataChunk(int32_t inTag)
{
    return inTag == kLobj_DfPr || inTag == kLobj_DfSt || inTag == kLobj_Calc;
}

int32_t VarObject::ReadDataChunk(_GroupContext* ioContext)
{
    const int32_t tag = ioContext->chunkId;
    if (tag == kLobj_Calc)
        return ovak::binaryform::ReadFormulaText(ioContext, lobj_FormVersion(ioContext), nullptr, fVariable);
    // The chunk layer has checked the size against what the form holds.
    std::vector<uint8_t> data(size_t(ioContext->Remaining()), 0);
    if (!data.empty()) {
        const int32_t err = IFFReadBytes(ioContext, data.data(), int32_t(data.size()));
        if (err != kIFFOkay)
            return err;
    }
    if (tag == kLobj_DfPr)
        fCustomProps = std::move(data);
    else if (tag == kLobj_DfSt &&
             !ovak::binaryform::ReadDefaultValues(data.data(), data.size(), ioContext->swapped, fDefaultValues))
        fDefaultValues.Clear();
    return kIFFOkay;
}

int32_t VarObject::WriteDataChunks(_GroupContext* ioContext) const
{
    int32_t err = kIFFOkay;
    if (fSubType == 11) {
        if (!fCustomProps.empty())
            err = PutCk(ioContext, kLobj_DfPr, int32_t(fCustomProps.size()), fCustomProps.data());
    } else if (!fDefaultValues.IsEmpty()) {
        std::vector<uint8_t> data;
        if (!ovak::binaryform::WriteDefaultValues(fDefaultValues, data))
            return -36;   // memory
        err = PutCk(ioContext, kLobj_DfSt, int32_t(data.size()), data.data());
    }
    if (err != kIFFOkay || fVariable.IsEmpty())
        return err;
    // The formula of the variable: a text that does not tokenize gets no
    // chunk, nor, without Unicode tokens, a lone variable whose name the
    // name block holds whole.
    calcrec** formula = wTokenize(nullptr, fVariable, nullptr, false, false);
    if (formula == nullptr)
        return kIFFOkay;
    const auto* frame = reinterpret_cast<const CustomClientFrame*>(ioContext->clientFrame);
    uint8_t block[kLobj_MaxNameBlock + 1];
    bool write = true;
    if ((frame == nullptr || (frame->stringFlags & kLobj_UnicodeTokens) == 0) &&
        VStringToMacPString(fVariable, block, sizeof block)) {
        const champoper* first = nullptr;
        const champoper* second = nullptr;
        short position = 0;
        get2champ(formula, &first, &position);
        get2champ(formula, &second, &position);
        write = !((first->kind == variab || first->kind == globglobvar || first->kind == localvar) &&
                  second->kind == plusrien);
    }
    if (write)
        err = PutCk(ioContext, kLobj_Calc, int32_t(GetHandleSize(reinterpret_cast<char**>(formula))), *formula);
    DisposeFormula(formula);
    return err;
}

// ---- Subforms

namespace {

// A Pascal string of the Mac character set, unpadded.
int32_t lobj_ReadMacPString(_GroupContext* ioContext, ovak::VString& outText)
{
    uint8_t bytes[256] = {0};
    int32_t err = IFF_ReadInt8(ioContext, bytes[0]);
    if (err != kIFFOkay)
        return err;
    if (bytes[0] > ioContext->Remaining())
        return kIFFShortChunk;
    if (bytes[0] > 0 && (err = IFFReadBytes(ioContext, bytes + 1, bytes[0])) != kIFFOkay)
        return err;
    outText.Clear();
    if (bytes[0] > 0 && !MacStringToVString(bytes + 1, bytes[0], outText))
        outText.Clear();
    return kIFFOkay;
}

int32_t lobj_WriteMacPString(_GroupContext* ioContext, const ovak::VString& inText)
{
    unsigned char bytes[256] = {0};
    if (!VStringToMacPString(inText, bytes, sizeof bytes))
        bytes[0] = 0;
    return IFFWriteBytes(ioContext, bytes, 1 + bytes[0]);
}

}   // namespace

int32_t SubformObject::ReadObject(CustomClientFrame*, _GroupContext* ioContext)
{
    int16_t edges[4] = {0, 0, 0, 0};
    int32_t look = 0;
    int16_t flags = 0;
    ovak::VString name;
    int32_t err = IFFReadWords(ioContext, edges, sizeof edges);
    if (err == kIFFOkay)
        err = ReadObjectNameFromIFF(ioContext, name);
    if (err == kIFFOkay)
        err = IFF_ReadInt32(ioContext, look);
    if (err == kIFFOkay)
        err = IFF_ReadInt16(ioContext, fAppearance);
    if (err == kIFFOkay)
        err = IFF_ReadInt16(ioContext, flags);
    if (err == kIFFOkay)
        err = IFF_ReadInt16(ioContext, fTable);
    if (err == kIFFOkay)
        err = lobj_ReadMacPString(ioContext, fDetailForm);
    if (err == kIFFOkay)
        err = lobj_ReadMacPString(ioContext, fListForm);
    if (err != kIFFOkay)
        return err;
    fBounds = Rect{edges[0], edges[1], edges[2], edges[3]};
    fName = name;
    // Only the low 16 bits of the stored look are used.
    _SetLookAndProc(int16_t(uint16_t(uint32_t(look) & 0xFFFFu)));
    fSubformFlags = uint16_t(flags);
    const bool any = ioContext->Remaining() > 0;
    uint8_t layer = uint8_t(fLayer);
    for (uint8_t* b : {&fResizing, &fAutoSize, &layer, &fListRowVisibility})
        if ((err = lobj_ReadIfAny(ioContext, *b)) != kIFFOkay)
            return err;
    SetLayer(layer);
    if (any && ioContext->Remaining() <= 0) {
        // The legacy layout: bit 11 the list of records, with bit 12 the
        // actions of a double click; bit 10 a selectable list, with bit 12
        // the action of a double click in a row.
        const uint16_t legacy = fSubformFlags;
        fSubformFlags = uint16_t((legacy & 0xE000) | (legacy & 0x0080));
        fVertical = 1;
        fRowAction = fEmptyAreaAction = fSelectionMode = 0;
        if (legacy & 0x0800) {
            fSubformFlags |= 0x1800;
            if (legacy & 0x1000) {
                fRowAction = 12;
                fEmptyAreaAction = 14;
            }
        } else if (legacy & 0x0400) {
            fSelectionMode = 1;
            fRowAction = (legacy & 0x1000) ? 30 : 0;
        }
        return kIFFOkay;
    }
    uint8_t invisible = uint8_t(fInvisible), user = uint8_t(fUserObject);
    for (uint8_t* b : {&fRowAction, &fEmptyAreaAction, &fSelectionMode, &invisible, &user, &fVertical})
        if ((err = lobj_ReadIfAny(ioContext, *b)) != kIFFOkay)
            return err;
    fInvisible = invisible != 0;
    fUserObject = user != 0;
    if (ioContext->Remaining() > 0) {
        if ((err = IFF_ReadInt32(ioContext, fNumProc)) != kIFFOkay ||
            (err = ReadVStringFromIFF(ioContext, fVariable)) != kIFFOkay ||
            (err = ovak::binaryform::ReadEventFlags(ioContext, fScriptFlags)) != kIFFOkay ||
            (err = lobj_ReadIfAny(ioContext, fValueKind)) != kIFFOkay)
            return err;
    }
    return kIFFOkay;
}

int32_t SubformObject::WriteObject(_GroupContext* ioContext)
{
    const int16_t edges[4] = {fBounds.top, fBounds.left, fBounds.bottom, fBounds.right};
    const int32_t look = fLook, eventLength = 8;
    const uint32_t events[2] = {uint32_t(fScriptFlags), uint32_t(fScriptFlags >> 32)};
    const uint8_t layer = uint8_t(fLayer), invisible = fInvisible ? 1 : 0, user = fUserObject ? 1 : 0;
    lobj_Out out{ioContext, PutCkHdr(ioContext, VIFFChunkOfObjectType(GetObjectType()), kIFFSizeUnknown)};
    out << edges;
    if (out.err == kIFFOkay)
        out.err = WriteObjectNameToIFF(ioContext, fName);
    out << look << fAppearance << fSubformFlags << fTable;
    if (out.err == kIFFOkay)
        out.err = lobj_WriteMacPString(ioContext, fDetailForm);
    if (out.err == kIFFOkay)
        out.err = lobj_WriteMacPString(ioContext, fListForm);
    out << fResizing << fAutoSize << layer << fListRowVisibility << fRowAction << fEmptyAreaAction << fSelectionMode
        << invisible << user << fVertical << fNumProc;
    out.String(fVariable);
    out << eventLength << events << fValueKind;
    if (out.err == kIFFOkay)
        out.err = PutCkEnd(ioContext);
    return out.err;
}

VIFFDescriptions::~VIFFDescriptions()
{
    if (fAttributes != nullptr)
        delsatt(&fAttributes);
}

void VIFFDescriptions::SetAttributes(saisieatt** inAttributes)
{
    if (fAttributes != nullptr && fAttributes != inAttributes)
        delsatt(&fAttributes);
    fAttributes = inAttributes;
}

VIFFDescriptions* VIFFDescriptionsOf(LayoutObject* inObject)
{
    if (auto* framed = dynamic_cast<VIFFFramedObject*>(inObject))
        return &framed->fDescriptions;
    if (auto* text = dynamic_cast<TextObject*>(inObject))
        return &text->fDescriptions;
    if (auto* editable = dynamic_cast<EditableObject*>(inObject))
        return &editable->fDescriptions;
    if (auto* subform = dynamic_cast<SubformObject*>(inObject))
        return &subform->fDescriptions;
    if (auto* kept = dynamic_cast<VIFFKeptChunks*>(inObject))
        return &kept->fDescriptions;
    return nullptr;
}

int32_t VIFFWriteObjectAndThemes(_GroupContext* ioContext, LayoutObject* inObject)
{
    int32_t err = kIFFOkay;
    // Chains are written under the pack frame of the document.
    auto* pack = reinterpret_cast<VIFFPackFrame*>(ioContext->clientFrame);
    if (const VIFFDescriptions* d = VIFFDescriptionsOf(inObject); d != nullptr && pack != nullptr) {
        if (d->drawing && d->drawing.Get() != pack->drawing) {
            err = ovak::binaryform::WriteDescriptionBag(ioContext, IFF_MakeID("draw"), *d->drawing);
            pack->drawing = d->drawing.Get();
        }
        if (err == kIFFOkay && d->font && d->font.Get() != pack->font) {
            err = ovak::binaryform::WriteDescriptionBag(ioContext, IFF_MakeID("font"), *d->font);
            pack->font = d->font.Get();
        }
        if (err == kIFFOkay && d->GetAttributes() != nullptr && *d->GetAttributes() != nullptr)
            err = ovak::binaryform::WriteSaisieAtt(ioContext, **d->GetAttributes());
    }
    if (err == kIFFOkay)
        err = inObject->WriteObject(ioContext);
    const std::vector<int32_t>& themes = inObject->GetThemes().GetEditableThemes();
    if (err != kIFFOkay || themes.empty())
        return err;
    const int32_t count = int32_t(themes.size());
    err = PutCkHdr(ioContext, IFF_MakeID("Thm#"), kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &count, sizeof count);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, themes.data(), int32_t(sizeof(int32_t)) * count);
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    return err;
}

int32_t VIFFReadThemes(_GroupContext* ioContext, LayoutObject* ioObject)
{
    int32_t count = 0;
    int32_t err = IFF_ReadInt32(ioContext, count);
    if (err != kIFFOkay || count <= 0)
        return err;
    // The count is checked against the chunk before anything is read.
    if (count > ioContext->Remaining() / 4)
        return kIFFShortChunk;
    std::vector<int32_t> ids(size_t(count), 0);
    if ((err = IFFReadLongs(ioContext, ids.data(), count * 4)) != kIFFOkay)
        return err;
    for (int32_t id : ids)
        ioObject->GetThemes().AllowEdition(id, true);
    return kIFFOkay;
}

int32_t VIFFWriteKeptChunks(_GroupContext* ioContext, const std::vector<VIFFKeptChunk>& inChunks)
{
    for (const VIFFKeptChunk& chunk : inChunks) {
        const int32_t err = PutCk(ioContext, chunk.id, int32_t(chunk.data.size()), chunk.data.data());
        if (err != kIFFOkay)
            return err;
    }
    return kIFFOkay;
}

int32_t VIFFKeptChunks::WriteObject(_GroupContext* ioContext)
{
    // Their values are in the other byte order, and which bytes are values
    // only their own readers know.
    if (fForeignOrder)
        return kIFFClientError;
    return VIFFWriteKeptChunks(ioContext, fChunks);
}
