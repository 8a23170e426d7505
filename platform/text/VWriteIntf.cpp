// The document interfaces of language objects: documents and their ranges
// (text, paragraphs, pictures) sharing one attached view and one list of
// watchers, the editable text they give with its read-only rule, and the
// scope that takes it and announces the changes.
#include "platform/text/VWriteIntf.h"

#include <algorithm>

#include "platform/text/VDocTextLayout.h"

namespace ovak {

struct IWriteIntf::Shared {
    VObject* fView = nullptr;
    std::vector<std::pair<uint32_t, Watcher>> fWatchers;
    uint32_t fNextWatcher = 1;
};

// ---------------------------------------------------------------- IDocText

IDocText::IDocText(VDocText* inDoc, bool inReadOnly) : fDoc(inDoc), fReadOnly(inReadOnly) {}

IDocText::~IDocText() = default;

bool IDocText::Editable()
{
    if (fReadOnly)
        return false;
    fChanged = true;
    return true;
}

VDocTextLayout* IDocText::RetainLayout()
{
    if (!fLayout)
        fLayout.Adopt(new VDocTextLayout(fDoc.Get()));
    return fLayout.Retain();
}

VDocNode* IDocText::RetainNodeAt(int32_t inPos, eDocNodeType inKind) const
{
    if (inKind != kDOC_NODE_TYPE_PARAGRAPH && inKind != kDOC_NODE_TYPE_TABLE)
        return nullptr;
    return fDoc->RetainNodeAt(inPos, inKind);
}

VDocText* IDocText::CopyRange(int32_t inStart, int32_t inEnd) const { return fDoc->CopyRange(inStart, inEnd); }

bool IDocText::ReplaceRangeByDocument(const VDocText& inSource, int32_t inStart, int32_t inEnd)
{
    if (!Editable())
        return false;
    fDoc->ReplaceRangeByDocument(inSource, inStart, inEnd);
    return true;
}

bool IDocText::ReplaceRangeByText(const VString& inText, const VStyledText* inStyles, int32_t inStart, int32_t inEnd)
{
    if (!Editable())
        return false;
    if (inStyles != nullptr)
        fDoc->ReplaceStyledText(inStart, inEnd, *inStyles);
    else
        fDoc->ReplaceText(inStart, inEnd, inText);
    return true;
}

VTreeTextStyle* IDocText::RetainStyles(int32_t inStart, int32_t inEnd) const
{
    return fDoc->RetainStyles(inStart, inEnd);
}

bool IDocText::ApplyStyle(const VTextStyle& inStyle, int32_t inStart, int32_t inEnd)
{
    if (!Editable())
        return false;
    fDoc->ApplyStyle(inStart, inEnd, inStyle);
    return true;
}

bool IDocText::ApplyClassStyle(const VString& inName, int32_t inStart, int32_t inEnd, eDocNodeType inKind)
{
    if (fReadOnly)
        return false;
    const bool applied = fDoc->ApplyClassStyle(inName, inStart, inEnd, inKind);
    fChanged = fChanged || applied;
    return applied;
}

int32_t IDocText::GetReferenceAtRange(int32_t inStart, int32_t inEnd, int32_t& outStart, int32_t& outEnd,
                                      VString& outSource, VString& outShown) const
{
    const auto refs = fDoc->GetRefs(inStart, inEnd);
    if (refs.empty())
        return -1;
    outStart = refs.front().fStart;
    outEnd = refs.front().fEnd;
    outSource = refs.front().fSource;
    outShown = refs.front().fShown;
    return refs.front().fKind;
}

bool IDocText::ReplaceRangeByReference(eSpanTextRef inKind, const VString& inSource, const VString& inShown,
                                       int32_t inStart, int32_t inEnd)
{
    if (!Editable())
        return false;
    fDoc->ReplaceByRef(inStart, inEnd, inKind, inSource, inShown);
    return true;
}

bool IDocText::ComputeExpressions(const VRefEvaluator& inEvaluator, int32_t inStart, int32_t inEnd)
{
    if (!Editable())
        return false;
    (void)fDoc->ComputeExpressions(inStart, inEnd, inEvaluator);   // none to compute is no failure
    return true;
}

bool IDocText::FreezeExpressions(int32_t inStart, int32_t inEnd)
{
    if (!Editable())
        return false;
    (void)fDoc->FreezeExpressions(inStart, inEnd, nullptr);
    return true;
}

bool IDocText::HasPagingExpressions(int32_t inStart, int32_t inEnd) const
{
    return fDoc->HasPagingExpressions(inStart, inEnd);
}

bool IDocText::IsPaginated() const { return !fLayout || fLayout->GetLayoutPageMode() == kLayoutPageMode_Page; }

// ---------------------------------------------------------------- IWriteIntf

IWriteIntf::IWriteIntf(VDocText* inDoc, VObject* inOwner, int32_t inKind, int32_t inStart, int32_t inEnd,
                       std::shared_ptr<Shared> inShared)
    : fDoc(inDoc), fOwner(inOwner), fKind(inKind), fStart(inStart), fEnd(inEnd), fShared(std::move(inShared))
{}

IWriteIntf* IWriteIntf::CreateDocument(VDocText* inDoc, VObject* inOwner)
{
    VRefPtr<VDocText> doc(inDoc);
    if (!doc)
        doc.Adopt(new VDocText());
    doc->EnsureParagraph();
    return new IWriteIntf(doc.Get(), inOwner, 0, 0, -1, std::make_shared<Shared>());
}

IWriteIntf* IWriteIntf::FromObject(const VJSONObject* inObject)
{
    return inObject == nullptr ? nullptr : dynamic_cast<IWriteIntf*>(inObject->GetImpl());
}

VJSONObject* IWriteIntf::NewObject(IWriteIntf* inIntf) { return new VJSONObject(inIntf); }

void IWriteIntf::GetBounds(int32_t& outStart, int32_t& outEnd) const
{
    const int32_t length = fDoc->GetLength();
    if (IsDocument()) {
        outStart = 0;
        outEnd = length;
        return;
    }
    outStart = std::clamp(fStart, 0, length);
    outEnd = fEnd < 0 ? length : std::clamp(fEnd, outStart, length);
}

void IWriteIntf::SetRange(int32_t inStart, int32_t inEnd)
{
    if (IsDocument())
        return;
    const int32_t length = fDoc->GetLength();
    fStart = std::clamp(inStart, 0, length);
    fEnd = std::clamp(inEnd, fStart, length);
}

IWriteIntf* IWriteIntf::RetainNewRange(int32_t inStart, int32_t inEnd, eWriteRangeKind inKind) const
{
    const int32_t length = fDoc->GetLength();
    int32_t start = std::clamp(inStart, 0, length);
    int32_t end = inEnd < 0 || inEnd > length ? length : std::max(inEnd, start);
    switch (inKind) {
        case kWriteRange_Paragraphs: {
            const VDocFlow::ParaAt first = fDoc->GetParagraphAt(start);
            const VDocFlow::ParaAt last = fDoc->GetParagraphAt(std::max(end - 1, start));
            start = first.fStart;
            end = last.fParagraph != nullptr ? last.fStart + last.fParagraph->GetText().GetLength() + 1 : end;
            break;
        }
        case kWriteRange_Pictures: {
            int32_t firstPicture = -1;
            int32_t lastPicture = -1;
            for (const VStyledText::RefAt& ref : fDoc->GetRefs(start, end)) {
                if (ref.fKind != int32_t(kSpanTextRef_Image) || ref.fStart < start || ref.fEnd > end)
                    continue;
                if (firstPicture < 0)
                    firstPicture = ref.fStart;
                lastPicture = ref.fEnd;
            }
            start = firstPicture < 0 ? start : firstPicture;
            end = firstPicture < 0 ? start : lastPicture;
            break;
        }
        case kWriteRange_Text:
            break;
    }
    return new IWriteIntf(fDoc.Get(), fOwner, int32_t(inKind), start, end, fShared);
}

IWriteIntf* IWriteIntf::RetainElementByID(const VString& inID) const
{
    VRefPtr<VDocNode> node(fDoc->RetainNodeByID(inID), false);
    int32_t start = 0;
    int32_t end = 0;
    if (!node)
        return nullptr;
    if (node.Get() == fDoc.Get())
        return RetainNewRange(0, -1, kWriteRange_Text);
    if (!fDoc->GetNodeRange(node.Get(), start, end))
        return nullptr;
    return RetainNewRange(start, end, kWriteRange_Text);
}

VObject* IWriteIntf::GetAttachedView() const { return fShared->fView; }

void IWriteIntf::SetAttachedView(VObject* inView) { fShared->fView = inView; }

IDocText* IWriteIntf::RetainDocText(bool inReadOnly) const { return new IDocText(fDoc.Get(), inReadOnly); }

uint32_t IWriteIntf::AddWatcher(Watcher inWatcher)
{
    const uint32_t number = fShared->fNextWatcher++;
    fShared->fWatchers.emplace_back(number, std::move(inWatcher));
    return number;
}

void IWriteIntf::RemoveWatcher(uint32_t inNumber)
{
    auto& watchers = fShared->fWatchers;
    watchers.erase(std::remove_if(watchers.begin(), watchers.end(),
                                  [inNumber](const auto& inEntry) { return inEntry.first == inNumber; }),
                   watchers.end());
}

void IWriteIntf::AnnounceChange() const
{
    // A watcher may remove itself: the list is walked on a copy.
    const auto watchers = fShared->fWatchers;
    for (const auto& [number, watcher] : watchers) {
        if (watcher)
            watcher(fDoc.Get());
    }
}

bool IWriteIntf::IJSON_GetClassName(VString& outName) const
{
    outName = VString(IsDocument() ? "WriteDocument" : "WriteRange");
    return true;
}

// ---------------------------------------------------------------- the scope

stWriteGetDocumentInterface::stWriteGetDocumentInterface(IWriteIntf* inIntf, IDocText*& outText, bool inReadOnly,
                                                         bool inAnnounce)
    : fIntf(inIntf), fAnnounce(inAnnounce)
{
    outText = nullptr;
    if (!fIntf)
        return;
    fText = fIntf->RetainDocText(inReadOnly);
    outText = fText;
}

stWriteGetDocumentInterface::~stWriteGetDocumentInterface()
{
    if (fText != nullptr && fAnnounce && fText->HasChanged())
        fIntf->AnnounceChange();
    delete fText;
}

}   // namespace ovak
