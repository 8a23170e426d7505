// The marker record of the binary form editor, and the editor's changes
// of markers, each one undo step.
#include "formeditor/layout/detail/LayoutEditorUndo.h"

#include <algorithm>
#include <memory>

#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"

namespace ovak {

namespace {

// The undo name of a change of markers.
constexpr VUndoLayout::UndoSTRID kLyun_UndoMarkers = 10;

// The snapshot and the form's properties assign their marker arrays to each other whole, so both
// need the same number of lines.
static_assert(VUndoChangeTaquet::kLines == VIFFFormProperties::kLines);

}   // namespace

// Takes the marker lines and both counts as they are at construction, so it has to be made before
// the change it is to undo.
VUndoChangeTaquet::VUndoChangeTaquet(VIFFLayoutContent* inDocument) : fDocument(inDocument)
{
    if (fDocument == nullptr)
        return;
    const VIFFFormProperties& props = fDocument->GetHeader().properties;
    fLines = props.lineArray;
    fBreakCount = props.breakCount;
    fHeaderCount = props.headerCount;
}

VUndoCmd* VUndoChangeTaquet::Run()
{
    if (fDocument == nullptr)
        return nullptr;
    // The reverse command reads the present values, so it is made before they are overwritten;
    // running it in turn brings them back, which lets one class serve undo and redo.
    auto* reverse = new VUndoChangeTaquet(fDocument);
    VIFFFormProperties& props = fDocument->GetHeader().properties;
    props.lineArray = fLines;
    props.breakCount = fBreakCount;
    props.headerCount = fHeaderCount;
    fDocument->SetDirty(true);
    return reverse;
}

bool LayoutEditor::MoveTaquet(int inIndex, int16_t inPosition)
{
    if (fDocument == nullptr || !IsUnlocked() || inIndex < 0 || inIndex >= int(VIFFFormProperties::kLines))
        return false;
    VIFFFormProperties& props = fDocument->GetHeader().properties;
    // Slots 0 to 2 can be moved whatever the counts; breaks start at 3 and extra headers at 13.
    // With a breakCount of 2, slots 3 and 4 are breaks and 5 is refused.
    const bool isBreak = inIndex >= 3 && inIndex <= props.breakCount + 2;
    const bool isExtraHeader = inIndex >= 13 && inIndex <= props.headerCount + 12;
    if (inIndex > 2 && !isBreak && !isExtraHeader)
        return false;
    // An unchanged position is refused here, before an undo step that would change nothing is
    // started.
    if (inPosition < 0 || props.lineArray[size_t(inIndex)] == inPosition)
        return false;
    fDocument->GetUndo().StartCmd(kLyun_UndoMarkers);
    fDocument->GetUndo().AddCmd(new VUndoChangeTaquet(fDocument));
    props.lineArray[size_t(inIndex)] = inPosition;
    Changed();
    return true;
}

bool LayoutEditor::AddTaquet(int inIndex, int16_t inPosition)
{
    if (fDocument == nullptr || !IsUnlocked() || inPosition < 0)
        return false;
    VIFFFormProperties& props = fDocument->GetHeader().properties;
    // Only the slot just after the last used one is accepted, so the used slots stay without gaps:
    // with a breakCount of 2 that is slot 5. Slot 12 is the last for breaks.
    const bool nextBreak = inIndex >= 3 && inIndex <= 12 && inIndex == props.breakCount + 3;
    const bool nextHeader =
        inIndex >= 13 && inIndex < int(VIFFFormProperties::kLines) && inIndex == props.headerCount + 13;
    if (!nextBreak && !nextHeader)
        return false;
    fDocument->GetUndo().StartCmd(kLyun_UndoMarkers);
    fDocument->GetUndo().AddCmd(new VUndoChangeTaquet(fDocument));
    props.lineArray[size_t(inIndex)] = inPosition;
    ++(nextBreak ? props.breakCount : props.headerCount);
    ++fDocument->GetHeader().geometryStamp;
    Changed();
    return true;
}

bool LayoutEditor::DeleteTaquet(int inIndex)
{
    if (fDocument == nullptr || !IsUnlocked())
        return false;
    VIFFFormProperties& props = fDocument->GetHeader().properties;
    auto& lines = props.lineArray;
    // Only break lines and extra header lines can go.
    size_t first = 0, last = 0;
    if (inIndex >= 3 && inIndex <= props.breakCount + 2 && inIndex < 13) {
        first = size_t(inIndex);
        // The cap at 12 keeps the shift below out of the extra headers' slots.
        last = size_t(std::min(props.breakCount + 2, int32_t(12)));
    } else if (inIndex >= 13 && inIndex <= props.headerCount + 12 && inIndex < int(VIFFFormProperties::kLines)) {
        first = size_t(inIndex);
        last = size_t(std::min(props.headerCount + 12, int32_t(VIFFFormProperties::kLines) - 1));
    } else {
        return false;
    }
    fDocument->GetUndo().StartCmd(kLyun_UndoMarkers);
    fDocument->GetUndo().AddCmd(new VUndoChangeTaquet(fDocument));
    // Closes the gap by moving later lines down one slot. With a breakCount of 3, deleting slot 4
    // copies slot 5 to 4 and clears 5; deleting the last one copies nothing.
    std::copy(lines.begin() + std::ptrdiff_t(first) + 1, lines.begin() + std::ptrdiff_t(last) + 1,
              lines.begin() + std::ptrdiff_t(first));
    lines[last] = 0;
    if (inIndex < 13)
        --props.breakCount;
    else
        --props.headerCount;
    Changed();
    return true;
}

}   // namespace ovak
