// Building and saving a generated form: emptying the document, running
// the sample's layout through its decorator, packing, the form record of
// the table's form list, the form method that loads related records, and
// the default-form registration. Also the page and list layouts.
// Noted change: the write of the form resource is checked, and a failed
// write takes the failure exit (the form method made for it is removed and
// 0 is answered) instead of answering the new ID.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDesignNotices.h"
#include "database/VFormList.h"
#include "database/rform.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/wizard/detail/AButtonFamily.h"
#include "formeditor/wizard/detail/AFormDecorator.h"
#include "formeditor/wizard/detail/AFormSample.h"
#include "formeditor/wizard/detail/AWizardResources.h"
#include "formeditor/wizard/AWizardSupport.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/GroupMgr.h"
#include "platform/core/VError.h"
#include "security/V8ZCurrentUser.h"
#include "security/VAppSecurity.h"
#include "values/tokens/V8ZFormulaBuilder.h"

namespace ovak {

namespace {

// The layout information every build ends with: the decorator's margins.
void bld_SetMargins(AFormSample& ioSample, AFormDecorator& inDecorator)
{
    int16_t first = 0, second = 0;
    inDecorator.aGetFormMargin(first, second);
    ioSample.fMarginH = first;
    ioSample.fMarginV = second;
    VIFFLayoutHeader& header = ioSample.GetDocument()->GetHeader();
    header.sizeX = first;
    header.sizeY = second;
}

// Detaches a chain's objects and appends them to a page one by one.
void bld_AppendChain(VIFFLayoutContent& ioDocument, int16_t inPage, ::LayoutObject* inChain)
{
    // The successor is read before the links are cleared, because afterwards the object no longer
    // leads to the rest of the chain.
    for (::LayoutObject* o = wFirstObj(inChain); o != nullptr;) {
        ::LayoutObject* next = o->GetNextObject();
        o->SetNextObject(nullptr);
        o->SetPreviousObject(nullptr);
        ioDocument.AppendObject(inPage, o);
        o = next;
    }
}

// The method that loads the records related through the linking fields:
// one line per field, command 42 over the form table's field.
V8ZTokens* bld_FormFormula(VDB8ZTableProxy* inTable, const std::vector<int16_t>& inFields)
{
    // With no table or no fields the answer is null, which the caller takes as "no method needed".
    // A non-null result must be released by the caller.
    if (inTable == nullptr || inFields.empty())
        return nullptr;
    V8ZTokens* tokens = V8ZTokens::Create();
    if (tokens == nullptr)
        return nullptr;
    for (int16_t field : inFields) {
        V8ZFormulaBuilder builder;
        if (!builder.PutCommand(42) || !builder.PutKeyword(4) || !builder.PutField(inTable->GetTableNumber(), field) ||
            !builder.PutKeyword(5)) {
            // One failed line drops the whole method, so a form does not get a method that loads
            // just some of its related records.
            tokens->Release();
            return nullptr;
        }
        calcrec** line = builder.Create();
        if (line == nullptr || !tokens->AddLine(line)) {
            tokens->Release();
            return nullptr;
        }
    }
    return tokens;
}

}   // namespace

// ---------------------------------------------------------------------------
// Document operations

void AFormSample::xDeleteForm()
{
    // The header is copied out before the swap and put back after it, so its settings outlive the
    // pages. Resetting fPagesAdded makes the next aSetCurrentPage(1) count as a new page again.
    VIFFLayoutHeader header = fDocument->GetHeader();
    VIFFLayoutContent empty;
    fDocument->swap(empty);   // the old pages go with the empty document
    fDocument->GetHeader() = header;
    fDocument->GetUndo().Reset();
    fDocument->SetCurrentPage(1);
    fPagesAdded = 0;
}

void AFormSample::aSetCurrentPage(int16_t inPage)
{
    // Just the page after the last added one counts as new. With fPagesAdded at 0, page 1 raises
    // it to 1 and extends the document if needed; asking for page 1 again, or for page 0, merely
    // selects it.
    if (inPage == fPagesAdded + 1) {
        if (inPage > fDocument->GetLastPage())
            fDocument->SetLastPage(inPage);
        ++fPagesAdded;
    }
    fDocument->SetCurrentPage(inPage);
}

void AFormSample::aAddObjects(::LayoutObject* inChain)
{
    bld_AppendChain(*fDocument, fDocument->GetCurrentPage(), inChain);
}

// Must run once per finished layout: each call takes another 16 off the right edge of the
// multiline objects. That is why _aBuildForm calls it after its last pass. Page 0 is included.
void AFormSample::xAdjustTextsWithScroll()
{
    for (int16_t page = 0; page <= fDocument->GetLastPage(); ++page)
        for (::LayoutObject* o = fDocument->GetFirstObject(page); o != nullptr; o = o->GetNextObject()) {
            auto* editable = dynamic_cast<EditableObject*>(o);
            if (editable == nullptr || editable->fMultiline == 0)
                continue;
            Rect r = o->GetBounds();
            r.right = int16_t(r.right - 16);   // room for the scroll bar
            o->SetBounds(r);
        }
}

// ---------------------------------------------------------------------------
// Page layout

namespace {

// Hands out the blocks of a build in order.
class AFormObjIterator {
public:
    AFormObjIterator(AFormSample& ioSample, AFormDecorator& ioDecorator) : fSample(ioSample), fDecorator(ioDecorator)
    {
        // fGroup starts at -1, from which aGetNextGroup moves to the first group. A build without
        // groups still has work to do if there is a subform.
        fExhausted = !fSample.aGetNextGroup(fGroup);
        fDone = fExhausted && !fSample.aIsThereSubform();
    }
    bool IsDone() const { return fDone; }

    ::LayoutObject* aBuildNextObjects(const Rect& inRect, bool& outMore, bool& outGrouped, ::LayoutObject** outExtra)
    {
        *outExtra = nullptr;
        // Groups come first, the subform last. A null block with outMore set means that nothing
        // was placed in this rectangle; the state is kept, so the caller can offer the next one.
        outGrouped = false;
        if (fDone) {
            outMore = false;
            return nullptr;
        }
        if (!fExhausted) {
            const AFieldGroup* group = fSample.GetGroups()->GetGroup(fGroup);
            outGrouped = group != nullptr && group->IsNamed();
            ::LayoutObject* block = nullptr;
            // A true answer means the group is used up: the field index restarts and the next
            // group is fetched. On false, fIndex holds the place where the following call
            // continues.
            if (fSample.aBuildObjects(fDecorator, inRect, fGroup, fIndex, &block, outExtra)) {
                fIndex = 0;
                fExhausted = !fSample.aGetNextGroup(fGroup);
            }
            if (!fExhausted) {
                outMore = true;
                return block;
            }
            // The last group's final block is returned by itself; the subform then waits for the
            // next call. If the last group ended without a block, the subform is tried at once in
            // the same rectangle.
            if (block != nullptr) {
                fDone = !fSample.aIsThereSubform();
                outMore = !fDone;
                return block;
            }
        }
        bool finished = false;
        ::LayoutObject* subform = fDecorator.aCreateSubform(inRect, finished);
        // A null subform without the finished flag leaves the iterator open, so another rectangle
        // can be tried.
        if (subform != nullptr || finished)
            fDone = true;
        outMore = !fDone;
        return subform;
    }

private:
    AFormSample& fSample;
    AFormDecorator& fDecorator;
    int32_t fIndex = 0;
    int32_t fGroup = -1;
    bool fDone = false;
    bool fExhausted = false;
};

}   // namespace

bool AFormSamplePage::aBuildObjects(AFormDecorator& ioDecorator, const Rect& inRect, int32_t inGroup, int32_t& ioIndex,
                                    ::LayoutObject** outBlock, ::LayoutObject** outExtra)
{
    return ioDecorator.aCreateFieldsBlockForPage(inRect, inGroup, ioIndex, outBlock, outExtra);
}

::LayoutObject* AFormSamplePage::aCreateSubform(AFormDecorator& ioDecorator, const Rect& inRect, bool& outDone)
{
    if (!aIsThereSubform()) {
        // Reporting done together with null lets the iterator end instead of asking again for a
        // subform that does not exist.
        outDone = true;
        return nullptr;
    }
    outDone = false;
    auto* subform = new SubformObject();
    VString name("Subform");
    fDocument->AcceptObjectName(name, subform);
    subform->fTable = fSubformTable;
    subform->fDetailForm = fSubformDetailForm;
    subform->fListForm = fSubformListForm;
    subform->SetAppearance(4);
    // Each option bit moves to a different flag bit on top of the fixed 0x0E00. Options 0x12, for
    // example, give 0x0E00 + 0x1000 + 0x4000 = 0x5E00.
    uint16_t flags = 0x0E00;
    if ((fSubformOptions & 0x02) != 0)
        flags |= 0x1000;
    if ((fSubformOptions & 0x40) != 0)
        flags |= 0x8000;
    if ((fSubformOptions & 0x10) != 0)
        flags |= 0x4000;
    if ((fSubformOptions & 0x20) != 0)
        flags |= 0x2000;
    subform->fSubformFlags = flags;
    // Option bit 0x01 selects mode 2, otherwise the mode is 1.
    subform->fSelectionMode = uint8_t(1 + (fSubformOptions & 0x01));
    // A double click in a row does nothing of its own; one in the empty
    // area edits a new subrecord (legacy action code 12).
    subform->fRowAction = 0;
    subform->fEmptyAreaAction = 12;
    Rect r = inRect;
    QDInsetRect(&r, 1, 1);
    r.bottom = int16_t(r.bottom - 16);
    r.right = int16_t(r.right - 16);
    // The width is capped at 500, while the height takes all that is left. A rectangle from 0 to
    // 700 is inset to 1..699, loses 16 to end at 683, and gives a subform from 1 to 501. Negative
    // sizes become 0, so the bounds are not inverted.
    const int16_t width = std::min<int16_t>(int16_t(r.right - r.left), 500);
    subform->SetBounds(Rect{r.top, r.left, std::max(r.top, r.bottom), int16_t(r.left + std::max<int16_t>(width, 0))});
    (void)ioDecorator;
    return subform;
}

::LayoutObject* AFormSamplePageScreen::aCreateSubform(AFormDecorator& ioDecorator, const Rect& inRect, bool& outDone)
{
    ::LayoutObject* buttons = nullptr;
    Rect area = inRect;
    // The button bar is built before the subform because its width decides how much room the
    // subform gets.
    if (fFamily && (fSubformOptions & 0x08) != 0 && aIsThereSubform()) {
        buttons = fFamily->aBuildSubformButtons(*fDocument, Rect{0, 0, 1000, 1000}, ioDecorator.fPreview);
        if (buttons != nullptr) {
            const Rect b = wGetObjectsBounds(buttons);
            // With inRect.left at 20 and a bar 60 wide, the area starts at 90 and the subform,
            // inset by 1, at 91; the bar itself later goes from 25 to 85.
            area.left = int16_t(area.left + (b.right - b.left) + 10);
        }
    }
    ::LayoutObject* subform = AFormSamplePage::aCreateSubform(ioDecorator, area, outDone);
    // The buttons belong to no page or chain yet, so they must be deleted here when no subform
    // comes to join them.
    if (subform == nullptr) {
        wDeleteObj(buttons);
        return nullptr;
    }
    if (buttons == nullptr)
        return subform;
    // The bar stands left of the subform, from its top.
    const Rect b = wGetObjectsBounds(buttons);
    wMoveObj(buttons, int16_t(inRect.left + 5 - b.left), int16_t(subform->GetBounds().top - b.top));
    return wJoinObj(subform, buttons);
}

void AFormSamplePage::xCombinePages()
{
    // Merging is limited to a form whose last page is 1. With more pages, page 0 has to stay
    // separate because its background serves them all.
    if (fDocument->GetLastPage() != 1 || fDocument->GetFirstObject(0) == nullptr)
        return;
    // Page 0's objects go in front of page 1's.
    ::LayoutObject* master = fDocument->TakePageObjects(0);
    ::LayoutObject* page = fDocument->TakePageObjects(1);
    bld_AppendChain(*fDocument, 1, master);
    bld_AppendChain(*fDocument, 1, page);
    fDocument->SetCurrentPage(0);
    fDocument->SetCurrentPage(1);
}

// Lays the whole form out in repeated passes over the same groups. A measuring pass records the
// space the blocks use; if enough is left over, the rectangle is shrunk, the document emptied and
// a fixed pass run. Finding that a second page is needed also restarts the layout.
void AFormSamplePage::_aBuildForm(AFormDecorator& ioDecorator)
{
    Rect max = aGetMaxBoundsRect();
    // A rectangle under 40 in either direction leaves the document without objects and the margins
    // as they were.
    if (max.right - max.left < 40 || max.bottom - max.top < 40)
        return;
    // When set, the rectangle is final: the blocks are not measured and no shrinking pass follows.
    bool fixed = (GetFlags() & kFG_FixedOrMaxWidth) != 0;
    const bool several = (GetFlags() & kFG_SeveralPages) != 0;
    const bool onePerLine = (GetFlags() & kFG_OneFieldPerLine) != 0;
    Rect used{0, 0, 0, 0};
    bool usedEmpty = true;
    // Cleared once per build, not per pass, so the restart for several pages can happen just once.
    ioDecorator.fSeveralPages = false;
    bool retry = false;
    for (int pass = 0; pass < 8; ++pass) {
        AFormObjIterator iterator(*this, ioDecorator);
        fBlocksPlaced = fMaxFreeList = 0;   // the counters of the last pass
        // An earlier pass may have shrunk the rectangle for a single page. For type 1 the restart
        // goes back to the full size and measures anew.
        if (retry && aGetType() == 1) {
            max = aGetMaxBoundsRect();
            retry = false;
            fixed = false;
        }
        bool relayout = false;
        int16_t lowest = 0;
        if (!iterator.IsDone()) {
            // A form limited to one page gets its background directly on page 1. Otherwise it goes
            // to page 0, and xCombinePages may later bring it to page 1.
            if (!several && fPagesAdded == 0)
                aSetCurrentPage(1);
            else
                fDocument->SetCurrentPage(0);
            Rect content{0, 0, 0, 0};
            ::LayoutObject* background = nullptr;
            // The background also sets content, the rectangle left for the fields. Its lower edge
            // is the first value for the markers.
            ioDecorator.aCreatePageScreenBackground(max, content, &background);
            lowest = std::max<int16_t>(wGetObjectsBounds(background).bottom, 0);
            for (::LayoutObject* o = wFirstObj(background); o != nullptr; o = o->GetNextObject())
                if (o->GetLayer() == 0)
                    o->SetLayer(1);
            aAddObjects(background);
            for (int16_t p = 1; !iterator.IsDone(); ++p) {
                aSetCurrentPage(p);
                VRectArray free;
                // Free space is a list of rectangles, starting with the whole content area. A
                // placed block takes its rectangle out of the list and puts back what remains
                // below it and to its right.
                free.push_back(content);
                bool placed = false;
                ::LayoutObject* fields = nullptr;
                ::LayoutObject* extras = nullptr;
                for (size_t i = 0; i < free.size() && !iterator.IsDone();) {
                    const Rect r = free[i];
                    bool more = false, grouped = false;
                    ::LayoutObject* extra = nullptr;
                    ::LayoutObject* block = iterator.aBuildNextObjects(r, more, grouped, &extra);
                    // Nothing was placed in this rectangle, so the next is tried and this one
                    // stays listed. When the list runs out, the page is full.
                    if (block == nullptr) {
                        wDeleteObj(extra);
                        ++i;
                        continue;
                    }
                    free.erase(free.begin() + ptrdiff_t(i));
                    Rect b = wGetObjectsBounds(block);
                    // Measured before the extra objects are joined to b, so used covers the blocks
                    // and, for a named group, the space around it, but not the extras.
                    if (!fixed) {
                        Rect grown = b;
                        if (grouped) {
                            Rect space;
                            AFormDecorator::aGetGroupSpace(space);
                            grown = Rect{int16_t(b.top - space.top), int16_t(b.left - space.left),
                                         int16_t(b.bottom + space.bottom), int16_t(b.right + space.right)};
                        }
                        if (usedEmpty)
                            used = grown;
                        else
                            QDUnionRect(&used, &grown, &used);
                        usedEmpty = false;
                    }
                    if (extra != nullptr) {
                        const Rect e = wGetObjectsBounds(extra);
                        QDUnionRect(&b, &e, &b);
                    }
                    if (p <= 1)
                        lowest = std::max(lowest, b.bottom);
                    // For r from (0,0) to 300 wide and 400 high and a block 120 wide and 20 high,
                    // right spans 130..300 across and 0..20 down, while below spans 0..300 across
                    // and 30..400 down.
                    const Rect right{r.top, int16_t(b.right + 10), b.bottom, r.right};
                    const Rect below{int16_t(b.bottom + 10), r.left, r.bottom, r.right};
                    if (!onePerLine && right.right - right.left >= 41 && right.bottom - right.top >= 10)
                        free.insert(free.begin() + ptrdiff_t(i), right);
                    // Inserted at the same index after right, so below stands first in the list:
                    // blocks run down the page before they use the space beside them.
                    if (r.right - r.left >= 41 && below.bottom - below.top >= 10)
                        free.insert(free.begin() + ptrdiff_t(i), below);
                    ++fBlocksPlaced;
                    fMaxFreeList = std::max(fMaxFreeList, free.size());
                    fields = wJoinObj(fields, block);
                    extras = wJoinObj(extras, extra);
                    placed = true;
                    // The search restarts at the front, since the next block may go into a
                    // rectangle the last one did not take.
                    i = 0;
                }
                // The extras go in front of the fields in the page's object order.
                aAddObjects(wJoinObj(extras, fields));
                // Without several pages, page 1 ends the layout even if blocks remain. A page on
                // which nothing could be placed also ends it, as further pages would offer the
                // same room and the loop would not stop.
                if (!several || !placed)
                    break;
                // The decorator has to know about several pages before the background is made, so
                // the first overflow abandons this pass and starts again with the flag set.
                if (!iterator.IsDone() && !ioDecorator.fSeveralPages) {
                    ioDecorator.fSeveralPages = true;
                    retry = relayout = true;
                    break;
                }
            }
        }
        // Detail and break marker share the lowest edge reached on page 1, and the footer lies 10
        // below. Lowest edges of later pages do not count.
        fHeaderMarker = 0;
        fDetailMarker = fBreakMarker = lowest;
        fFooterMarker = int16_t(lowest + 10);
        if (relayout) {
            xDeleteForm();
            continue;
        }
        // Ends after a fixed pass, or when no block was placed and there is nothing to measure.
        if (fixed || usedEmpty)
            break;
        // Set before the size check, so that the pass in the shrunken rectangle is the last one
        // unless it overflows into several pages.
        fixed = true;
        int16_t rowGap = 0, labelGap = 0, fieldGap = 0, insetH = 0, insetV = 0;
        ioDecorator._aGetParmsFormPage(rowGap, labelGap, fieldGap, insetH, insetV);
        Rect grown{int16_t(used.top - insetV), int16_t(used.left - insetH), int16_t(used.bottom + insetV),
                   int16_t(used.right + insetH)};
        Rect content{0, 0, 0, 0};
        {
            // The content rectangle the background gives for the current M.
            ::LayoutObject* probe = nullptr;
            // A temporary preview decorator is asked for the content rectangle alone; the objects
            // it makes are deleted again and do not reach the document.
            AFormDecorator::aNewDecorator(ioDecorator.aGetType(), this, true)
                ->aCreatePageScreenBackground(max, content, &probe);
            wDeleteObj(probe);
        }
        // The gap between the content's edge and the measured edge. With content.right at 500 and
        // grown.right at 420, spareW is 80.
        int16_t spareW = int16_t(content.right - grown.right), spareH = int16_t(content.bottom - grown.bottom);
        if (ioDecorator.aIsWithButtons(nullptr)) {
            // The buttons need their own room, so the form gives up no more than the decorator
            // reports as free beside them.
            spareW = std::min(spareW, ioDecorator.fButtonsFreeWidth);
            spareH = std::min(spareH, ioDecorator.fButtonsFreeHeight);
        }
        bool moved = false;
        // A gap under 11 is left alone, as it is not worth another pass. The width is not taken
        // below 250.
        if (spareW >= 11) {
            max.right = std::max<int16_t>(int16_t(max.right - spareW), int16_t(max.left + 250));
            moved = true;
        }
        if (spareH >= 11) {
            max.bottom = int16_t(max.bottom - spareH);
            moved = true;
        }
        if (!moved)
            break;
        xDeleteForm();
    }
    // A preview keeps the background on page 0; a form to be saved is merged if it has one page.
    if (!ioDecorator.fPreview)
        xCombinePages();
    xAdjustTextsWithScroll();
    bld_SetMargins(*this, ioDecorator);
}

// ---------------------------------------------------------------------------
// List layout

bool AFormSampleList::aBuildObjects(AFormDecorator& ioDecorator, const Rect& inRect, int32_t inGroup, int32_t& ioIndex,
                                    ::LayoutObject** outBlock, ::LayoutObject** outExtra)
{
    return ioDecorator.aCreateFieldsBlockForList(inRect, inGroup, ioIndex, outBlock, outExtra);
}

// Picks one width per column and returns their sum. Dropped columns get -1, so outWidths keeps the
// index of each column. The answer is -1 when a strict limit is negative. The normal, minimum and
// maximum lists must be equally long; a missing group entry counts as group 0.
int32_t AFormSampleList::ChooseColumnWidths(const ColumnWidths& inColumns, int32_t inAvailable, bool inLimited,
                                            bool inStrict, VWordArray& outWidths)
{
    outWidths.clear();
    int32_t sNormal = 0, sMin = 0, sMax = 0;
    for (size_t i = 0; i < inColumns.normal.size(); ++i) {
        sNormal += inColumns.normal[i];
        sMin += inColumns.minimum[i];
        sMax += inColumns.maximum[i];
    }
    bool interpolated = false;
    double ratio = 0;
    int32_t available = inAvailable;
    bool limited = inLimited, strict = inStrict;
    if (limited) {
        if (available < 0) {
            if (strict)
                return -1;   // narrower than the borders: nothing
            // Outside the range between the sums the ratio stays 0, and the loop gives the columns
            // all their maximum or all their minimum widths.
            limited = false;
        } else if (available <= sMin || available >= sMax) {
            interpolated = true;
        } else {
            // The ratio is positive towards the maximum and negative towards the minimum. Normal
            // widths 100 and 50, minimums 60 and 30 and 120 available give -30 / 60 = -0.5, so the
            // widths become 80 and 40.
            const int32_t d = available - sNormal;
            if (d > 0 && sMax != sNormal) {
                interpolated = true;
                ratio = double(d) / double(sMax - sNormal);
            } else if (d <= 0 && sNormal != sMin) {
                interpolated = true;
                ratio = double(d) / double(sNormal - sMin);
            }
        }
    } else if (sNormal >= 30001) {
        limited = strict = true;
        available = 30000;
    }
    int32_t total = 0;
    int16_t lastGroup = -32768;
    double carry = 0;
    bool dropGroup = false;
    int32_t lastKept = -1;
    for (size_t i = 0; i < inColumns.normal.size(); ++i) {
        const int16_t group = i < inColumns.groups.size() ? inColumns.groups[i] : int16_t(0);
        // Both the carried fraction and the decision to drop belong to one group, so a later,
        // narrower group can still be kept after an earlier one was cut.
        if (group != lastGroup) {
            carry = 0;
            dropGroup = false;
            lastGroup = group;
        }
        const int16_t normal = inColumns.normal[i], minimum = inColumns.minimum[i], maximum = inColumns.maximum[i];
        int32_t width = normal;
        if (interpolated) {
            if (sMax <= available) {
                width = maximum;
            } else if (sMin >= available) {
                width = minimum;
            } else {
                const double exact =
                    ratio > 0 ? normal + (maximum - normal) * ratio : normal + (normal - minimum) * ratio;
                width = int32_t(exact);   // the integer part; the fraction is carried
                // Columns of exactly 33.4 in one group become 33, 33 and 34: the carry grows to
                // 0.4, 0.8 and 1.2, and the third column takes the whole point.
                carry += exact - width;
                if (carry >= 1.0) {
                    ++width;
                    carry -= 1.0;
                } else if (carry <= -1.0) {
                    --width;
                    carry += 1.0;
                }
            }
        }
        if (limited && strict && !dropGroup) {
            const int32_t over = total + width - available;
            // One point too many is accepted for interpolated widths, as it can come from
            // rounding. Beyond that the column and the rest of its group are dropped.
            if (over >= 2 || (!interpolated && over > 0))
                dropGroup = true;
        }
        if (dropGroup) {
            outWidths.push_back(-1);
            continue;
        }
        outWidths.push_back(int16_t(width));
        total += width;
        lastKept = int32_t(i);
    }
    // The rounding difference goes to the last kept column, so the sum meets the available width
    // exactly: a total of 118 for 120 widens that column by 2.
    if (interpolated && lastKept >= 0 && sMin < available && sMax > available && total != available) {
        outWidths[size_t(lastKept)] = int16_t(outWidths[size_t(lastKept)] + (available - total));
        total = available;
    }
    return total;
}

// Collects the width limits of all columns, lets ChooseColumnWidths settle them and has the
// decorator build one chain of objects from the result. If no widths can be chosen, the document
// stays without objects but still gets its margins.
void AFormSampleList::_aBuildForm(AFormDecorator& ioDecorator)
{
    int16_t maxWidth = 0, maxHeight = 0;
    bool strict = false;
    aGetMaxSize(maxWidth, maxHeight, strict);
    ColumnWidths columns;
    for (int32_t group = -1; aGetNextGroup(group);) {
        const AFieldGroup* g = fGroups->GetGroup(group);
        // A named group forms a single column, asked for with index -1; an unnamed one gives a
        // column per field.
        const int32_t count = g->IsNamed() ? 1 : g->GetCount();
        for (int32_t i = 0; i < count; ++i) {
            int16_t ideal = 0, minimum = 0, maximum = 0;
            ioDecorator.aGetMinMaxWidthForList(g, g->IsNamed() ? -1 : i, ideal, minimum, maximum);
            columns.groups.push_back(int16_t(group));
            columns.normal.push_back(ideal);
            // The limits are forced around the ideal width, because the ratios in
            // ChooseColumnWidths rely on minimum <= normal <= maximum.
            columns.minimum.push_back(std::min(minimum, ideal));
            columns.maximum.push_back(std::max(maximum, ideal));
        }
    }
    // The borders are first counted for all columns, since it is not yet known which will be
    // dropped. Below, they are counted again for the kept ones.
    const int32_t available =
        maxWidth > 0 ? maxWidth - ioDecorator.aGetBorderSpaceForList(int32_t(columns.normal.size())) : 0;
    VWordArray widths;
    const int32_t total = ChooseColumnWidths(columns, available, maxWidth > 0, strict, widths);
    if (total >= 0 && !columns.normal.empty()) {
        const int32_t kept = int32_t(std::count_if(widths.begin(), widths.end(), [](int16_t w) { return w >= 0; }));
        int32_t width = total;
        // Under a strict limit the list fills the available width even when its columns need less.
        if (strict && maxWidth > 0)
            width = std::max(width, available);
        width += ioDecorator.aGetBorderSpaceForList(kept);
        if (ioDecorator.aIsWithButtons(nullptr))
            width = std::max<int32_t>(width, ioDecorator._aSizeMinForButtons());
        // Capped at 32000 so that the value fits into int16_t.
        if (::LayoutObject* chain = ioDecorator.aCreateListForm(int16_t(std::min(width, 32000)), widths)) {
            if (fPagesAdded == 0)
                aSetCurrentPage(1);
            aAddObjects(chain);
        }
    }
    bld_SetMargins(*this, ioDecorator);
}

// ---------------------------------------------------------------------------
// Building and saving

int32_t AFormSample::aBuildForm(int32_t inMenuBar)
{
    // Starts from an empty document, so a repeated build does not add to the previous one. The
    // answer is the form's ID, or 0 if it could not be packed or saved.
    xDeleteForm();
    V8ZDatabase* database = wizard::HostDatabase();
    fDocument->SetDatabase(database);
    {
        std::unique_ptr<AFormDecorator> decorator = AFormDecorator::aNewDecorator(GetDecoratorType(), this, false);
        _aBuildForm(*decorator);
    }
    // A layout that placed nothing still has to leave the document with a page 1.
    if (fPagesAdded == 0)
        aSetCurrentPage(1);
    const bool used = fDocument->GetLastPage() > 1 || fDocument->GetFirstObject(0) != nullptr ||
                      fDocument->GetFirstObject(1) != nullptr;
    // The form's own record of its markers and kind, as the run-time reads it.
    VIFFFormProperties& properties = fDocument->GetHeader().properties;
    properties.infoVersion = 1;
    properties.formKind = aGetType();
    // The marker order is footer, header, detail, break. The form record below repeats it, and the
    // two must agree.
    properties.lineArray = {};
    properties.lineArray[0] = fFooterMarker;
    properties.lineArray[1] = fHeaderMarker;
    properties.lineArray[2] = fDetailMarker;
    properties.lineArray[3] = fBreakMarker;
    properties.breakCount = 1;
    std::vector<uint8_t> packed;
    // Leaves before the database is touched, so there is nothing to take back.
    if (fDocument->PackFormat(packed) != 0 || packed.empty())
        return 0;

    rform record;
    std::memset(&record, 0, sizeof record);
    VFormList_resource::SetLegacyName(record, fFormName);
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    record.menubarID = inMenuBar;
    record.modifpass = V8ZCurrentUser(GetAppSecurity()).GetCurrentUserDefaultOwner();
    record.labelMargin = 100;
    record.formKind = aGetType();
    record.hiliteMode = 1;
    bytes[212] = bytes[213] = bytes[214] = 1;
    bytes[217] = used ? 1 : 0;
    bytes[219] = bytes[220] = 1;
    record.breakCount = 1;
    record.lineArray[0] = fFooterMarker;
    record.lineArray[1] = fHeaderMarker;
    record.lineArray[2] = fDetailMarker;
    record.lineArray[3] = fBreakMarker;

    // The form method that loads the related records.
    int32_t methodID = 0;
    // The method has to exist before the form record, which stores its ID. If adding it fails,
    // methodID stays 0 and the form is saved without a method.
    if (fGroups != nullptr && fTable != nullptr && database != nullptr) {
        VWordArray linked;
        fGroups->aGetLinkedFields(fTable, linked);
        fLinkedFields.assign(linked.begin(), linked.end());
        if (V8ZTokens* tokens = bld_FormFormula(fTable, fLinkedFields)) {
            int id = 0;
            if (tokens->AddResource(database, &id) == 0)
                methodID = id;
            tokens->Release();
        }
    }
    record.methodID = methodID;
    // Comes after the common fields are filled, so a kind of form can still change any of them
    // before the record is stored.
    _aInitFormEntry(bytes);

    VFormList* list = database == nullptr ? nullptr
                      : fTable != nullptr ? database->GetTableFormList(fTable)
                                          : database->GetProjectFormList();
    // Stays null without a database or for another kind of list, and the build then takes the
    // failure exit.
    auto* legacy = dynamic_cast<VFormList_resource*>(list);
    IDBResourceStore* store = database != nullptr ? database->GetFirstResourceStore() : nullptr;
    bool saved = false;
    if (legacy != nullptr && store != nullptr) {
        // A sample saved before keeps its ID: its layout is replaced if the resource still exists,
        // and the list gets no second record.
        if (fSavedID != 0) {
            saved = store->FindID(wizard::kTypeForm, fSavedID) &&
                    wizard::PutDatabaseResource(database, wizard::kTypeForm, fSavedID, packed);
        } else {
            const int32_t id = wizard::NewDatabaseResourceID(database, wizard::kTypeForm);
            // The resource first, then the record that names it: a refused
            // record takes the resource back, so nothing is half-saved.
            // A new form of a table without a default form of its kind
            // becomes that default in the same write of the list.
            const int16_t kind = aGetType();
            const bool asOutput = fTable != nullptr && kind == 2 && legacy->GetDefaultOutputFormID() == 0;
            const bool asInput = fTable != nullptr && kind == 1 && legacy->GetDefaultInputFormID() == 0;
            if (id != 0 && wizard::PutDatabaseResource(database, wizard::kTypeForm, id, packed)) {
                if (legacy->AddFormWithLegacyInfo(id, record, nullptr, asOutput, asInput)) {
                    fSavedID = id;
                    saved = true;
                } else {
                    (void)wizard::RemoveDatabaseResource(database, wizard::kTypeForm, id);
                }
            }
        }
    }
    if (!saved) {
        if (methodID != 0)
            (void)wizard::RemoveDatabaseResource(database, wizard::kTypeMethod, methodID);
        // The errors are cleared, so the caller learns of the failure through the 0 alone.
        VErrorContext::Current().Clear();
        return 0;
    }
    // The cached resource under this ID would belong to an earlier layout, so it is removed. store
    // and legacy are known to be non-null here, as saved depends on both.
    if (store->FindID(wizard::kTypeFormCache, fSavedID))
        (void)store->RemoveResource(wizard::kTypeFormCache, fSavedID);
    if (fTable != nullptr) {
        const int16_t kind = aGetType();
        // Read again after saving. A new form that became the default above finds its ID here and
        // causes no second write; a rewritten form can still fill an empty default.
        const int32_t output = legacy->GetDefaultOutputFormID(), input = legacy->GetDefaultInputFormID();
        if (kind == 2 && output == 0)
            (void)legacy->SetDefaultForms(&fSavedID, nullptr);
        else if (kind == 1 && input == 0)
            (void)legacy->SetDefaultForms(nullptr, &fSavedID);
        // The design-object groups list the new form: under the field of
        // the parent table for a subtable's form, else under its table.
        if (GroupMgr* groups = GroupMgr::GetGroupManager(database)) {
            if (VDB8ZTableProxy* parent = fTable->GetMaster()) {
                const short field = parent->FindSubTable(fTable);
                if (field > 0)
                    groups->AddSubForm(parent, field, fSavedID, true);
            } else {
                groups->AddTableForm(fTable, fSavedID, true);
            }
        }
    }
    UpdateFormInList(fTable, 0, 0, 0, 1);
    return fSavedID;
}

// Builds with a preview decorator, takes the picture and empties the document again. Nothing is
// written to the database, but whatever the document held before is lost, apart from its header.
std::vector<uint8_t> AFormSample::aBuildPreview(int16_t& outMissing)
{
    xDeleteForm();
    outMissing = 0;
    {
        std::unique_ptr<AFormDecorator> decorator = AFormDecorator::aNewDecorator(GetDecoratorType(), this, true);
        _aBuildForm(*decorator);
        // Has to be read inside the block, while the decorator that counted the missing buttons
        // still exists.
        outMissing = decorator->fMissingButtons;
    }
    if (fPagesAdded == 0)
        aSetCurrentPage(1);
    std::vector<uint8_t> png;
    (void)fDocument->BuildPreview(false, 1, true, nullptr, 0, png);   // an empty form gives no picture
    xDeleteForm();
    return png;
}

}   // namespace ovak
