// The completion pop-up of a code area (see VTypeAheadWindow.h).
#include "platform/gui/VTypeAheadWindow.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/gui/VWindowServer.h"

namespace ovak {

namespace {

constexpr double kMinWidth = 160, kTextInset = 6, kBorder = 2;

// The pop-ups shown, read by the window backend on the main task while
// their owners change them on theirs.
std::mutex& ShownLock()
{
    static std::mutex sLock;
    return sLock;
}

std::map<uint32_t, VTypeAheadWindow*>& ShownPopUps()
{
    static std::map<uint32_t, VTypeAheadWindow*> sShown;
    return sShown;
}

uint32_t NextNumber()
{
    static uint32_t sNext = 0;
    return ++sNext;
}

}   // namespace

VTypeAheadWindow::VTypeAheadWindow() : fFamily("DejaVu Sans Mono")
{
    const std::lock_guard<std::mutex> lock(ShownLock());
    fNumber = NextNumber();
}

VTypeAheadWindow::~VTypeAheadWindow()
{
    Hide();
    for (auto& [key, font] : fFonts)
        font->Release();
}

void VTypeAheadWindow::SetFont(const VString& inFamily, int32_t inSize)
{
    if (inFamily.EqualToStringRaw(fFamily) && inSize == fSize)
        return;
    for (auto& [key, font] : fFonts)
        font->Release();
    fFonts.clear();
    if (!inFamily.IsEmpty())
        fFamily = inFamily;
    if (inSize > 0)
        fSize = inSize;
    if (fShown)
        Changed();
}

VFont* VTypeAheadWindow::GetFont(bool inBold, bool inItalic, bool inUnderline)
{
    const uint32_t key = uint32_t(inItalic) + 2 * uint32_t(inBold) + 4 * uint32_t(inUnderline);
    if (const auto it = fFonts.find(key); it != fFonts.end())
        return it->second;
    // The key's bits are the font manager's face bits.
    VFont* font = VFontMgr::RetainFont(fFamily, VFontFace(key), double(fSize));
    if (font != nullptr)
        fFonts[key] = font;
    return font;
}

void VTypeAheadWindow::Show(const VWindow& inWindow, const VRect& inCaret,
                            const std::vector<VTypeAheadProposal>& inProposals, int32_t inChosen)
{
    if (inProposals.empty() || inWindow.IsNull()) {
        Hide();
        return;
    }
    fWindow = inWindow;
    fCaret = inCaret;
    fProposals = inProposals;
    fChosen = std::clamp(inChosen, int32_t(0), int32_t(fProposals.size()) - 1);
    fAccepted = false;
    fShown = true;
    Changed();
}

void VTypeAheadWindow::Hide()
{
    const std::lock_guard<std::mutex> lock(ShownLock());
    ShownPopUps().erase(fNumber);
    fClickedRow = -1;
    fShown = false;
    fAccepted = false;
    fProposals.clear();
    fChosen = 0;
    fImage = nullptr;
    fWindow = VWindow();
}

void VTypeAheadWindow::SetChosen(int32_t inRow)
{
    if (fProposals.empty())
        return;
    const int32_t row = std::clamp(inRow, int32_t(0), int32_t(fProposals.size()) - 1);
    if (row == fChosen)
        return;
    fChosen = row;
    if (fShown)
        Changed();
}

int32_t VTypeAheadWindow::GetFirstShownRow() const
{
    const int32_t count = std::min(int32_t(fProposals.size()), kVisibleRows);
    return std::clamp(fChosen - count + 1, int32_t(0), std::max(0, int32_t(fProposals.size()) - count));
}

int32_t VTypeAheadWindow::RowAt(const VPoint& inLocal) const
{
    if (!fShown || inLocal.x < 0 || inLocal.x >= fFrame.width || inLocal.y < kBorder)
        return -1;
    const int32_t count = std::min(int32_t(fProposals.size()), kVisibleRows);
    const int32_t row = int32_t(std::floor((inLocal.y - kBorder) / fRowHeight));
    return row >= 0 && row < count ? GetFirstShownRow() + row : -1;
}

bool VTypeAheadWindow::ClickAt(const VPoint& inLocal)
{
    const int32_t row = RowAt(inLocal);
    if (row < 0)
        return false;
    SetChosen(row);
    fAccepted = true;
    return true;
}

bool VTypeAheadWindow::TakeAccepted()
{
    int32_t clicked = -1;
    {
        const std::lock_guard<std::mutex> lock(ShownLock());
        clicked = fClickedRow;
        fClickedRow = -1;
    }
    if (clicked >= 0 && fShown) {
        SetChosen(clicked);
        fAccepted = true;
    }
    const bool accepted = fAccepted && fShown;
    fAccepted = false;
    return accepted;
}

void VTypeAheadWindow::Layout()
{
    VRefPtr<VGraphicContext> metrics = AdoptRef(VGraphicContext::CreateForComputingMetrics());
    VFont* plain = GetFont(false, false, false);
    double width = kMinWidth;
    if (metrics && plain != nullptr) {
        metrics->SetFont(plain);
        const VFontMetrics m = metrics->GetFontMetrics();
        fAscent = std::ceil(m.GetAscent());
        fRowHeight = std::ceil(m.GetLineHeight()) + 2;
        for (const VTypeAheadProposal& p : fProposals) {
            double row = metrics->GetTextWidth(p.fFirst) + 2 * kTextInset;
            if (!p.fSecond.IsEmpty())
                row += metrics->GetTextWidth(p.fSecond) + 3 * kTextInset;
            width = std::max(width, row);
        }
    }
    const int32_t count = std::min(int32_t(fProposals.size()), kVisibleRows);
    const double height = count * fRowHeight + 2 * kBorder;
    width = std::ceil(width);
    // Under the caret's line; above it when the screen ends first.
    VRect local{fCaret.x, fCaret.y + fCaret.height, width, height};
    const VPoint below = fWindow.LocalToGlobal(VPoint{local.x, local.y});
    VRect screen;
    if (VWindowServer::Get().GetScreenWorkingArea(VWindowServer::Get().GetMainScreenIndex(), screen) &&
        below.y + height > screen.y + screen.height && fCaret.y - height >= 0)
        local.y = fCaret.y - height;
    fLocalFrame = local;
    const VPoint origin = fWindow.LocalToGlobal(VPoint{local.x, local.y});
    fFrame = VRect{origin.x, origin.y, width, height};
}

void VTypeAheadWindow::Render()
{
    VRefPtr<VImageGraphicContext> image =
        AdoptRef(new VImageGraphicContext(int32_t(fFrame.width), int32_t(fFrame.height)));
    VImageGraphicContext& g = *image;
    g.SetFillColor(VColor(250, 250, 250));
    g.FillRect(VRect{0, 0, fFrame.width, fFrame.height});
    g.SetLineColor(VColor(120, 120, 120));
    g.SetLineWidth(1);
    g.FrameRect(VRect{0.5, 0.5, fFrame.width - 1, fFrame.height - 1});
    const int32_t first = GetFirstShownRow();
    const int32_t count = std::min(int32_t(fProposals.size()), kVisibleRows);
    for (int32_t i = 0; i < count; ++i) {
        const VTypeAheadProposal& p = fProposals[size_t(first + i)];
        const double top = kBorder + i * fRowHeight;
        bool bold = false, italic = false, underline = false;
        uint8_t red = 0, green = 0, blue = 0;
        if (fStyles != nullptr)
            fStyles->GetProposalStyle(p.fKind, bold, italic, underline, red, green, blue);
        if (first + i == fChosen) {
            // The chosen row: white on the selection's colour, whatever
            // the proposal's own colour.
            g.SetFillColor(VColor(56, 117, 215));
            g.FillRect(VRect{1, top, fFrame.width - 2, fRowHeight});
            red = green = blue = 255;
        }
        const VColor text(red, green, blue);
        if (VFont* font = GetFont(bold, italic, underline))
            g.SetFont(font);
        g.SetTextColor(text);
        g.DrawText(p.fFirst, VPoint{kTextInset, top + fAscent + 1});
        if (!p.fSecond.IsEmpty()) {
            const double x = fFrame.width - kTextInset - g.GetTextWidth(p.fSecond);
            g.DrawText(p.fSecond, VPoint{x, top + fAscent + 1});
        }
    }
    const std::lock_guard<std::mutex> lock(ShownLock());
    fImage = image;
}

void VTypeAheadWindow::Changed()
{
    Layout();
    Render();
    const std::lock_guard<std::mutex> lock(ShownLock());
    ++fStamp;
    fShownFirst = GetFirstShownRow();
    fShownCount = std::min(int32_t(fProposals.size()), kVisibleRows);
    fShownRowHeight = fRowHeight;
    fShownWidth = fFrame.width;
    ShownPopUps()[fNumber] = this;
}

std::vector<VTypeAheadWindow::ShownState> VTypeAheadWindow::GetShownStates()
{
    const std::lock_guard<std::mutex> lock(ShownLock());
    std::vector<ShownState> states;
    for (const auto& [number, popUp] : ShownPopUps())
        states.push_back(ShownState{number, popUp->fWindow, popUp->fLocalFrame, popUp->fImage, popUp->fStamp});
    return states;
}

void VTypeAheadWindow::ClickShown(uint32_t inNumber, const VPoint& inLocal)
{
    const std::lock_guard<std::mutex> lock(ShownLock());
    const auto it = ShownPopUps().find(inNumber);
    if (it == ShownPopUps().end())
        return;
    // Only the row, from what the pop-up showed last: the owner chooses it,
    // redraws and inserts on its own task when it takes the flag.
    VTypeAheadWindow& popUp = *it->second;
    if (inLocal.x < 0 || inLocal.x >= popUp.fShownWidth || inLocal.y < kBorder)
        return;
    const int32_t row = int32_t(std::floor((inLocal.y - kBorder) / popUp.fShownRowHeight));
    if (row >= 0 && row < popUp.fShownCount)
        popUp.fClickedRow = popUp.fShownFirst + row;
}

}   // namespace ovak
