// The editor object's links, layers and base property handling.
#include "formeditor/LayoutObject.h"

#include <algorithm>

#include "platform/graphics/VGraphicContext.h"
#include "platform/mac/IFFChunks.h"
#include "platform/graphics/VRecordingGraphicContext.h"

const VObjectResizeKnob_Base LayoutObject::sResizeKnob;

void VObjectResizeKnob_Base::DrawResizeKnob(ovak::VGraphicContext& ioContext, const Rect& inRect, int,
                                            int inOpacity) const
{
    const double size = GetMaxWidth(), half = size / 2;
    const double xs[3] = {double(inRect.left), (inRect.left + inRect.right) / 2.0, double(inRect.right)};
    const double ys[3] = {double(inRect.top), (inRect.top + inRect.bottom) / 2.0, double(inRect.bottom)};
    ioContext.SaveContext();
    ioContext.SetFillColor(ovak::VColor(0, 0, 0, uint8_t(inOpacity * 255 / 100)));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != 1 || j != 1)
                ioContext.FillRect(ovak::VRect{xs[i] - half, ys[j] - half, size, size});
    (void)ioContext.RestoreContext();
}

LayoutObject::~LayoutObject()
{
    // Children left linked are disposed of with their parent.
    LayoutObject* child = fFirstChild;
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

void LayoutObject::SetFirst(LayoutObject* inFirst)
{
    LayoutObject* child = fFirstChild;
    while (child != nullptr) {
        LayoutObject* next = child->fNext;
        if (child != inFirst)
            delete child;
        child = next;
    }
    fFirstChild = inFirst;
    fLastChild = nullptr;
    for (LayoutObject* o = inFirst; o != nullptr; o = o->fNext) {
        o->fParent = this;
        fLastChild = o;
    }
}

LayoutObject* LayoutObject::TakeChildren()
{
    LayoutObject* first = fFirstChild;
    for (LayoutObject* o = first; o != nullptr; o = o->fNext)
        o->fParent = nullptr;
    fFirstChild = fLastChild = nullptr;
    return first;
}

int32_t LayoutObject::ReadObject(CustomClientFrame*, _GroupContext*) { return kIFFClientError; }

int32_t LayoutObject::WriteObject(_GroupContext*) { return kIFFClientError; }

namespace {
// Bit 0 of the string-encoding flags: object names are UTF-8.
bool lobj_NamesInUTF8(const _GroupContext* inContext)
{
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
    if (inObject->GetFirst() == nullptr || (fMaxPending != kUnlimited && fPending.size() >= fMaxPending))
        return false;
    return (fIntoGroups && inObject->IsGroup()) || (fIntoContainers && inObject->CanContainSubObject());
}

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
        if (next == nullptr || !fSelectedOnly || next->IsSelected())
            return next;
        object = next;
    }
    return nullptr;
}

LayoutObject* LayoutObjectIterator::Advance()
{
    fCurrent = fNext;
    SetNext();
    return fCurrent;
}

void LayoutObjectIterator::Reset()
{
    fPending.clear();
    fCurrent = fStart;
    fNext = GetNextInList(fStart);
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
