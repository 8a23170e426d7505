// The XML manager: document registry, element references over identity
// tables, the scope that resolves a command's reference, errors, name and
// path checks, and attribute arrays.
#include "soap/VXMLMgr.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include <xercesc/dom/DOMError.hpp>
#include <xercesc/dom/DOMLocator.hpp>
#include <xercesc/parsers/AbstractDOMParser.hpp>

#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "language/tokenizer/VTokensToText.h"
#include "platform/core/VFileDesc.h"
#include "soap/detail/VXMLSax.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"

namespace ovak {

namespace {

// Answers null when the link has no language context. The functions here that call it each test
// for that before they use the result.
VDBLanguageContext_interpreted* xmlmgr_Context(runtime8zLink* inLink)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    return context != nullptr ? VDBLanguageContext_interpreted::From(context) : nullptr;
}

// Passed by address to GetXMLManager, whose result Get casts back with static_cast, so the class
// created here and the class in that cast must stay the same.
IRefCountable* xmlmgr_Create() { return new VXMLMgr(); }
// Bound in the same way to the cast in GetProcessSettings: what this creates must be a
// VXMLSettings.
VObject* xmlmgr_CreateSettings() { return new VXMLSettings(); }

}  // namespace

VXMLMgr* VXMLMgr::Get(runtime8zLink* inLink) { return Get(xmlmgr_Context(inLink)); }

// Null without a context, so callers have to be ready for no manager at all; xmlref_Extract, for
// one, then treats the reference as naming nothing.
VXMLMgr* VXMLMgr::Get(VDBLanguageContext_interpreted* inContext)
{
    return inContext != nullptr ? static_cast<VXMLMgr*>(inContext->GetXMLManager(&xmlmgr_Create)) : nullptr;
}

VXMLSettings* VXMLMgr::GetProcessSettings(runtime8zLink* inLink)
{
    // One object shared by all callers that have no context. The pointer handed out is not const,
    // so a change made through it is seen by the next such caller.
    static VXMLSettings sDefaults;
    VDBLanguageContext_interpreted* context = xmlmgr_Context(inLink);
    if (context == nullptr)
        return &sDefaults;
    return static_cast<VXMLSettings*>(context->GetXMLSettings(&xmlmgr_CreateSettings));
}

VXMLMgr::VXMLMgr() = default;

// The registry holds plain pointers and owns them, so each document is deleted by hand. The
// entries dangle until the clear, which works because the destructor of XML8ZDoc does not look
// into the registry. The SAX maps hold unique_ptr and free their objects when cleared.
VXMLMgr::~VXMLMgr()
{
    for (auto& [id, doc] : fDocuments)
        delete doc;
    fDocuments.clear();
    fLastDocument = nullptr;
    fSaxWriters.clear();
    fSaxReaders.clear();
}

// Looks up the writer of the document named by parameter 1 and creates it on first use. inEncoding
// counts only at creation: a later call with another encoding gets the existing writer unchanged.
// Null means failure, with the reason in outError.
XML8ZSaxWriter* VXMLMgr::GetSaxWriter(runtime8zLink* inLink, const VString& inEncoding, int32_t& outError)
{
    outError = 0;
    const int32_t reference = GetXMLDocumentReference(inLink, 1);
    if (XML8ZSaxWriter* writer = FindSaxWriter(reference)) {
        // A stale writer is dropped, not reused, and the code below then creates a fresh one under
        // the same reference, subject to the empty document test in CreateSaxWriter.
        if (!writer->IsStale(inLink))
            return writer;
        UnRegisterSaxWriter(reference);
    }
    VXMLSettings settings;
    settings.fEncoding = inEncoding;
    XML8ZSaxWriter* writer = CreateSaxWriter(inLink, reference, settings, outError);
    if (writer == nullptr)
        return nullptr;
    // The writer outlives this command while the link belongs to the running one, so the link is
    // set just for the prologue and taken away again before the writer is returned.
    writer->SetContext(inLink);
    writer->WritePrologue();
    writer->SetContext(nullptr);
    return writer;
}

// Builds a writer and registers it only once all checks have passed, so a failure leaves
// fSaxWriters as it was. On success the map owns the writer, and one held before under the same
// reference is destroyed.
XML8ZSaxWriter* VXMLMgr::CreateSaxWriter(runtime8zLink* inLink, int32_t inReference, const VXMLSettings& inSettings,
                                         int32_t& outError)
{
    VFileDesc* file = GetXMLOpenDocument(inLink, inReference);
    if (file == nullptr) {
        outError = kXMLErr_NoDocument;
        return nullptr;
    }
    // Writing over a document that already holds bytes would leave its old
    // tail after the new text: only an empty document at its start is taken.
    if (file->GetPos() != 0 || file->GetSize() != 0) {
        outError = kXMLErr_NotAtStart;
        return nullptr;
    }
    std::unique_ptr<XML8ZSaxWriter> writer;
    try {
        writer = std::make_unique<XML8ZSaxWriter>(inReference, inSettings);
    } catch (const std::bad_alloc&) {
        outError = kXMLErr_Memory;
        return nullptr;
    }
    // The constructor reports refused settings through this flag, not by an exception; the
    // unique_ptr frees the rejected writer on return.
    if (!writer->fOK) {
        outError = kXMLErr_BadOption;
        return nullptr;
    }
    // Taken before the move, which leaves the local unique_ptr empty.
    XML8ZSaxWriter* result = writer.get();
    fSaxWriters[inReference] = std::move(writer);
    outError = 0;
    return result;
}

XML8ZSaxWriter* VXMLMgr::FindSaxWriter(int32_t inReference) const
{
    auto found = fSaxWriters.find(inReference);
    return found != fSaxWriters.end() ? found->second.get() : nullptr;
}

void VXMLMgr::UnRegisterSaxWriter(int32_t inReference) { fSaxWriters.erase(inReference); }

// The reader enters the map only after XMLReaderInit has answered 0. On a failure or an exception
// the result is null, and a reader registered earlier under this reference stays in place.
XML8ZSaxReader* VXMLMgr::RegisterSaxReader(runtime8zLink* inLink, int32_t inReference)
{
    std::unique_ptr<XML8ZSaxReader> reader;
    try {
        reader = std::make_unique<XML8ZSaxReader>(inReference);
        if (reader->XMLReaderInit(inLink) != 0)
            return nullptr;
    } catch (...) {
        return nullptr;
    }
    XML8ZSaxReader* result = reader.get();
    fSaxReaders[inReference] = std::move(reader);
    return result;
}

XML8ZSaxReader* VXMLMgr::GetSaxReader(int32_t inReference) const
{
    auto found = fSaxReaders.find(inReference);
    return found != fSaxReaders.end() ? found->second.get() : nullptr;
}

void VXMLMgr::UnRegisterSaxReader(int32_t inReference) { fSaxReaders.erase(inReference); }

// The counter is shared by all managers in the process, so two managers do not give out the same
// identity and a reference from one finds no document in another. The first value is 1, which
// leaves 0 for a reference to nothing. Relaxed order is enough because only uniqueness matters.
uint64_t VXMLMgr::NewID()
{
    static std::atomic<uint64_t> sLastID{0};
    return sLastID.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The manager owns the new document until UnRegisterDOM or its own destructor deletes it; callers
// get a borrowed pointer.
XML8ZDoc* VXMLMgr::RegisterDOM(xc::DOMLSParser* inParser, xc::DOMDocument* inDocument, xc::DOMNode* inRoot,
                               DOM8ZImplErrorHandler* inErrorHandler)
{
    const uint64_t id = NewID();
    auto* doc = new XML8ZDoc(this, id, inParser, inDocument, inRoot, inErrorHandler);
    fDocuments.emplace(id, doc);
    return doc;
}

// Deletes the document, so inDocument must still be alive on entry and is gone on return. A
// document that this manager does not hold is left alone.
void VXMLMgr::UnRegisterDOM(XML8ZDoc* inDocument)
{
    if (inDocument == nullptr)
        return;
    auto found = fDocuments.find(inDocument->GetID());
    // The identity alone is not enough: the entry must hold this very pointer before it is erased
    // and deleted.
    if (found == fDocuments.end() || found->second != inDocument)
        return;
    fDocuments.erase(found);
    // FindDocument reads the identity through fLastDocument, so the cached pointer has to go
    // before the object does.
    if (fLastDocument == inDocument)
        fLastDocument = nullptr;
    delete inDocument;
}

XML8ZDoc* VXMLMgr::FindDocument(uint64_t inID) const
{
    // Commands in a row mostly name the same document.
    if (fLastDocument != nullptr && fLastDocument->GetID() == inID)
        return fLastDocument;
    auto found = fDocuments.find(inID);
    if (found == fDocuments.end())
        return nullptr;
    // Only a hit is remembered; a failed look-up leaves the earlier cached document in place.
    fLastDocument = found->second;
    return fLastDocument;
}

bool VXMLMgr::IsRegistered(const XML8ZDoc* inDocument) const
{
    return inDocument != nullptr && FindDocument(inDocument->GetID()) == inDocument;
}

void VXMLMgr::XML8ZError(calcblock* inBlock, int inIndex, int32_t inCode, const VString* inDetail)
{
    (void)ThrowError8Z(inBlock, inCode, 93, inIndex, inDetail);
}

// Text without '/' or '[' counts as a plain name and gets true with no check of the name itself,
// so a caller must look at outIsPath too. In a path, each part between slashes needs a valid name
// and, if it has an index, a decimal number of at least 1: "/a/b[2]" passes, "/a/b[0]" and "/a/b["
// do not.
bool VXMLMgr::IsValidPath(const VString& inPath, bool* outIsPath)
{
    const UniChar* p = inPath.GetCPointer();
    const VIndex n = inPath.GetLength();
    bool isPath = false;
    for (VIndex i = 0; i < n; ++i)
        isPath = isPath || p[i] == '/' || p[i] == '[';
    if (outIsPath != nullptr)
        *outIsPath = isPath;
    if (!isPath)
        return true;
    // Reading p[0] needs no length test: a path holds at least the one character that made it a
    // path. A leading slash is skipped so that it does not produce an empty first name.
    VIndex i = p[0] == '/' ? 1 : 0;
    while (i < n) {
        VIndex end = i;
        while (end < n && p[end] != '/')
            ++end;
        // Without an index the name runs to the end of the part. For "b[2]" the loop below moves
        // nameEnd back to the bracket, so that only "b" is checked as a name.
        VIndex nameEnd = end;
        for (VIndex k = i; k < end; ++k) {
            if (p[k] != '[')
                continue;
            nameEnd = k;
            VIndex close = k + 1;
            while (close < end && p[close] != ']')
                ++close;
            if (close >= end)
                return false;
            int64_t value = 0;
            // Starts false for an empty pair of brackets, where the digit loop does not run, so
            // "b[]" is refused.
            bool digits = close > k + 1;
            for (VIndex d = k + 1; d < close; ++d) {
                // The bound is tested before each further digit is added, so value stays far below
                // the limit of int64_t however long the number is.
                if (p[d] < '0' || p[d] > '9' || value > 0x7FFFFFFF) {
                    digits = false;
                    break;
                }
                value = value * 10 + (p[d] - '0');
            }
            if (!digits || value < 1)
                return false;
            break;
        }
        if (!XMLIsValidName(VString(p + i, nameEnd - i)))
            return false;
        // Steps over the slash. At the last part end equals n, so i passes n and the loop stops.
        i = end + 1;
    }
    return true;
}

namespace {

// Returned by an in-place fill that leaves the work to the general path.
constexpr EDataSourceError xmlattr_kNotInPlace = -1000;

// A text array variable's cell given the list, as the forced resize, the
// element writes and the store back do (element 0 empty, no element
// selected), without copying the cell out and storing it back. The array is
// resized where it lies, so its storage serves element after element, and
// an element whose own buffer has room takes its text there. Any other kind
// takes the general path.
EDataSourceError xmlattr_FillTextArray(VDSCell& ioCell, void* inList, bool& outChanged)
{
    // The list travels through ChangeInPlace as an untyped pointer; it has to be the address of a
    // span of const VString, as GetXMLAttributesParameters passes it.
    const auto& list = *static_cast<const std::span<const VString>*>(inList);
    const uint8_t kind = ioCell.fKind;
    if ((kind != CV_StrArray && kind != CV_StrFixArray && kind != CV_StrUnicodeArray) ||
        !CompatibleKindForArray(ioCell, GuessBestArrayElementKind(CV_StrArray)) || list.size() > size_t(INT32_MAX))
        return xmlattr_kNotInPlace;
    // The size before the fill is kept to tell, after a failure, whether the array was touched.
    const int32_t count = cv_ArrayCount(ioCell);
    const int result = FillTextArray(&ioCell, list.data(), int32_t(list.size()));
    // An array that could not grow is unchanged: the general path meets the
    // same failure and reports it.
    if (result != kCV_OK && cv_ArrayCount(ioCell) == count && count != int32_t(list.size()))
        return xmlattr_kNotInPlace;
    // Set on failure as well: once the array has been resized, the variable has changed even if
    // not every text could be stored.
    outChanged = true;
    return result == kCV_OK ? kDS_OK : kDS_NoMemory;
}

}   // namespace

// Fills up to two array parameters, the names at inFirst and the values right after. A parameter
// that was not passed ends the loop and still counts as success. An array that cannot be filled
// raises kXMLErr_BadArray with the text of the current line and stops, so the names may already be
// written when the values fail.
bool VXMLMgr::GetXMLAttributesParameters(std::span<const VString> inNames, std::span<const VString> inValues,
                                         int inFirst, runtime8zLink* inLink)
{
    const std::span<const VString>* lists[2] = {&inNames, &inValues};
    for (int k = 0; k < 2; ++k) {
        const int number = inFirst + k;
        if (inLink->fParameterCount < number)
            break;
        // A variable passed by reference: its source held here, without
        // an allocation (the accessor below goes first).
        VParamVariableHold held(inLink, number);
        // A text array variable is filled where it lies.
        EDataSourceError inPlace = xmlattr_kNotInPlace;
        // False means that the fill could not be applied to this parameter. The status is then set
        // back to the marker so that the general path below takes over.
        if (!held.ChangeInPlace(&xmlattr_FillTextArray, const_cast<std::span<const VString>*>(lists[k]), inPlace))
            inPlace = xmlattr_kNotInPlace;
        bool ok = inPlace == kDS_OK;
        if (inPlace == xmlattr_kNotInPlace) {
            VRefPtr<VDataSource> source;
            // A source is created only when the hold has none. The VRefPtr adopts it and so
            // releases it at the end of this block, while a held source stays with the hold.
            if (held.HeldSource() == nullptr)
                source.Adopt(CreateDataSource(inLink, number, false));
            VDataSource* target = held.HeldSource() != nullptr ? held.HeldSource() : source.Get();
            ok = target != nullptr;
            if (ok) {
                VDataSource_array array(target);
                const std::span<const VString>& list = *lists[k];
                // Resized before any write, since the elements are set by number. Texts go to
                // elements 1 to n, with element 0 left outside the list: three names fill elements
                // 1, 2 and 3.
                ok = array.ResizeForKind(int32_t(list.size()), CV_StrArray, 0, true) == kDS_OK;
                for (size_t i = 0; ok && i < list.size(); ++i)
                    ok = array.SetString(int32_t(i + 1), list[i]) == kDS_OK;
                // Flush stands first in the condition, so it runs even after a failed SetString,
                // and the earlier failure is still kept in ok.
                ok = array.Flush() == kDS_OK && ok;
            }
        }
        if (!ok) {
            VString line;
            GetLineMethod(inLink, line);
            XML8ZError(inLink->fBlock, 2, kXMLErr_BadArray, &line);
            return false;
        }
    }
    return true;
}

// Gives the source text of the line being run, used as detail in an error. The text stays empty
// without a context, without a block, or when no frame with a current line matches.
void GetLineMethod(runtime8zLink* inLink, VString& outText)
{
    outText.Clear();
    VDBLanguageContext_interpreted* context = xmlmgr_Context(inLink);
    if (context == nullptr || inLink->fBlock == nullptr)
        return;
    // The innermost frame that runs the command's block holds its line.
    const auto frames = context->GetFrames();
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        const cctLink* run = frame->fLink;
        // Frames are walked from the last to the first, so when a method calls itself, its latest
        // call supplies the line.
        if (run == nullptr || run->fBlock != inLink->fBlock)
            continue;
        if (run->fLine == nullptr)
            return;
        VDBLanguageRoot* root = context->GetRoot();
        CTokens2Text renderer(run->fLine, nullptr, false, false, false,
                              root != nullptr ? root->GetLanguage() : nullptr);
        renderer.GetText(outText);
        return;
    }
}

// ---------------------------------------------------------------------------
// Error handler

VString XMLParserMessage(const VString& inMessage, int64_t inLine, int64_t inColumn)
{
    VString detail(inMessage);
    detail.AppendCString(" : line ");
    detail.AppendLong8(inLine);
    detail.AppendCString(",column ");
    detail.AppendLong8(inColumn);
    detail.AppendCString(".");
    return detail;
}

// Called by Xerces while it parses. The answer true lets parsing go on, which only a warning gets;
// an error is stored, raised on fBlock and answered with false. Exceptions are caught here so that
// none passes through the parser.
bool DOM8ZImplErrorHandler::handleError(const xc::DOMError& inError)
{
    try {
        fMessage = XMLToVString(inError.getMessage());
        const xc::DOMLocator* where = inError.getLocation();
        // The location may be absent; line and column are then 0.
        fLine = where != nullptr ? int32_t(where->getLineNumber()) : 0;
        fColumn = where != nullptr ? int32_t(where->getColumnNumber()) : 0;
        fSeverity = int32_t(inError.getSeverity()) + 1;
        if (inError.getSeverity() == xc::DOMError::DOM_SEVERITY_WARNING)
            return true;
        VString detail = XMLParserMessage(fMessage, fLine, fColumn);
        VXMLMgr::XML8ZError(fBlock, 1, kXMLErr_Parse, &detail);
        return false;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Node slots

size_t XMLNodeSlotTable::_Home(const void* inNode) const
{
    // The address itself, in units of 8 bytes, folded with its high bits:
    // nodes a walk meets one after the other lie one after the other in
    // memory, and so do their entries (the look-ups of a walk stream
    // through the table instead of missing the cache at random).
    const uintptr_t a = reinterpret_cast<uintptr_t>(inNode);
    // The mask works as a modulo only because the table size is a power of two: _Grow starts at 64
    // and doubles. With 64 entries, address 0x1000 gives 512 and lands at 0, and address 0x1040
    // gives 520 and lands at 8.
    return size_t((a >> 3) ^ (a >> 24)) & (fEntries.size() - 1);
}

// Answers the slot of a node, or 0 if it has none; real slots start at 1.
uint32_t XMLNodeSlotTable::Find(const void* inNode) const
{
    // This also covers a table without storage, where the mask below would be meaningless.
    if (fCount == 0)
        return 0;
    const size_t mask = fEntries.size() - 1;
    // Linear probing ends at the node or at the first free entry. As inserts keep at least half of
    // the table free, a free entry exists and the loop ends.
    for (size_t i = _Home(inNode);; i = (i + 1) & mask) {
        const Entry& e = fEntries[i];
        if (e.fNode == inNode)
            return e.fSlot;
        if (e.fNode == nullptr)
            return 0;
    }
}

void XMLNodeSlotTable::_Grow()
{
    std::vector<Entry> old(fEntries.empty() ? 64 : fEntries.size() * 2, Entry{nullptr, 0});
    // After the swap old holds the previous entries and fEntries the larger empty table. Positions
    // depend on the table size, so each entry has to be placed again; fCount does not change.
    old.swap(fEntries);
    const size_t mask = fEntries.size() - 1;
    for (const Entry& e : old) {
        if (e.fNode == nullptr)
            continue;
        size_t i = _Home(e.fNode);
        while (fEntries[i].fNode != nullptr)
            i = (i + 1) & mask;
        fEntries[i] = e;
    }
}

// One probe serves both outcomes. The caller learns which it was from the result: its own inSlot
// means that the node was added, another value is the slot it already had.
uint32_t XMLNodeSlotTable::FindOrInsert(const void* inNode, uint32_t inSlot)
{
    // Has to come before the probe, since growing moves the entries. With 64 entries the table
    // takes 32 nodes, and the next call, 33 * 2 = 66, doubles it to 128.
    if ((fCount + 1) * 2 > fEntries.size())
        _Grow();
    const size_t mask = fEntries.size() - 1;
    size_t i = _Home(inNode);
    for (; fEntries[i].fNode != nullptr; i = (i + 1) & mask) {
        if (fEntries[i].fNode == inNode)
            return fEntries[i].fSlot;
    }
    fEntries[i] = Entry{inNode, inSlot};
    ++fCount;
    return inSlot;
}

// Does not look for the node first, so it must not be in the table yet; a second entry would
// outlive one Erase. ReplaceNode erases the new node before it calls this.
void XMLNodeSlotTable::Insert(const void* inNode, uint32_t inSlot)
{
    // At most half full, so that runs stay short.
    if ((fCount + 1) * 2 > fEntries.size())
        _Grow();
    const size_t mask = fEntries.size() - 1;
    size_t i = _Home(inNode);
    while (fEntries[i].fNode != nullptr)
        i = (i + 1) & mask;
    fEntries[i] = Entry{inNode, inSlot};
    ++fCount;
}

// Removes the node and answers the slot it had, or 0 if it was not there. The caller still has to
// empty that slot in fNodeSlots.
uint32_t XMLNodeSlotTable::Erase(const void* inNode)
{
    if (fCount == 0 || inNode == nullptr)
        return 0;
    const size_t mask = fEntries.size() - 1;
    size_t i = _Home(inNode);
    while (fEntries[i].fNode != inNode) {
        if (fEntries[i].fNode == nullptr)
            return 0;
        i = (i + 1) & mask;
    }
    const uint32_t slot = fEntries[i].fSlot;
    // Backward shift: each later entry of the run whose home does not lie
    // after the hole moves into it, so that no look stops early.
    for (size_t j = (i + 1) & mask; fEntries[j].fNode != nullptr; j = (j + 1) & mask) {
        const size_t home = _Home(fEntries[j].fNode);
        // The second form serves a run that wraps past the end of the table. With the hole at 62
        // and an entry at 1, home 63 lies after the hole and the entry stays; home 62 does not, so
        // the entry moves and 1 becomes the new hole.
        const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (!stays) {
            fEntries[i] = fEntries[j];
            i = j;
        }
    }
    fEntries[i] = Entry{nullptr, 0};
    --fCount;
    return slot;
}

void XMLNodeSlotTable::Clear()
{
    // The storage goes as well, so the next insert starts again from 64 entries.
    fEntries.clear();
    fCount = 0;
}

// ---------------------------------------------------------------------------
// Documents

XML8ZDoc::XML8ZDoc(VXMLMgr* inManager, uint64_t inID, xc::DOMLSParser* inParser, xc::DOMDocument* inDocument,
                   xc::DOMNode* inRoot, DOM8ZImplErrorHandler* inErrorHandler)
    : fParser(inParser), fDocument(inDocument), fRoot(inRoot), fErrorHandler(inErrorHandler), fManager(inManager),
      fID(inID)
{
    // Created even without a document, because the destructor and ForgetDocument use fPrefs
    // without a null test.
    fPrefs = std::make_unique<VXmlPrefs>();
    fPrefs->InitFromXercesDoc(fDocument);
    if (fDocument == nullptr)
        return;
    if (const xc::DOMDocumentType* type = fDocument->getDoctype()) {
        fDocTypePublicID = XMLToVString(type->getPublicId());
        fDocTypeSystemID = XMLToVString(type->getSystemId());
        fDocTypeName = XMLToVString(type->getName());
    }
    if (const XMLCh* encoding = fDocument->getXmlEncoding())
        fSettings.fEncoding = XMLToVString(encoding);
    fXMLVersion = XMLToVString(fDocument->getXmlVersion());
    fDocumentURI = XMLToVString(fDocument->getDocumentURI());
}

XML8ZDoc::~XML8ZDoc()
{
    // The preferences are detached from the document before it is released, so that they do not
    // keep pointing at it.
    fPrefs->InitFromXercesDoc(nullptr);
    try {
        // Exactly one of the two is released: the parser takes its document with it, so releasing
        // both would free the document twice.
        if (fParser != nullptr)
            fParser->release();   // releases the document it built
        else if (fDocument != nullptr)
            fDocument->release();
    } catch (...) {
    }
    fNodes.Clear();
    fNodeSlots.clear();
}

// Hands the DOM document to the caller, who must release it from now on. This object stays
// registered but empty: references to its nodes find nothing, and its destructor has neither
// parser nor document left to release.
xc::DOMDocument* XML8ZDoc::ForgetDocument()
{
    xc::DOMDocument* document = fDocument;
    fPrefs->InitFromXercesDoc(nullptr);
    if (fParser != nullptr) {
        try {
            // The parser keeps the documents it built until it is told
            // that another owner adopts them.
            if (auto* builder = dynamic_cast<xc::AbstractDOMParser*>(fParser))
                (void)builder->adoptDocument();
            fParser->release();
        } catch (...) {
        }
        fParser = nullptr;
    }
    fDocument = nullptr;
    fRoot = nullptr;
    // The slots stay, emptied, so that no later node takes an identity
    // that a reference handed out before still holds.
    fNodes.Clear();
    std::fill(fNodeSlots.begin(), fNodeSlots.end(), nullptr);
    fNearSlot = 0;
    fIdMapDirty = true;
    return document;
}

// Gives a node its identity, the low 32 bits of the document's in the upper half and the slot
// number in the lower. Document 3 and slot 5 make 0x0000000300000005. A node keeps its slot while
// it is recorded, and 0 stands for no node.
uint64_t XML8ZDoc::RecordNode(xc::DOMNode* inNode)
{
    if (inNode == nullptr)
        return 0;
    // Commands mostly answer a node next to the one they were given (a
    // sibling, a child), recorded next to it in the same walk before: the
    // slots beside the one resolved last are looked at before the table.
    const size_t near = fNearSlot;
    for (const size_t s : {near + 1, near - 1}) {
        if (s >= 1 && s <= fNodeSlots.size() && fNodeSlots[s - 1] == inNode)
            return (uint64_t(uint32_t(fID)) << 32) | uint64_t(s);
    }
    // One probe finds the node or records it in the next slot.
    const uint32_t slot = fNodes.FindOrInsert(inNode, uint32_t(fNodeSlots.size() + 1));
    // FindOrInsert was offered the number just past the end, so a slot beyond the vector means a
    // new node. The push keeps table and vector in step: slot s is always entry s - 1.
    if (slot > fNodeSlots.size())
        fNodeSlots.push_back(inNode);
    return (uint64_t(uint32_t(fID)) << 32) | uint64_t(slot);
}

// Checks an identity before it is used as an index. An identity made by another document, or a
// slot outside the vector, becomes 0.
size_t XML8ZDoc::_Slot(uint64_t inID) const
{
    const size_t slot = size_t(inID & 0xFFFFFFFFu);
    return (inID >> 32) == uint32_t(fID) && slot >= 1 && slot <= fNodeSlots.size() ? slot : 0;
}

xc::DOMNode* XML8ZDoc::FindNode(uint64_t inID) const
{
    const size_t slot = _Slot(inID);
    // Slot 0 has to be caught here, as slot - 1 would index far outside the vector. A slot in
    // range can still hold null, when its node has been forgotten.
    if (slot == 0)
        return nullptr;
    fNearSlot = slot;
    return fNodeSlots[slot - 1];
}

namespace {
// Xerces takes names as XMLCh text ended by a zero, hence the arrays spelled out by character.
const XMLCh kAttrID[] = {'i', 'd', 0};
const XMLCh kAttrXMLID[] = {'x', 'm', 'l', ':', 'i', 'd', 0};
}  // namespace

// Handles one node without its children. Its slot is emptied and not removed, because the slots
// behind it are identities already handed out and must not shift.
void XML8ZDoc::_Forget(xc::DOMNode* inNode)
{
    if (const uint32_t slot = fNodes.Erase(inNode))
        fNodeSlots[slot - 1] = nullptr;
    if (inNode == fRoot)
        fRoot = nullptr;   // the root leaves: no reference to it may survive
    if (inNode->getNodeType() == xc::DOMNode::ELEMENT_NODE) {
        auto* element = static_cast<xc::DOMElement*>(inNode);
        if (element->hasAttribute(kAttrID))
            element->removeAttribute(kAttrID);
        else if (element->hasAttribute(kAttrXMLID))
            element->removeAttribute(kAttrXMLID);
    }
    // Attribute nodes handed out belong to the element that goes.
    if (xc::DOMNamedNodeMap* attributes = inNode->getAttributes()) {
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
            if (const uint32_t slot = fNodes.Erase(attributes->item(i)))
                fNodeSlots[slot - 1] = nullptr;
        }
    }
}

// Must run before the nodes are released, since it reads their children and attributes. Afterwards
// a reference to a forgotten node finds an empty slot and not freed memory.
void XML8ZDoc::Unregister(xc::DOMNode* inNode, bool inRecursive)
{
    if (inNode == nullptr)
        return;
    try {
        _Forget(inNode);
        if (inRecursive) {
            // A list of pending nodes takes the place of recursion, so a deeply nested tree does
            // not use up the call stack.
            std::vector<xc::DOMNode*> pending;
            for (xc::DOMNode* c = inNode->getFirstChild(); c != nullptr; c = c->getNextSibling())
                pending.push_back(c);
            while (!pending.empty()) {
                xc::DOMNode* node = pending.back();
                pending.pop_back();
                _Forget(node);
                for (xc::DOMNode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling())
                    pending.push_back(c);
            }
        }
    } catch (...) {
    }
    fIdMapDirty = true;
}

// Moves the identity of inOld to inNew, so references handed out for the old node now lead to the
// new one. If inOld was never recorded, inNew keeps its own identity.
void XML8ZDoc::ReplaceNode(xc::DOMNode* inOld, xc::DOMNode* inNew)
{
    if (inOld == inNew || inOld == nullptr || inNew == nullptr)
        return;
    if (const uint32_t slot = fNodes.Erase(inOld)) {
        // A node can have only one slot. If inNew already had one, that slot is emptied, and
        // references made from it no longer find a node.
        if (const uint32_t stale = fNodes.Erase(inNew))
            fNodeSlots[stale - 1] = nullptr;
        fNodes.Insert(inNew, slot);
        fNodeSlots[slot - 1] = inNew;
    }
    if (fRoot == inOld)
        fRoot = inNew;
    fIdMapDirty = true;
}

// Marks "id" attributes, or else "xml:id", as ID attributes, because getElementById in the DOM
// finds elements only through attributes of that kind. The work is repeated only after a change
// has set fIdMapDirty.
void XML8ZDoc::BuildMapNodeId()
{
    if (!fIdMapDirty || fRoot == nullptr || fDocument == nullptr)
        return;
    try {
        xc::DOMTreeWalker* walker =
            fDocument->createTreeWalker(fRoot, xc::DOMNodeFilter::SHOW_ELEMENT, nullptr, false);
        for (xc::DOMNode* n = walker->nextNode(); n != nullptr; n = walker->nextNode()) {
            auto* element = static_cast<xc::DOMElement*>(n);
            if (xc::DOMAttr* id = element->getAttributeNode(kAttrID))
                element->setIdAttributeNode(id, true);
            else if (xc::DOMAttr* xmlid = element->getAttributeNode(kAttrXMLID))
                element->setIdAttributeNS(xmlid->getNamespaceURI(), kAttrID, true);
        }
        walker->release();
        // Reached only after a full walk; an exception leaves the flag set, and the next look-up
        // tries again.
        fIdMapDirty = false;
    } catch (...) {
    }
}

xc::DOMElement* XML8ZDoc::GetNodeElementById(const VString& inID)
{
    if (fDocument == nullptr)
        return nullptr;
    try {
        BuildMapNodeId();
        StXMLText id(inID);
        xc::DOMElement* element = fDocument->getElementById(id);
        // An element without a parent is no longer part of the tree and is answered as not found.
        return element != nullptr && element->getParentNode() != nullptr ? element : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// References

namespace {

// Writes a value as 16 uppercase hexadecimal characters.
void xmlref_WriteHex(uint64_t inValue, UniChar* outUnits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    // Filled from the last character backwards, lowest digit first, so leading zeros come by
    // themselves: 0x1F becomes "000000000000001F".
    for (int i = 15; i >= 0; --i) {
        outUnits[i] = UniChar(kDigits[inValue & 0xF]);
        inValue >>= 4;
    }
}

// The value of each uppercase hexadecimal digit below 128, -1 for the rest:
// one look instead of two ranges, whose branch a mix of digits and letters
// mispredicts.
constexpr auto kHexValues = [] {
    std::array<int8_t, 128> values{};
    for (int c = 0; c < 128; ++c)
        values[size_t(c)] = c >= '0' && c <= '9' ? int8_t(c - '0') : c >= 'A' && c <= 'F' ? int8_t(c - 'A' + 10) : -1;
    return values;
}();

// Reads exactly 16 units without a length test; the caller must have checked that they are there.
uint64_t xmlref_ReadHex(const UniChar* inText)
{
    // A reference's digits are all valid: read them without a branch, and
    // go through them one by one only when some are not.
    uint64_t value = 0;
    int invalid = 0;
    for (int i = 0; i < 16; ++i) {
        const UniChar c = inText[i];
        const int digit = kHexValues[c & 127] | -int(c >= 128);
        // An invalid character gives -1, whose sign bit stays in invalid through every later OR.
        // One test after the loop therefore covers all 16 characters.
        invalid |= digit;
        value = (value << 4) | uint64_t(digit & 15);
    }
    if (invalid >= 0)
        return value;
    value = 0;
    for (int i = 0; i < 16; ++i) {
        const UniChar c = inText[i];
        const int digit = c < 128 ? kHexValues[c] : -1;
        if (digit >= 0)
            value = (value << 4) | uint64_t(digit);
        // any other character is skipped
    }
    return value;
}

}  // namespace

namespace {

// Writes 32 units: the document's identity, then the node's. Without a document or a node both
// halves are zeros. The node gets recorded here, so writing a reference is also what makes it
// resolvable later.
void xmlref_Write(XML8ZDoc* inDocument, xc::DOMNode* inNode, UniChar* outUnits)
{
    const bool none = inDocument == nullptr || inNode == nullptr;
    const uint64_t node = none ? 0 : inDocument->RecordNode(inNode);
    xmlref_WriteHex(none ? 0 : inDocument->GetID(), outUnits);
    xmlref_WriteHex(node, outUnits + 16);
}

// The node and document a reference's units name (see below).
void xmlref_Extract(const UniChar* inUnits, VIndex inLength, XML8ZDoc*& outDocument, xc::DOMNode** outNode,
                    bool inConvertDocument, VXMLMgr* inManager);

}   // namespace

void BuildNodeRef(XML8ZDoc* inDocument, xc::DOMNode* inNode, VString& outText)
{
    UniChar units[kXMLReferenceLength];
    xmlref_Write(inDocument, inNode, units);
    outText = VString(units, kXMLReferenceLength);
}

void ReturnNodeRef(runtime8zLink* inLink, XML8ZDoc* inDocument, xc::DOMNode* inNode)
{
    UniChar units[kXMLReferenceLength];
    xmlref_Write(inDocument, inNode, units);
    returnUniChars(inLink, units, kXMLReferenceLength);
}

void ExtractNodeInfoFromReference(const VString& inText, XML8ZDoc*& outDocument, xc::DOMNode** outNode,
                                  bool inConvertDocument, VXMLMgr* inManager)
{
    xmlref_Extract(inText.GetCPointer(), inText.GetLength(), outDocument, outNode, inConvertDocument, inManager);
}

namespace {

void xmlref_Extract(const UniChar* inUnits, VIndex inLength, XML8ZDoc*& outDocument, xc::DOMNode** outNode,
                    bool inConvertDocument, VXMLMgr* inManager)
{
    // Both outputs are cleared first and set only at the end, so each early return means that
    // nothing was found and a non-null node always comes with its document.
    outDocument = nullptr;
    if (outNode != nullptr)
        *outNode = nullptr;
    // The exact length is what permits the two reads of 16 units below, and it also turns away
    // null units, which come with length 0.
    if (inLength != kXMLReferenceLength || inManager == nullptr)
        return;
    const UniChar* p = inUnits;
    XML8ZDoc* doc = inManager->FindDocument(xmlref_ReadHex(p));
    if (doc == nullptr)
        return;
    const uint64_t nodeID = xmlref_ReadHex(p + 16);
    xc::DOMNode* node = nodeID != 0 ? doc->FindNode(nodeID) : nullptr;
    if (node == nullptr)
        return;
    // A caller that wants only the document still needs a reference whose node is recorded; here
    // the node's kind is not examined.
    if (outNode == nullptr) {
        outDocument = doc;
        return;
    }
    try {
        if (inConvertDocument) {
            if (node->getNodeType() == xc::DOMNode::DOCUMENT_NODE) {
                // A reference to the document node stands for its top element. A document without
                // one gives no result.
                xc::DOMNode* element = static_cast<xc::DOMDocument*>(node)->getDocumentElement();
                if (element == nullptr)
                    return;
                node = element;
            }
        } else {
            const int type = int(node->getNodeType());
            // The DOM standard numbers its node types from 1, an element, to 12, a notation;
            // another value is not accepted as a node.
            if (type < 1 || type > 12)
                return;
        }
    } catch (...) {
        return;
    }
    outDocument = doc;
    *outNode = node;
}

}   // namespace

bool IsValidDOMNodeReference(const VString& inText, VXMLMgr* inManager)
{
    XML8ZDoc* doc = nullptr;
    xc::DOMNode* node = nullptr;
    ExtractNodeInfoFromReference(inText, doc, &node, true, inManager);
    // The test applies to the node after conversion: for a reference to a document node that is
    // the top element, not the node found in the slot. The document needs no null test, since it
    // is set whenever the node is.
    return node != nullptr && doc->IsRecorded(node);
}

// The caller owns the bag. Null means that the reference was not accepted; an exception while
// reading still gives a bag, with whatever it held by then.
VValueBag* CreateBagFromDOMNode(const VString& inText, VXMLMgr* inManager)
{
    XML8ZDoc* doc = nullptr;
    xc::DOMNode* node = nullptr;
    ExtractNodeInfoFromReference(inText, doc, &node, true, inManager);
    if (node == nullptr || !doc->IsRecorded(node))
        return nullptr;
    auto* bag = new VValueBag();
    try {
        ReadBagFromDomXML(node, *bag);
    } catch (...) {
    }
    return bag;
}

// Replaces all children of the node with the content of the bag; a null bag just empties the node.
// False means a bad reference only, as an exception during the write still ends in true.
bool WriteBagToDOMNode(const VString& inText, const VValueBag* inBag, VXMLMgr* inManager)
{
    XML8ZDoc* doc = nullptr;
    xc::DOMNode* node = nullptr;
    ExtractNodeInfoFromReference(inText, doc, &node, true, inManager);
    if (node == nullptr || !doc->IsRecorded(node))
        return false;
    try {
        while (xc::DOMNode* child = node->getFirstChild()) {
            // The order matters: the subtree is forgotten while its nodes can still be read, then
            // detached, then released.
            doc->Unregister(child, true);
            node->removeChild(child)->release();
        }
        doc->fIdMapDirty = true;
        if (inBag != nullptr && node->getNodeType() == xc::DOMNode::ELEMENT_NODE)
            WriteBagToDomXML(*inBag, static_cast<xc::DOMElement*>(node));
    } catch (...) {
    }
    return true;
}

// ---------------------------------------------------------------------------
// The command scope

xc::DOMNode* StUseXML8ZDoc::_UseDocAndExtractNode(runtime8zLink* inLink, int inNumber, bool inConvertDocument)
{
    // Set before anything can fail, so that SetOK works even when the reference turns out to be
    // bad.
    fProcess = xmlmgr_Context(inLink);
    VXMLMgr* manager = VXMLMgr::Get(fProcess);
    // A reference passed as a text value is read where it lies.
    const UniChar* units = nullptr;
    VIndex length = 0;
    // Declared outside the block that fills it, because units may point into this text until the
    // reference has been extracted.
    VString text;
    if (inLink->fParameterCount >= inNumber && !PeekUnicodeParam(inLink, inNumber, units, length)) {
        if (!GetStringParam(inLink, inNumber, text)) {
            fReadFailed = true;   // the read raised its error
            return nullptr;
        }
        units = text.GetCPointer();
        length = text.GetLength();
    }
    XML8ZDoc* doc = nullptr;
    xc::DOMNode* node = nullptr;
    xmlref_Extract(units, length, doc, &node, inConvertDocument, manager);
    if (doc == nullptr)
        return nullptr;
    if (!manager->IsRegistered(doc)) {
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_UnknownDocument);
        return nullptr;
    }
    // Set only after all checks, so the destructor undoes the block pointers below only for a
    // scope that has set them.
    fDoc = doc;
    doc->fCurrentBlock = inLink->fBlock;
    // Parse errors are raised on the handler's block, so it must name the command now running.
    if (doc->fErrorHandler)
        doc->fErrorHandler->fBlock = inLink->fBlock;
    fNode = node;
    return node;
}

StUseXML8ZDoc::StUseXML8ZDoc(runtime8zLink* inLink, bool inConvertDocument)
{
    (void)_UseDocAndExtractNode(inLink, 1, inConvertDocument);
}

StUseXML8ZDoc::StUseXML8ZDoc(runtime8zLink* inLink, xc::DOMNode*& outNode, int inNumber, bool inConvertDocument)
{
    outNode = _UseDocAndExtractNode(inLink, inNumber, inConvertDocument);
    // A failed read has already raised its error; a second one for the same parameter would hide
    // the real cause.
    if (outNode == nullptr && !fReadFailed)
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_BadReference);
}

// Document nodes are converted to their top element first, and any node that is still not an
// element is refused as a bad reference. The document remains in use by the scope in that case.
StUseXML8ZDoc::StUseXML8ZDoc(runtime8zLink* inLink, xc::DOMElement*& outElement, int inNumber)
{
    xc::DOMNode* node = _UseDocAndExtractNode(inLink, inNumber, true);
    outElement = node != nullptr && node->getNodeType() == xc::DOMNode::ELEMENT_NODE
                     ? static_cast<xc::DOMElement*>(node)
                     : nullptr;
    if (outElement == nullptr && !fReadFailed)
        VXMLMgr::XML8ZError(inLink->fBlock, 2, kXMLErr_BadReference);
}

void StUseXML8ZDoc::SetOK(bool inOK) const
{
    if (fProcess != nullptr)
        fProcess->SetOKVariable(inOK);
}

// The document outlives the command but the block does not belong to it, so neither the document
// nor its error handler may keep the pointer.
StUseXML8ZDoc::~StUseXML8ZDoc()
{
    if (fDoc != nullptr) {
        fDoc->fCurrentBlock = nullptr;
        if (fDoc->fErrorHandler)
            fDoc->fErrorHandler->fBlock = nullptr;
    }
}

}  // namespace ovak
