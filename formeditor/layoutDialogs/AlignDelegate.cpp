// The alignment dialog of both form editors: the modes of both axes,
// distribution offered for three objects or more, a reference object among
// the selected ones, and Apply, which the dialog takes back before its
// result is applied once.
#include "formeditor/layoutDialogs/detail/AlignDelegate.h"

#include <array>
#include <string>
#include <vector>

#include "platform/graphics/VImageGraphicContext.h"
#include "values/LegacyColors8Z.h"

namespace ovak {

namespace {

// Lets the user choose how the selected objects line up on each axis, try it on the form and see
// it in a small preview. Align runs the dialog with a delegate of its own; clicks reach
// DoUserAction, which changes the shared modes and distribution flags, adjusts the controls that
// depend on them and redraws the preview. The preview moves four sample rectangles, not the real
// objects: the form changes only through the client, from Apply or after the dialog has closed.
// Mode 4 of an axis goes only with that axis's distribution flag on, and the handlers keep the two
// in step.
const VString kAlHDist("chkHDist"), kAlVDist("chkVDist"), kAlObject("chkObj"), kAlList("ObjList"), kAlApply("bApply"),
    kAlDisplay("vDisplay"), kAlMasters("GroupMasterList");

// The preview: four sample rectangles (left, top, width, height) in a
// square picture, the second one the reference, each in a standard colour.
constexpr int32_t kPreviewSide = 200;
constexpr std::array<std::array<double, 4>, 4> kSamples{
    {{10, 10, 59, 20}, {60, 60, 40, 40}, {110, 120, 20, 40}, {150, 130, 40, 60}}};
// Entry numbers of the global palette, one for each sample in the order of kSamples.
constexpr std::array<int, 4> kSampleColors{17, 15, 11, 12};
constexpr int kBackgroundColor = 0, kGuideColor = 14;
constexpr size_t kReferenceSample = 1;

VColor al_StandardColor(int inNumber)
{
    // The number is the index of a palette entry; the colour is then taken apart as red in bits 16
    // to 23, green in 8 to 15 and blue in the lowest byte.
    const uint32_t rgb = uint32_t(RGB2Long(GetGlobalPalette().entries[inNumber]));
    return VColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

// The samples arranged on one axis (positions and sizes along it) by a
// mode (1 low edges, 2 centres, 3 high edges, 4 equal gaps): aligned on the
// reference sample's line when there is one, else on the fixed lines, or
// spread between the first and last samples. The lines the arrangement
// went by are added to outGuides.
void al_Arrange(std::array<double, 4>& ioPos, const std::array<double, 4>& inSize, int16_t inMode, bool inSpread,
                bool inOnReference, std::vector<double>& outGuides)
{
    // Mode 0 leaves the axis as it is: no sample moves and no guide is added.
    if (inMode < 1 || inMode > 4)
        return;
    auto offset = [&](size_t i) { return inMode == 2 ? inSize[i] / 2 : inMode == 3 ? inSize[i] : 0; };
    // The key is the coordinate that gets aligned: low edge, centre or high edge. It reads ioPos
    // at the time of the call, so a key needed as a fixed base must be taken before its sample
    // moves.
    auto key = [&](size_t i) { return ioPos[i] + offset(i); };
    // Tested before inSpread, because mode 4 also comes with the distribution flag on and would
    // otherwise space the low edges instead of the gaps.
    if (inMode == 4) {
        // Equal gaps between the samples, the outer ones kept.
        const double span = ioPos[3] + inSize[3] - ioPos[0];
        // On the horizontal axis the span is 150 + 40 - 10 = 180 and the widths add up to 159, so
        // each gap is 21 / 3 = 7; the inner samples go to 76 and 123, and 123 + 20 + 7 meets the
        // last one at 150.
        const double gap = (span - inSize[0] - inSize[1] - inSize[2] - inSize[3]) / 3;
        ioPos[1] = ioPos[0] + inSize[0] + gap;
        ioPos[2] = ioPos[1] + inSize[1] + gap;
        return;
    }
    if (inSpread) {
        // Horizontal centres (mode 2) run from 39.5 to 170, a step of 43.5: the second sample gets
        // its centre at 83 and so its left edge at 63. The outer samples stay where they are.
        const double first = key(0), step = (key(3) - first) / 3;
        for (size_t i = 1; i <= 2; ++i)
            ioPos[i] = first + step * double(i) - offset(i);
        for (size_t i = 0; i < 4; ++i)
            outGuides.push_back(key(i));
        return;
    }
    // Taken before the loop, which moves the reference sample too; that one lands where it already
    // was. The fixed lines are the margins 10 and 190 and the middle of the 200 wide picture.
    const double line = inOnReference ? key(kReferenceSample) : inMode == 1 ? 10 : inMode == 2 ? 100 : 190;
    for (size_t i = 0; i < 4; ++i)
        ioPos[i] = line - offset(i);
    outGuides.push_back(line);
}

VString al_Radio(bool inHorizontal, int inMode)
{
    // Gives "h0" to "h4" and "v0" to "v4", the control names that DoUserAction takes apart again.
    return VString((std::string(inHorizontal ? "h" : "v") + std::to_string(inMode)).c_str());
}

}   // namespace

// Clicks write straight into these four, so the choices are there at the next opening even when
// the dialog was cancelled.
int16_t AlignDelegate::sHAlign = 0, AlignDelegate::sVAlign = 0;
bool AlignDelegate::sHDist = false, AlignDelegate::sVDist = false;

void AlignDelegate::Align(IAlignClient* inEditor)
{
    if (inEditor == nullptr)
        return;
    AlignDelegate delegate(inEditor);
    const bool validated = V8ZDialog::RunModal(VString("Align"), &delegate) == V8ZDialog::kModal_Validated;
    // A trial made with the Apply button is taken back first, whatever the outcome: cancelling
    // then leaves no trial behind, and accepting aligns the original positions rather than the
    // ones already moved.
    if (delegate.fApplied)
        inEditor->UndoAlignment();
    if (validated)
        inEditor->AlignSelection(sHAlign, sHDist, sVAlign, sVDist, delegate.fReference);
}

void AlignDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    for (bool horizontal : {true, false})
        for (int mode = 0; mode <= 4; ++mode)
            inDialog->SetLong(al_Radio(horizontal, mode), 0);
    inDialog->SetLong(kAlObject, 0);
    inDialog->SetPicture(kAlDisplay, VPicture());
    std::vector<VString> masters;
    const std::vector<VString> names = fEditor->GetSelectedNames(masters);
    // Keeps both lists the same length, so that one position in the dialog finds a name and its
    // master.
    masters.resize(names.size());
    inDialog->SetTextArray(kAlList, names);
    inDialog->SetTextArray(kAlMasters, masters);
    // Positions in the list count from 1; 0 selects nothing.
    inDialog->SetArraySelection(kAlList, names.empty() ? 0 : 1);
    fNames = int32_t(names.size());
    // Two objects or fewer do not spread: a kept distribution goes with
    // its mode.
    if (fNames <= 2) {
        if (sHDist) {
            sHDist = false;
            sHAlign = 0;
        }
        if (sVDist) {
            sVDist = false;
            sVAlign = 0;
        }
    }
}

void AlignDelegate::ShowMode(V8ZDialog* inDialog, bool inHorizontal) const
{
    const int16_t mode = inHorizontal ? sHAlign : sVAlign;
    // Each of the five buttons is written, so the one checked before is cleared along with the new
    // one being set.
    for (int m = 0; m <= 4; ++m)
        inDialog->SetLong(al_Radio(inHorizontal, m), m == mode ? 1 : 0);
}

void AlignDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    ShowMode(inDialog, true);
    ShowMode(inDialog, false);
    inDialog->SetLong(kAlHDist, sHDist ? 1 : 0);
    inDialog->SetLong(kAlVDist, sVDist ? 1 : 0);
    // Distribution and mode 4 need an object between two outer ones, hence three names or more.
    const bool canSpread = fNames > 2;
    for (const VString& name : {kAlHDist, al_Radio(true, 4), kAlVDist, al_Radio(false, 4)})
        inDialog->SetEnabled(name, false, canSpread);
    // The same condition as in UpdateReference: some mode chosen, and no distribution on either
    // axis. The list stays disabled because the box starts unchecked.
    inDialog->SetEnabled(kAlObject, false, !(sHDist || sVDist) && (sHAlign != 0 || sVAlign != 0));
    inDialog->SetEnabled(kAlList, false, false);
    UpdateDisplay(inDialog);
}

void AlignDelegate::UpdateReference(V8ZDialog* inDialog)
{
    const bool offered = !sHDist && !sVDist && (sHAlign != 0 || sVAlign != 0);
    inDialog->SetEnabled(kAlObject, false, offered);
    inDialog->SetEnabled(kAlList, false, offered && inDialog->GetLong(kAlObject) != 0);
    // A reference no longer offered is forgotten, not just disabled; otherwise the preview and the
    // next alignment would still go by it.
    if (!offered) {
        fReference = VString();
        inDialog->SetLong(kAlObject, 0);
    }
}

bool AlignDelegate::DrawPreview(int16_t inHMode, bool inHSpread, int16_t inVMode, bool inVSpread, bool inOnReference,
                                VPicture& outPicture)
{
    std::array<double, 4> left{}, top{}, width{}, height{};
    for (size_t i = 0; i < 4; ++i) {
        left[i] = kSamples[i][0];
        top[i] = kSamples[i][1];
        width[i] = kSamples[i][2];
        height[i] = kSamples[i][3];
    }
    std::vector<double> vertical, horizontal;
    // Each axis is arranged by itself. Positions along x give the vertical guides, positions along
    // y the horizontal ones.
    al_Arrange(left, width, inHMode, inHSpread, inOnReference, vertical);
    al_Arrange(top, height, inVMode, inVSpread, inOnReference, horizontal);
    VImageGraphicContext context(kPreviewSide, kPreviewSide);
    context.SetFillColor(al_StandardColor(kBackgroundColor));
    context.FillRect(VRect{0, 0, double(kPreviewSide), double(kPreviewSide)});
    context.SetLineWidth(1);
    context.SetLineColor(al_StandardColor(kGuideColor));
    // Guides are drawn before the samples, which therefore cover them where they meet.
    for (double x : vertical)
        context.DrawLine(VPoint{x, 0}, VPoint{x, double(kPreviewSide)});
    for (double y : horizontal)
        context.DrawLine(VPoint{0, y}, VPoint{double(kPreviewSide), y});
    for (size_t i = 0; i < 4; ++i) {
        context.SetFillColor(al_StandardColor(kSampleColors[i]));
        context.FillRect(VRect{left[i], top[i], width[i], height[i]});
    }
    std::vector<uint8_t> bytes;
    // The drawing reaches the picture as PNG data; false tells that either the encoding or the
    // reading back failed.
    if (!context.GetPNGBytes(bytes))
        return false;
    return outPicture.FromPtr(bytes.data(), VSize(bytes.size()), VString("image/png")) == VE_OK;
}

void AlignDelegate::UpdateDisplay(V8ZDialog* inDialog) const
{
    VPicture picture;
    // A preview that could not be drawn leaves the picture empty.
    (void)DrawPreview(sHAlign, sHDist, sVAlign, sVDist, !fReference.IsEmpty(), picture);
    inDialog->SetPicture(kAlDisplay, picture);
    inDialog->AskSynchronize();
}

void AlignDelegate::Apply() const { fEditor->AlignSelection(sHAlign, sHDist, sVAlign, sVDist, fReference); }

void AlignDelegate::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    const std::string name = inActionName.ToStdString();
    // Only the ten radio names pass, so the digit is a valid mode from 0 to 4: "v3" sets the
    // vertical axis to mode 3.
    if (name.size() == 2 && (name[0] == 'h' || name[0] == 'v') && name[1] >= '0' && name[1] <= '4') {
        const bool horizontal = name[0] == 'h';
        const int16_t mode = int16_t(name[1] - '0');
        (horizontal ? sHAlign : sVAlign) = mode;
        // Equal gaps are a distribution, so the flag and its check box follow. Going from mode 4
        // to another mode leaves the distribution on.
        if (mode == 4) {
            (horizontal ? sHDist : sVDist) = true;
            inDialog->SetLong(horizontal ? kAlHDist : kAlVDist, 1);
        }
        ShowMode(inDialog, horizontal);
        UpdateReference(inDialog);
    } else if (name == "chkHDist" || name == "chkVDist") {
        const bool horizontal = name == "chkHDist";
        const bool on = inDialog->GetLong(horizontal ? kAlHDist : kAlVDist) != 0;
        (horizontal ? sHDist : sVDist) = on;
        if (!on) {
            inDialog->SetLong(kAlObject, 0);
            int16_t& mode = horizontal ? sHAlign : sVAlign;
            // Mode 4 cannot stay without distribution and falls back to 0; modes 1 to 3 remain as
            // plain alignments.
            if (mode == 4) {
                mode = 0;
                ShowMode(inDialog, horizontal);
            }
        }
        UpdateReference(inDialog);
    } else if (name == "chkObj") {
        const bool on = inDialog->GetLong(kAlObject) != 0;
        inDialog->SetEnabled(kAlList, false, on);
        fReference = on ? CurrentReference(inDialog) : VString();
    } else if (name == "bApply") {
        // The previous trial is undone before the new one, so that trials do not pile up and Align
        // has only one to take back.
        if (fApplied)
            fEditor->UndoAlignment();
        // The reference is read again from the list just before use, provided the box is both
        // checked and enabled.
        if (inDialog->GetLong(kAlObject) != 0 && inDialog->GetEnabled(kAlObject, false))
            fReference = CurrentReference(inDialog);
        Apply();
        fApplied = true;
    }
    // Runs after any action, since nearly each of them can change a mode, a flag or the reference
    // the preview shows.
    UpdateDisplay(inDialog);
}

void AlignDelegate::DoObjectDataChanged(V8ZDialog* inDialog, VFormObject*)
{
    // The list's current item is the reference while the box is checked.
    if (inDialog->GetLong(kAlObject) == 0)
        return;
    fReference = CurrentReference(inDialog);
    UpdateDisplay(inDialog);
}

VString AlignDelegate::CurrentReference(V8ZDialog* inDialog) const
{
    std::vector<VString> names, masters;
    // The selection counts from 1: 3 means names[2]. With no selection, or one beyond the list,
    // the result is empty, which stands for no reference.
    const int32_t current = inDialog->GetArraySelection(kAlList);
    if (!inDialog->GetTextArray(kAlList, names) || current < 1 || size_t(current) > names.size())
        return VString();
    const size_t at = size_t(current - 1);
    // A name with a master in the parallel list is replaced by that master; an empty or absent
    // entry leaves the object's own name.
    if (inDialog->GetTextArray(kAlMasters, masters) && at < masters.size() && !masters[at].IsEmpty())
        return masters[at];
    return names[at];
}

}   // namespace ovak
