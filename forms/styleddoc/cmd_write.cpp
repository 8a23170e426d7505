// The helpers shared by the styled-document commands (targets, positions,
// replace modes) and the table of their handlers.
#include "forms/styleddoc/detail/cmd_write.h"

#include <algorithm>
#include <iterator>

#include "language/definition/VCommandRegistration.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

// Registers the handlers of the styled-document command groups and holds the parameter work these
// groups have in common. A command first turns a parameter into an interface, which it then owns,
// or gets null with the error already raised. ReadReplaceMode then yields a checked mode;
// InsertionRange uses it to find where new content goes, and RangeAfterChange uses it to work out
// what the target covers afterwards. Positions come from the language counted from 1 and are
// handled here from 0, with the end just after the last character.
void wrcmd_InstallTextCommands();
void wrcmd_InstallPrintCommands();
void wrcmd_InstallAttributeCommands();
void wrcmd_InstallAreaCommands();
void wrcmd_InstallPositionCommands();
void wrcmd_InstallRangeCommands();
void wrcmd_InstallFileCommands();
void wrcmd_InstallStyledTextEntries();
void wrcmd_InstallTableCommands();
void wrcmd_InstallSectionCommands();
void wrcmd_InstallLinkCommands();
void wrcmd_InstallStyleSheetCommands();
void wrcmd_InstallPictureCommands();
void wrcmd_InstallElementCommands();

// A group that is declared above but not called here gets no handlers from this function.
void InstallWriteCommands()
{
    wrcmd_InstallTextCommands();
    wrcmd_InstallPrintCommands();
    wrcmd_InstallAttributeCommands();
    wrcmd_InstallAreaCommands();
    wrcmd_InstallPositionCommands();
    wrcmd_InstallRangeCommands();
    wrcmd_InstallFileCommands();
    wrcmd_InstallStyledTextEntries();
    wrcmd_InstallTableCommands();
    wrcmd_InstallSectionCommands();
    wrcmd_InstallLinkCommands();
    wrcmd_InstallStyleSheetCommands();
    wrcmd_InstallPictureCommands();
    wrcmd_InstallElementCommands();
}

// Returns an owned reference that the caller must release, or null with the error raised.
IWriteIntf* _WRRetainObjectInterface(runtime8zLink* inLink, int inNumber)
{
    VRefPtr<VJSONObject> object;
    // A number outside the parameters passed leaves the object empty, so a missing parameter takes
    // the same error path as an unsuitable one.
    if (inNumber >= 1 && inNumber <= inLink->fParameterCount)
        object.Adopt(RetainJSONObjectParam(inLink, inNumber, true));
    IWriteIntf* intf = IWriteIntf::FromObject(object.Get());
    if (intf == nullptr) {
        (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
        return nullptr;
    }
    // The reference is taken while the local object is still held, because that object is released
    // on return.
    intf->Retain();
    return intf;
}

IWriteIntf* _WRRetainDocumentInterface(runtime8zLink* inLink, int inNumber)
{
    // Adopts the reference without adding another. A null result has already raised its error, so
    // the test below skips it rather than raising a second one.
    VRefPtr<IWriteIntf> intf(_WRRetainObjectInterface(inLink, inNumber), false);
    if (intf && !intf->IsDocument()) {
        (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
        return nullptr;
    }
    return intf.Forget();
}

void _WRNormalizeTextRange(IWriteIntf* inIntf, int32_t& ioStart, int32_t& ioEnd)
{
    int32_t length = 0;
    if (inIntf != nullptr) {
        IDocText* text = nullptr;
        stWriteGetDocumentInterface scope(inIntf, text, true, false);
        if (text != nullptr)
            length = text->GetLength();
    }
    // 1-based, 0 for the end; computed in 64 bits so that the language's
    // extreme values do not wrap.
    const auto convert = [length](int32_t inPos) {
        const int64_t pos = inPos == 0 ? int64_t(length) : int64_t(inPos) - 1;
        return int32_t(std::clamp<int64_t>(pos, 0, length));
    };
    // With a length of 10, 3 and 0 become 2 and 10, while 8 and 4 become 7 and 7: an end before
    // the start collapses onto it. Without a target the length is 0 and both become 0.
    ioStart = convert(ioStart);
    ioEnd = std::max(convert(ioEnd), ioStart);
}

namespace wrcmd {

bool IsReplaceMode(uint32_t inMode)
{
    static constexpr uint32_t kModes[] = {kReplace_Whole,         kReplace_AtStart,     kReplace_AtEnd,
                                          kReplace_WholeCollapse, kReplace_AtStartMove, kReplace_AtEndUnchanged};
    // The match is exact, so a listed mode with a further bit set is refused.
    return std::find(std::begin(kModes), std::end(kModes), inMode) != std::end(kModes);
}

bool ReadReplaceMode(runtime8zLink* inLink, int inNumber, uint32_t& outMode)
{
    uint32_t options = 0;
    // With an empty mask no option bit is split off, so one left in the parameter makes the mode
    // invalid.
    return ReadReplaceMode(inLink, inNumber, 0, outMode, options);
}

bool ReadReplaceMode(runtime8zLink* inLink, int inNumber, uint32_t inOptionMask, uint32_t& outMode,
                     uint32_t& outOptions)
{
    // Compared unsigned: a negative mode is out of range like a large one.
    uint32_t mode = uint32_t(GetLongParam(inLink, inNumber));
    // Options are taken out before the mode is checked. They are written even when the call then
    // fails, whereas outMode is written only on success.
    outOptions = mode & inOptionMask;
    mode &= ~inOptionMask;
    if (inLink->fParameterCount > inNumber) {
        const int32_t behaviour = GetLongParam(inLink, inNumber + 1);
        if (behaviour != 0 && behaviour != 1) {
            RaiseLanguageError(59);
            return false;
        }
        // A mode whose two low bits are both set is left as it is, and then
        // refused below.
        if (behaviour == 1 && (mode & 3) != 3) {
            // Only the placement bits are exchanged; other bits stay and are refused by the check
            // below.
            if (mode == kReplace_Whole)
                mode = kReplace_WholeCollapse;
            else if ((mode & kReplace_AtStart) != 0)
                mode = (mode & ~uint32_t(kReplace_AtStart | kReplace_AtStartMove)) | kReplace_AtStartMove;
            else if ((mode & kReplace_AtEnd) != 0)
                mode = (mode & ~uint32_t(kReplace_AtEnd | kReplace_AtEndUnchanged)) | kReplace_AtEndUnchanged;
        }
    }
    if (mode > 31 || !IsReplaceMode(mode)) {
        RaiseLanguageError(59);
        return false;
    }
    outMode = mode;
    return true;
}

// For a target 5 to 9, the start modes give 5 to 5, the end modes 9 to 9, and the others the whole
// 5 to 9.
void InsertionRange(uint32_t inMode, int32_t inStart, int32_t inEnd, int32_t& outStart, int32_t& outEnd)
{
    switch (inMode) {
        case kReplace_AtStart:
        case kReplace_AtStartMove:
            outStart = outEnd = inStart;
            return;
        case kReplace_AtEnd:
        case kReplace_AtEndUnchanged:
            outStart = outEnd = inEnd;
            return;
        default:
            outStart = inStart;
            outEnd = inEnd;
            return;
    }
}

// For a target 5 to 9 and 3 characters inserted: whole gives 5 to 8, at start or at end 5 to 12,
// whole collapsed 8 to 8, and start moved 8 to 12. The remaining accepted mode keeps 5 to 9.
void RangeAfterChange(uint32_t inMode, int32_t inInserted, int32_t& ioStart, int32_t& ioEnd)
{
    switch (inMode) {
        case kReplace_Whole:
            ioEnd = ioStart + inInserted;
            return;
        case kReplace_AtStart:
        case kReplace_AtEnd:
            ioEnd += inInserted;
            return;
        case kReplace_WholeCollapse:
            ioStart = ioEnd = ioStart + inInserted;
            return;
        case kReplace_AtStartMove:
            ioStart += inInserted;
            ioEnd += inInserted;
            return;
        default:
            return;
    }
}

ChangeTarget NormalizeChangeTarget(IWriteIntf* inTarget)
{
    ChangeTarget target;
    if (inTarget == nullptr)
        return target;
    // A picture anchored to the page and a style sheet have no characters:
    // kept as they are, they are refused as targets that are no range.
    if (inTarget->IsRange() || inTarget->IsFixedNode() || inTarget->IsStyleSheet()) {
        target.fRange = inTarget;
        target.fKept = true;
        return target;
    }
    int32_t start = 0;
    int32_t end = 0;
    inTarget->GetBounds(start, end);
    // A section that is not the last keeps the paragraph end that closes
    // it, so that the next section still starts where it did.
    if (inTarget->IsSection() && end > start && inTarget->GetDocument() != nullptr) {
        const VDocText& doc = *inTarget->GetDocument();
        const int32_t section = VDocText::GetPageSectionIndexFromClass(inTarget->GetClassName());
        // The last character's section is the last one; an empty document is asked at position 0.
        // An earlier section covering 0 to 10 is thus changed over 0 to 9 only.
        if (section < doc.GetSectionIndexAt(std::max(doc.GetLength() - 1, 0)))
            --end;
    }
    target.fRange.Adopt(inTarget->RetainNewRange(start, end, kWriteRange_Text));
    return target;
}

}   // namespace wrcmd

}   // namespace ovak
