// The editor object's links, layers and base property handling.
#include "formeditor/LayoutObject.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

#include "formeditor/objects/detail/VIFFLayoutShields.h"
#include "forms/drawing/GCVI_Handler_Screen.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/graphics/VPictureData.h"

#include <cairo.h>

#include "platform/graphics/VGraphicContext.h"
#include "platform/mac/IFFChunks.h"
#include "platform/graphics/VRecordingGraphicContext.h"

const VObjectResizeKnob_Base LayoutObject::sResizeKnob;

namespace {

// The badge pictures read from one resources folder: 20 badges, the link
// badge and the knob last. Read again when the folder changes.
struct BadgePictures {
    std::filesystem::path folder;
    std::array<std::unique_ptr<V8ZPictureProxy>, 22> pictures;
    // Marks a slot as tried, not as found: a file that did not read leaves a null picture and is
    // not tried again until the folder changes.
    std::array<bool, 22> read{};
};

// The side of a knob without its picture.
constexpr int kLobj_PlainKnob = 6;

// The picture belongs to the cache. A later call that finds another folder destroys it, so ask
// again at each use and do not keep the pointer.
const V8ZPictureProxy* lobj_Picture(size_t inSlot, const char* inFile)
{
    static BadgePictures sCache;
    const std::filesystem::path& folder = GCVI_Handler_Screen::GetPicturesFolder();
    if (folder != sCache.folder) {
        sCache = BadgePictures{};
        sCache.folder = folder;
    }
    // This test also protects root.back() below, which needs a string that is not empty.
    if (folder.empty())
        return nullptr;
    if (!sCache.read[inSlot]) {
        sCache.read[inSlot] = true;
        std::string root = folder.string();
        if (root.back() != '/')
            root.push_back('/');
        std::unique_ptr<V8ZPictureProxy> proxy(V8ZPictureProxy::CreateFromResourcesFolder(
            ovak::VFilePath(ovak::VString(root.c_str())), ovak::VString((std::string("file:") + inFile).c_str())));
        // A picture without width or height counts as missing, so a knob's size is above 0
        // whenever a picture is returned.
        if (proxy != nullptr && proxy->GetWidth() > 0 && proxy->GetHeight() > 0)
            sCache.pictures[inSlot] = std::move(proxy);
    }
    return sCache.pictures[inSlot].get();
}

}   // namespace

const V8ZPictureProxy* LayoutObject::GetBadge(int inCode)
{
    const char* name = VIFFShieldPicture(int16_t(inCode));
    if (name == nullptr)
        return nullptr;
    // Code 428 goes to slot 0 and code 447 to slot 19, just below the link badge in slot 20 and
    // the knob in slot 21.
    return lobj_Picture(size_t(inCode - 428), (std::string("images/formEditor/badges/") + name).c_str());
}

const V8ZPictureProxy* LayoutObject::GetConnectBadge() { return lobj_Picture(20, "Images/FormEditor/Link.png"); }

namespace {

const V8ZPictureProxy* lobj_Knob() { return lobj_Picture(21, "Images/FormEditor/Handles/Bullet.png"); }

}   // namespace

// The type is ignored because the knobs share one picture, so GetMaxWidth can pass 0 and still get
// the size of any knob.
int VObjectResizeKnob_Base::GetWidth(int) const
{
    const V8ZPictureProxy* knob = lobj_Knob();
    return knob != nullptr ? int(knob->GetWidth()) : kLobj_PlainKnob;
}

int VObjectResizeKnob_Base::GetHeight(int) const
{
    const V8ZPictureProxy* knob = lobj_Knob();
    return knob != nullptr ? int(knob->GetHeight()) : kLobj_PlainKnob;
}

std::vector<VObjectResizeKnob_Base::Anchor> VObjectResizeKnob_Base::Anchors(const Rect& inRect, int inWidth,
                                                                            int inHeight)
{
    const int top = inRect.top, left = inRect.left, bottom = inRect.bottom, right = inRect.right;
    // The halves are cut to whole pixels: a side from 10 to 15 has its middle at 12.
    const int16_t midH = int16_t(left + (right - left) / 2), midV = int16_t(top + (bottom - top) / 2);
    const bool wide = right != left, high = bottom != top;
    // The comparison is strict. With 6-pixel knobs a side of 24 gets no middle knob and a side of
    // 25 does. A reversed rectangle has a negative side, so it keeps its corners but gets no
    // middle knobs.
    const bool middleH = 4 * inWidth < right - left, middleV = 4 * inHeight < bottom - top;
    std::vector<Anchor> out;
    // This corner is there even for an empty rectangle. One that is 100 wide and 0 high, with
    // 6-pixel knobs, also gets top right and top middle, but no bottom knobs, which would lie on
    // the same points. The order of the calls matters too, since HitTest takes the first match.
    out.push_back({1, 1, Point{inRect.top, inRect.left}});
    if (wide)
        out.push_back({2, 2, Point{inRect.top, inRect.right}});
    if (middleH)
        out.push_back({16, 7, Point{inRect.top, midH}});
    if (middleV)
        out.push_back({64, 5, Point{midV, inRect.left}});
    if (middleV && wide)
        out.push_back({128, 6, Point{midV, inRect.right}});
    if (high)
        out.push_back({4, 3, Point{inRect.bottom, inRect.left}});
    if (high && wide)
        out.push_back({8, 4, Point{inRect.bottom, inRect.right}});
    if (high && wide && middleH)
        out.push_back({32, 8, Point{inRect.bottom, midH}});
    return out;
}

void VObjectResizeKnob_Base::DrawResizeKnob(ovak::VGraphicContext& ioContext, const Rect& inRect, int inTypes,
                                            int inOpacity) const
{
    ioContext.SaveContext();
    // The opacity is a percentage: 50 becomes an alpha of 127 for the plain square, while the
    // picture is drawn with 0.5.
    const int opacity = std::clamp(inOpacity, 0, 100);
    ioContext.SetFillColor(ovak::VColor(0, 0, 0, uint8_t(opacity * 255 / 100)));
    // The knob's picture, scaled into each knob's square.
    const V8ZPictureProxy* knob = lobj_Knob();
    ovak::VPictureData* picture = knob != nullptr ? knob->GetPictureData() : nullptr;
    // One reference serves the whole loop and is given back by cairo_surface_destroy after it. An
    // early return in between would leak the surface and leave the context saved.
    _cairo_surface* surface = picture != nullptr ? picture->RetainSurface() : nullptr;
    const ovak::VRect source{0, 0, double(knob != nullptr ? knob->GetWidth() : 0),
                             double(knob != nullptr ? knob->GetHeight() : 0)};
    for (const Anchor& a : Anchors(inRect, GetMaxWidth(), GetMaxHeight())) {
        if (inTypes != 0 && (inTypes & a.type) == 0)
            continue;
        const int w = GetWidth(a.type);
        int left = a.at.h - w / 2, top = a.at.v - w / 2;
        // An odd square cannot be split evenly. With a width of 7, a knob at 100 covers 97 to 103,
        // and one on the right or bottom side moves to 96 to 102. Even widths need no shift: 6
        // covers 97 to 102.
        if (w % 2 != 0) {
            if (a.type == 2 || a.type == 8 || a.type == 128)
                --left;
            if (a.type == 4 || a.type == 8 || a.type == 32)
                --top;
        }
        const ovak::VRect square{double(left), double(top), double(w), double(w)};
        if (surface != nullptr)
            ioContext.DrawSurface(surface, source, square, opacity / 100.0);
        else
            ioContext.FillRect(square);
    }
    if (surface != nullptr)
        cairo_surface_destroy(surface);
    (void)ioContext.RestoreContext();
}

bool VObjectResizeKnob_Base::HitTest(Point inAnchor, Point inPoint, int inType) const
{
    const int w = GetWidth(inType), h = GetHeight(inType);
    const int left = inAnchor.h - h / 2, top = inAnchor.v - w / 2;
    // The left and top edges belong to the knob, the right and bottom ones do not, so a 6-pixel
    // square knob at 100 takes 97 to 102.
    return inPoint.h >= left && inPoint.h < left + w && inPoint.v >= top && inPoint.v < top + h;
}

int VObjectResizeKnob_Base::HitTest(const Rect& inRect, Point inPoint) const
{
    // On a small rectangle knobs overlap and the earlier one wins. With 6-pixel knobs on a
    // rectangle from 0 to 4, the point (2, 2) lies on all four corners and gives 1, top left.
    for (const Anchor& a : Anchors(inRect, GetMaxWidth(), GetMaxHeight()))
        if (HitTest(a.at, inPoint, a.type))
            return a.hit;
    return 0;
}

std::atomic<uint64_t> LayoutObject::sStructureGeneration{0};

LayoutObject::~LayoutObject()
{
    // A cache may still hold this object: it is built again.
    BumpStructureGeneration();
    // Children left linked are disposed of with their parent.
    LayoutObject* child = fFirstChild;
    // The link is read before the delete that destroys it, and each child disposes of its own
    // children in the same way. The siblings and parent of this object are not told, so an object
    // deleted by itself has to be unlinked first.
    while (child != nullptr) {
        LayoutObject* next = child->fNext;
        delete child;
        child = next;
    }
}

void LayoutObject::SetLayer(int inLayer)
{
    if (inLayer >= 0 && inLayer <= 9)
        fLayer = inLayer;
}

bool LayoutObject::SetProperty(ObjectProperty, ovak::VJSONLayoutCommand*, bool&, bool&) { return false; }

bool CThemesEditable::IsThemeEditable(int inID) const
{
    return std::find(fEditableThemes.begin(), fEditableThemes.end(), inID) != fEditableThemes.end();
}

void CThemesEditable::AllowEdition(int inID, bool inAllow)
{
    // An ID is appended only when this search fails, so the list holds it at most once and erasing
    // one entry is enough.
    auto it = std::find(fEditableThemes.begin(), fEditableThemes.end(), inID);
    if (inAllow && it == fEditableThemes.end())
        fEditableThemes.push_back(inID);
    else if (!inAllow && it != fEditableThemes.end())
        fEditableThemes.erase(it);
}

void LayoutObject::AcceptSize(short* ioWidth, short* ioHeight, bool inFlag)
{
    ovak::VRecordingGraphicContext measure;
    DoAcceptSize(&measure, ioWidth, ioHeight, inFlag);
}

int16_t LayoutObject::_RecomputeHeight(int16_t inOldLine, int16_t inNewLine, int16_t inHeight)
{
    // A font that measures no line (none could be had) gives no lines to
    // carry over.
    if (inOldLine <= 0)
        return inHeight;
    // With an old line of 12, a new line of 15 and a height of 40, the 3 whole lines become 45 and
    // the remaining 4 is added, which gives 49.
    const int32_t height = int32_t(inHeight / inOldLine) * inNewLine + inHeight % inOldLine;
    return int16_t(std::clamp<int32_t>(height, INT16_MIN, INT16_MAX));
}

namespace {

// A rectangle with left <= right and top <= bottom, grown on every side.
Rect lobj_Grown(const Rect& inRect, int inBy)
{
    // The edges are put in order before growing; on a reversed rectangle the margin would
    // otherwise shrink the area.
    Rect r = inRect;
    if (r.right < r.left)
        std::swap(r.left, r.right);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
    // The sums are made as int and then held to 16 bits: 32765 + 5 stops at 32767 and does not
    // wrap to a negative edge.
    auto clamp = [](int v) { return int16_t(std::clamp(v, INT16_MIN, INT16_MAX)); };
    return Rect{clamp(r.top - inBy), clamp(r.left - inBy), clamp(r.bottom + inBy), clamp(r.right + inBy)};
}

}   // namespace

void ObjectUpdater::AddRect(const Rect& inRect)
{
    const Rect r = lobj_Grown(inRect, 5);
    // The flag, not the zero rectangle, tells that nothing has been gathered. A union with the
    // initial fArea would stretch the redraw to the form's origin.
    if (!fHasArea) {
        fArea = r;
        fHasArea = true;
        return;
    }
    fArea.top = std::min(fArea.top, r.top);
    fArea.left = std::min(fArea.left, r.left);
    fArea.bottom = std::max(fArea.bottom, r.bottom);
    fArea.right = std::max(fArea.right, r.right);
}

void ObjectUpdater::AddRect(const ovak::VRect& inRect)
{
    Rect r;
    VRectToMacRect(inRect, r);
    AddRect(r);
}

void ObjectUpdater::AddObject(LayoutObject* inObject)
{
    if (inObject != nullptr)
        AddRect(inObject->GetBounds());
}

ObjectUpdater::~ObjectUpdater()
{
    if (!fHasArea || fEditor == nullptr)
        return;
    // Both margins are added in form coordinates, before zoom and scrolling apply. An object from
    // 100 to 200 is gathered as 95 to 205 and redrawn as 79 to 221. The editor has to outlive the
    // updater, since it is called here.
    Rect area = lobj_Grown(fArea, 16);
    fEditor->FormToScreen(area);
    fEditor->RedrawWindow(area, false);
}

void LayoutObject::SetFirst(LayoutObject* inFirst)
{
    // Among the present children this loop spares inFirst alone. To rearrange several of them,
    // take them out with TakeChildren first and pass the chain back. A null inFirst simply
    // disposes of the children.
    LayoutObject* child = fFirstChild;
    while (child != nullptr) {
        LayoutObject* next = child->fNext;
        if (child != inFirst)
            delete child;
        child = next;
    }
    BumpStructureGeneration();
    fFirstChild = inFirst;
    fLastChild = nullptr;
    // The chain must already be linked: parents and fLastChild are set here, but the next and
    // previous links stay as they came. An empty chain leaves fLastChild null.
    for (LayoutObject* o = inFirst; o != nullptr; o = o->fNext) {
        o->fParent = this;
        fLastChild = o;
    }
}

LayoutObject* LayoutObject::TakeChildren()
{
    BumpStructureGeneration();
    LayoutObject* first = fFirstChild;
    // The members stay linked to each other, so the caller can walk the chain from its first
    // object. With the two child pointers cleared, this object's destructor no longer deletes
    // them.
    for (LayoutObject* o = first; o != nullptr; o = o->fNext)
        o->fParent = nullptr;
    fFirstChild = fLastChild = nullptr;
    return first;
}

int32_t LayoutObject::ReadObject(CustomClientFrame*, _GroupContext*) { return kIFFClientError; }

int32_t LayoutObject::WriteObject(_GroupContext*) { return kIFFClientError; }

int32_t LayoutObject::ReadLegacyRecord(const uint8_t*, int32_t) { return 0; }

namespace {
// Bit 0 of the string-encoding flags: object names are UTF-8.
bool lobj_NamesInUTF8(const _GroupContext* inContext)
{
    // Without a client frame the answer is false, and names use the Mac character set. Reading and
    // writing both ask here, so a name is read in the encoding it was written in as long as the
    // flag is the same.
    const auto* frame = reinterpret_cast<const CustomClientFrame*>(inContext->clientFrame);
    return frame != nullptr && (frame->stringFlags & 1u) != 0;
}
}   // namespace

int32_t LayoutObject::WriteObjectNameToIFF(_GroupContext* ioContext, const ovak::VString&) const
{
    return lobj_NamesInUTF8(ioContext) ? IFFWriteUTF8PString(ioContext, fName) : IFFWriteMacPString(ioContext, fName);
}

int32_t LayoutObject::ReadObjectNameFromIFF(_GroupContext* ioContext, ovak::VString& outName) const
{
    // A Pascal string keeps its length in one byte, hence the limit of 255. The result goes to
    // outName and leaves fName alone, so the caller has to set the name.
    return lobj_NamesInUTF8(ioContext) ? IFFReadUTF8PString(ioContext, outName)
                                       : IFFReadMacPString(ioContext, outName, 255);
}

// ---- The iterator

LayoutObjectIterator::LayoutObjectIterator(LayoutObject* inStart, bool inSelectedOnly, bool inIntoGroups,
                                           bool inIntoContainers, size_t inMaxPending)
    : fStart(inStart), fSelectedOnly(inSelectedOnly), fIntoGroups(inIntoGroups), fIntoContainers(inIntoContainers),
      fMaxPending(inMaxPending)
{
    Reset();
}

bool LayoutObjectIterator::MayEnter(const LayoutObject* inObject) const
{
    // The limit looks at the stack's size alone, so a full stack prevents the descent even when
    // the object has no following sibling to push.
    if (inObject->GetFirst() == nullptr || (fMaxPending != kUnlimited && fPending.size() >= fMaxPending))
        return false;
    return (fIntoGroups && inObject->IsGroup()) || (fIntoContainers && inObject->CanContainSubObject());
}

// Changes fPending as it goes, so it should be called once per step and in walking order. For a
// group G holding a and b, followed by c: from G it pushes c and returns a, from a it returns b,
// and from b it pops c.
LayoutObject* LayoutObjectIterator::GetNextInList(LayoutObject* inObject)
{
    LayoutObject* object = inObject;
    while (object != nullptr) {
        LayoutObject* next = object->GetNextObject();
        if (MayEnter(object)) {
            if (next != nullptr)
                fPending.push_back(next);
            next = object->GetFirst();
        }
        while (next == nullptr && !fPending.empty()) {
            next = fPending.back();
            fPending.pop_back();
        }
        // An unselected object is not returned but becomes the one to continue from, so its
        // children still get their turn.
        if (next == nullptr || !fSelectedOnly || next->IsSelected())
            return next;
        object = next;
    }
    return nullptr;
}

LayoutObject* LayoutObjectIterator::Advance()
{
    // fNext was found one step ahead. It and the siblings waiting in fPending must stay alive
    // until the walk has passed them, and links changed behind fNext's back do not alter it.
    fCurrent = fNext;
    SetNext();
    return fCurrent;
}

void LayoutObjectIterator::Reset()
{
    // Siblings left over from an unfinished walk would otherwise turn up in the new one.
    fPending.clear();
    fCurrent = fStart;
    fNext = GetNextInList(fStart);
    // The start has not been through the selection test, so it is checked here. With A unselected
    // and B and C selected, fNext is first B; then B becomes current and C next. If nothing is
    // selected, both end up null.
    if (fSelectedOnly && fCurrent != nullptr && !fCurrent->IsSelected()) {
        fCurrent = fNext;
        fNext = GetNextInList(fCurrent);
    }
}

void LayoutObjectIterator::Reset(LayoutObject* inStart)
{
    fStart = inStart;
    Reset();
}
