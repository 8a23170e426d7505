// The completion pop-up of a code area: a list of proposals shown in a
// small window of its own beside the caret, over the window that holds the
// area, which keeps the keyboard. The owner (the code area) shows it,
// fills it again as the user types, moves its chosen row with the keys and
// hides it; a click on a row chooses that row and sets the accepted flag,
// which the owner takes at its next idle time and inserts the proposal.
// The rows are drawn here, with cairo, into an image of the list: on a
// display the window backend shows that image in a pop-up window that
// never takes the focus and tells its clicks back (ClickShown); headless,
// the image is there for the tests and nobody clicks.
// Thread rule: the owner's task calls everything but the Shown* functions,
// which the window backend calls from the main task; one lock guards both.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/VString.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VGeometry.h"
#include "platform/gui/VWindow.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VFont;
class VGraphicContext;
class VImageGraphicContext;

// One row of the list: a kind (which the style provider turns into a face
// and a colour), the text of its first column and of its second.
struct VTypeAheadProposal {
    int16_t fKind = 0;
    VString fFirst;
    VString fSecond;
};

// Gives the face flags and the colour (0 to 255 each) of a proposal's kind.
class ITypeAheadStyleProvider {
public:
    virtual ~ITypeAheadStyleProvider() = default;
    virtual void GetProposalStyle(int16_t inKind, bool& outBold, bool& outItalic, bool& outUnderline, uint8_t& outRed,
                                  uint8_t& outGreen, uint8_t& outBlue) const = 0;
};

class VTypeAheadWindow {
public:
    static constexpr int32_t kVisibleRows = 8;

    VTypeAheadWindow();
    ~VTypeAheadWindow();
    VTypeAheadWindow(const VTypeAheadWindow&) = delete;
    VTypeAheadWindow& operator=(const VTypeAheadWindow&) = delete;

    // The provider of the rows' styles (not owned; null: plain black rows).
    void SetStyleProvider(const ITypeAheadStyleProvider* inProvider) { fStyles = inProvider; }
    // The font the rows are drawn in; its faces are made when first drawn.
    void SetFont(const VString& inFamily, int32_t inSize);

    // Shows the proposals beside the caret (a rectangle in the local
    // coordinates of the window's content): the list's top left at the
    // caret's bottom left, or above the caret when the window's screen has
    // no room below. An empty list hides it. Showing it again, with other
    // proposals or at another caret, moves and fills the same pop-up.
    void Show(const VWindow& inWindow, const VRect& inCaret, const std::vector<VTypeAheadProposal>& inProposals,
              int32_t inChosen = 0);
    void Hide();
    bool IsShown() const { return fShown; }

    int32_t GetCount() const { return int32_t(fProposals.size()); }
    const std::vector<VTypeAheadProposal>& GetProposals() const { return fProposals; }
    // The chosen row (the one Return or Tab takes), kept inside the list.
    int32_t GetChosen() const { return fChosen; }
    void SetChosen(int32_t inRow);
    void MoveChosen(int32_t inStep) { SetChosen(fChosen + inStep); }

    // The user chose a row with the mouse (false when there was none at
    // the point, the pop-up's own coordinates): the row is chosen and the
    // accepted flag set.
    bool ClickAt(const VPoint& inLocal);
    // The accepted flag, cleared by taking it.
    bool TakeAccepted();

    // Where the pop-up shows: its frame on the screen, its rows' height,
    // the row at a point of it (-1: none) and the first row in view.
    VRect GetFrame() const { return fFrame; }
    const VWindow& GetParentWindow() const { return fWindow; }
    VRect GetLocalFrame() const { return fLocalFrame; }
    double GetRowHeight() const { return fRowHeight; }
    int32_t RowAt(const VPoint& inLocal) const;
    int32_t GetFirstShownRow() const;
    // The picture of the list as it shows (null while hidden).
    VImageGraphicContext* GetImage() const { return fImage.Get(); }

    // The font of a face (retained by the pop-up's cache, not by the
    // caller): one font per face key (italic + 2 x bold + 4 x underline),
    // asked of the font manager the first time; null when it refuses one,
    // and then nothing is cached.
    VFont* GetFont(bool inBold, bool inItalic, bool inUnderline);
    size_t GetCachedFontCount() const { return fFonts.size(); }

    // What the window backend shows: each shown pop-up by its number, with
    // its parent, its frame in the parent's local coordinates, its picture
    // and the stamp of its last change.
    struct ShownState {
        uint32_t fNumber = 0;
        VWindow fParent;
        VRect fLocalFrame;
        VRefPtr<VImageGraphicContext> fImage;
        uint64_t fStamp = 0;
    };
    static std::vector<ShownState> GetShownStates();
    // A click of the display on a shown pop-up, at a point of it.
    static void ClickShown(uint32_t inNumber, const VPoint& inLocal);

private:
    void Layout();
    void Render();
    void Changed();

    const ITypeAheadStyleProvider* fStyles = nullptr;
    std::vector<VTypeAheadProposal> fProposals;
    int32_t fChosen = 0;
    bool fAccepted = false;
    bool fShown = false;
    VWindow fWindow;
    VRect fCaret;
    VRect fFrame, fLocalFrame;
    VString fFamily;
    int32_t fSize = 12;
    double fRowHeight = 16, fAscent = 12;
    std::map<uint32_t, VFont*> fFonts;
    VRefPtr<VImageGraphicContext> fImage;
    uint32_t fNumber = 0;
    uint64_t fStamp = 0;
    // Under the lock: what the display shows of the rows, and the row it
    // was clicked on (-1: none) until the owner takes it.
    int32_t fShownFirst = 0, fShownCount = 0;
    double fShownRowHeight = 16, fShownWidth = 0;
    int32_t fClickedRow = -1;
};

}   // namespace ovak
