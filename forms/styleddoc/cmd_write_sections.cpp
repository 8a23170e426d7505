// Sections of styled documents: the commands that give the body (1516),
// the sections of a target (1580, 1581), its subsections (1582), create
// and delete subsections (1583, 1584), and give, create and delete the
// headers and footers of sections and subsections (1503, 1504, 1586-1589).
// Sections are 1-based; subsection kinds are 0 (the section itself), 1
// (its first page), 2 and 3 (its left and right pages, which come and go
// together). Each change is one undo step of the view that shows the
// document.
#include <cstdint>
#include <string>

#include "forms/styleddoc/detail/VWriteTables.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

// Raised by wrsec_NewHeaderOrFooter when its create call hands back no container; the other
// failures here use 59 or shared errors.
constexpr VError VE_WRITE_CANNOT_ADD = MakeError(kWriteComponentSignature, 101);

// The section and page kind of a section object, or of the section (kind
// 0) that holds a range's start, or of the header or footer it lies in.
bool wrsec_SectionOf(const IWriteIntf& inTarget, int32_t& outSection, ePageSection& outKind)
{
    // Set first so that a target in the body, whose kind is never looked up, reports the section
    // itself.
    outKind = kPageSection_All;
    // A section or subsection object carries both its number and its kind in its class name, so
    // the text is not consulted. The result here depends on the name being a page section class,
    // while the other two ways test for a section above 0.
    if (inTarget.IsSection()) {
        outSection = VDocText::GetPageSectionIndexFromClass(inTarget.GetClassName());
        return VDocText::IsClassPageSection(inTarget.GetClassName(), outKind);
    }
    // A header or footer is a container apart from the body, so its positions say nothing about
    // the section. The section is read from the class of the container node instead, and a
    // container no longer found by its ID gives false.
    if (!inTarget.IsInBody()) {
        VRefPtr<VDocNode> container(inTarget.GetDocument()->RetainNodeByID(inTarget.GetContainerID()), false);
        if (!container)
            return false;
        outSection = VDocText::GetPageSectionIndexFromClass(container->GetClass());
        // A header's class is its section's with "-header" or "-footer".
        std::string sectionClass = container->GetClass().ToStdString();
        // Both suffixes are 7 characters long, so one resize serves either. Without the cut the
        // class would not be the plain section class that the next call is given to read the kind
        // from.
        if (sectionClass.ends_with("-header") || sectionClass.ends_with("-footer"))
            sectionClass.resize(sectionClass.size() - 7);
        (void)VDocText::IsClassPageSection(VString(sectionClass.c_str()), outKind);
        return outSection > 0;
    }
    // Only the start counts: a range that begins in section 2 and ends in section 3 belongs to
    // section 2.
    int32_t start = 0;
    int32_t end = 0;
    inTarget.GetBounds(start, end);
    outSection = inTarget.GetDocument()->GetSectionIndexAt(start);
    return outSection > 0;
}

// The element of a header or footer (null when there is none).
IWriteIntf* wrsec_RetainContainerElement(const IWriteIntf& inTarget, bool inHeader, int32_t inSection,
                                         ePageSection inKind, bool inCreate)
{
    // The document is borrowed from the target and not released here, while the container found
    // below is a retained reference that the VRefPtr gives back on return.
    VDocText* doc = inTarget.GetDocument();
    VRefPtr<VDocContainer> container(inHeader ? doc->RetainHeader(inSection, inKind, inCreate)
                                              : doc->RetainFooter(inSection, inKind, inCreate),
                                     false);
    if (!container)
        return nullptr;
    // The object returned is retained for the caller, which adopts it. It refers to the container
    // by its ID, so the container reference itself need not be kept.
    return inTarget.RetainNodeByID(container->GetID(), kWriteElement_Table, 0, 0, 1, 1);
}

// A subsection kind of 1 to 3 from parameter n (default 1); 59 otherwise.
bool wrsec_ReadKind(runtime8zLink* inLink, int inNumber, ePageSection& outKind)
{
    // The count is tested before the read, so a missing parameter means the first page and an
    // explicit 0 is refused.
    const int32_t kind = inLink->fParameterCount >= inNumber ? GetLongParam(inLink, inNumber) : 1;
    if (kind < 1 || kind > 3) {
        RaiseLanguageError(59);
        return false;
    }
    // The language's number is cast as it stands, so the values of ePageSection must stay equal to
    // the numbers 1 to 3 the commands take.
    outKind = ePageSection(kind);
    return true;
}

// Finds without creating: the last argument of wrsec_RetainContainerElement is false on both
// paths. A range, element or section object says by itself which section and kind are meant; a
// document needs the section number and may add a kind. Every path returns an object, null when
// nothing was found.
void wrsec_GetHeaderOrFooter(runtime8zLink* inLink, bool inHeader)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    VRefPtr<IWriteIntf> result;
    if (!target) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    if (target->IsRange() || target->IsElement() || target->IsSection()) {
        int32_t section = 0;
        ePageSection kind = kPageSection_All;
        // The place comes from the target here, so a section number beside it would be ambiguous
        // and raises 59. A target whose section can't be found gives a null object with no error
        // raised here.
        if (inLink->fParameterCount > 1) {
            RaiseLanguageError(59);
        } else if (wrsec_SectionOf(*target, section, kind)) {
            result.Adopt(wrsec_RetainContainerElement(*target, inHeader, section, kind, false));
        }
        _WRReturnJSONObject(inLink, result.Get());
        return;
    }
    // A missing section number becomes 0, which the test below refuses because sections start at
    // 1.
    const int32_t section = inLink->fParameterCount >= 2 ? GetLongParam(inLink, 2) : 0;
    // The unsigned type lets one comparison catch both ends: -1 becomes 4294967295 and fails the
    // test against 3. Unlike in wrsec_ReadKind, 0 is allowed and is the default, since the section
    // itself can have a header.
    const uint32_t kind = inLink->fParameterCount == 3 ? uint32_t(GetLongParam(inLink, 3)) : 0;
    if (!target->IsDocument() || section < 1 || kind > 3) {
        RaiseLanguageError(59);
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    result.Adopt(wrsec_RetainContainerElement(*target, inHeader, section, ePageSection(kind), false));
    _WRReturnJSONObject(inLink, result.Get());
}

void do_WriteGetHeader(runtime8zLink* inLink) { wrsec_GetHeaderOrFooter(inLink, true); }
void do_WriteGetFooter(runtime8zLink* inLink) { wrsec_GetHeaderOrFooter(inLink, false); }

// Only a document object has a body to give; any other object raises an error of its own instead
// of 59. Without a target object the result is null and no error is added here.
void do_WriteGetBody(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    VRefPtr<IWriteIntf> body;
    if (target && !target->IsDocument())
        (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
    else if (target)
        body.Adopt(target->RetainNodeByID(VString(), kWriteElement_Table, 0, 0, 1, 1));
    _WRReturnJSONObject(inLink, body.Get());
}

// The result is an array in all cases, empty when the target is missing or refused, so the caller
// can loop over it without a null test.
void do_WriteGetSections(runtime8zLink* inLink)
{
    VRefPtr<VJSONArray> sections(new VJSONArray(), false);
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (target && !target->IsDocument() && !target->IsRange()) {
        (void)vThrowError(MakeError(kCOMPONENT_TOOLBOX, 3));
        // Clearing the reference skips the search but still lets the empty array be returned at
        // the end.
        target = nullptr;
    }
    if (target) {
        int32_t first = 0;
        // With last below first the loop does not run, which is how a header or footer whose
        // section can't be found leaves the array empty.
        int32_t last = -1;
        ePageSection kind = kPageSection_All;
        // A range in a header or footer lies in one section only, so first and last become the
        // same. In the body the bounds may cross sections: a range reaching from section 2 into
        // section 3 gives two objects, in document order.
        if (!target->IsInBody()) {
            if (wrsec_SectionOf(*target, first, kind))
                last = first;
        } else {
            int32_t start = 0;
            int32_t end = 0;
            target->GetBounds(start, end);
            target->GetDocument()->GetSectionRange(start, end, first, last);
        }
        // The test on n keeps a first of 0, meaning no section, from being turned into a section
        // class.
        for (int32_t n = first; n <= last && n > 0; ++n) {
            VRefPtr<IWriteIntf> section(
                target->RetainClassStyleObject(VDocText::GetClassPageSection(kPageSection_All, n)), false);
            VRefPtr<VJSONObject> object(IWriteIntf::NewObject(section.Get()), false);
            (void)sections->Push(VJSONValue(object.Get()));
        }
    }
    returnJSONArray(inLink, sections.Get());
}

// The target decides how the section is chosen: a range or element takes the one it lies in and
// accepts no number, any other target except a class style needs a number. The result is always
// the section itself, even for a range in a subsection's header.
void do_WriteGetSection(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    VRefPtr<IWriteIntf> result;
    if (!target) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    int32_t section = 0;
    if (target->IsClassStyle()) {
        RaiseLanguageError(59);
    } else if (!target->IsRange() && !target->IsElement()) {
        section = inLink->fParameterCount >= 2 ? GetLongParam(inLink, 2) : 0;
        // A number below 1 is an error, but one past the last section is only a null object: with
        // 3 sections, 0 raises 59 and 4 quietly gives null.
        if (section < 1)
            RaiseLanguageError(59);
        else if (section <= target->GetDocument()->GetSectionCount())
            result.Adopt(target->RetainClassStyleObject(VDocText::GetClassPageSection(kPageSection_All, section)));
    } else if (inLink->fParameterCount > 1) {
        RaiseLanguageError(59);
    } else {
        // Filled by wrsec_SectionOf but not used, because the object is made for the whole
        // section.
        ePageSection kind = kPageSection_All;
        if (wrsec_SectionOf(*target, section, kind))
            result.Adopt(target->RetainClassStyleObject(VDocText::GetClassPageSection(kPageSection_All, section)));
    }
    _WRReturnJSONObject(inLink, result.Get());
}

void do_WriteGetSubSection(runtime8zLink* inLink)
{
    // The kind is read before the target is looked at, so a kind outside 1 to 3 raises 59 whatever
    // the target is.
    ePageSection wanted = kPageSection_First;
    if (!wrsec_ReadKind(inLink, 2, wanted)) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    VRefPtr<IWriteIntf> result;
    if (!target) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    int32_t section = 0;
    ePageSection kind = kPageSection_All;
    // The default kind from wrsec_ReadKind is not enough here: a section object needs the kind
    // spelled out. A subsection object as the target has a kind other than 0 and gives null
    // without an error.
    if (target->IsSection()) {
        if (inLink->fParameterCount < 2)
            RaiseLanguageError(59);
        else if (wrsec_SectionOf(*target, section, kind) && kind == kPageSection_All) {
            // With false as the last argument this only asks whether the subsection exists. The
            // class name could be built for a missing one too, so the test must come before the
            // object is made.
            VRefPtr<VDocClassStyle> style(target->GetDocument()->RetainSection(section, wanted, false), false);
            if (style)
                result.Adopt(target->RetainClassStyleObject(VDocText::GetClassPageSection(wanted, section)));
        }
    } else if (target->IsRange() || target->IsElement()) {
        // For a range or element the subsection follows from its place, so the kind parameter is
        // refused and the default in wanted goes unused.
        if (inLink->fParameterCount > 1) {
            RaiseLanguageError(59);
        } else if (!target->IsInBody()) {
            // The subsection whose header or footer holds the range.
            if (wrsec_SectionOf(*target, section, kind) && kind != kPageSection_All)
                result.Adopt(target->RetainClassStyleObject(VDocText::GetClassPageSection(kind, section)));
        } else if (wrsec_SectionOf(*target, section, kind)) {
            // In the body: the first page's subsection when the section
            // has one (the range's own pages are not laid out here).
            VRefPtr<VDocClassStyle> style(target->GetDocument()->RetainSection(section, kPageSection_First, false),
                                          false);
            if (style)
                result.Adopt(
                    target->RetainClassStyleObject(VDocText::GetClassPageSection(kPageSection_First, section)));
        }
    } else {
        RaiseLanguageError(59);
    }
    _WRReturnJSONObject(inLink, result.Get());
}

// The section of a section target (kind 0), else 59 raised.
bool wrsec_SectionTarget(const IWriteIntf* inTarget, int32_t& outSection)
{
    // The order of the tests matters, since a null target must be caught before it is
    // dereferenced. A subsection object is refused as well: subsections hang on a section, not on
    // each other.
    ePageSection kind = kPageSection_All;
    if (inTarget == nullptr || !inTarget->IsSection() || !wrsec_SectionOf(*inTarget, outSection, kind) ||
        kind != kPageSection_All) {
        RaiseLanguageError(59);
        return false;
    }
    return true;
}

// The subsection's partner: left and right pages come together.
ePageSection wrsec_Partner(ePageSection inKind)
{
    // Everything but the left page maps to the left page, the first page included, so callers must
    // rule out the first page before asking.
    return inKind == kPageSection_Left ? kPageSection_Right : kPageSection_Left;
}

// Parameters, target and existing subsection are all checked before the undo step opens, so a
// refused call opens none. Each failure still returns a null object.
void do_WriteCreateSubSection(runtime8zLink* inLink)
{
    ePageSection kind = kPageSection_First;
    if (!wrsec_ReadKind(inLink, 2, kind)) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    int32_t section = 0;
    // The null test comes first, so a missing target does not reach wrsec_SectionTarget and raises
    // no 59 here.
    if (!target || !wrsec_SectionTarget(target.Get(), section)) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    wrcmd::StWriteText scope(target.Get(), false);
    IDocText* text = scope.Get();
    if (text == nullptr) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    VDocText& doc = *text->GetDocument();
    // Creating a subsection that is already there is an error, not a way to fetch it. The
    // temporary reference is released once the test is done.
    if (VRefPtr<VDocClassStyle>(doc.RetainSection(section, kind, false), false)) {
        RaiseLanguageError(59);
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    {
        // The inner block ends the undo step before the result object is made, and both page kinds
        // fall into the same step.
        StWriteViewUndoStep undo(target.Get());
        VRefPtr<VDocClassStyle>(doc.RetainSection(section, kind, true), false);
        // Asking for kind 2 also makes kind 3, and the reverse; the first page stands alone.
        if (kind != kPageSection_First)
            VRefPtr<VDocClassStyle>(doc.RetainSection(section, wrsec_Partner(kind), true), false);
        doc.Touch();
        (void)text->DeleteRange(0, 0, false);   // marks the text as changed
    }
    // Names the kind that was asked for, even when its partner was created with it.
    VRefPtr<IWriteIntf> result(target->RetainClassStyleObject(VDocText::GetClassPageSection(kind, section)), false);
    _WRReturnJSONObject(inLink, result.Get());
}

// Returns nothing to the language, so the early exits are plain returns. A subsection that does
// not exist is no error, unlike one that already exists on creation.
void do_WriteDeleteSubSection(runtime8zLink* inLink)
{
    ePageSection kind = kPageSection_First;
    if (!wrsec_ReadKind(inLink, 2, kind))
        return;
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    int32_t section = 0;
    if (!target || !wrsec_SectionTarget(target.Get(), section))
        return;
    wrcmd::StWriteText scope(target.Get(), false);
    IDocText* text = scope.Get();
    if (text == nullptr) {
        return;
    }
    VDocText& doc = *text->GetDocument();
    if (!VRefPtr<VDocClassStyle>(doc.RetainSection(section, kind, false), false))
        return;
    // Opened only after the subsection is known to exist, so a call with nothing to delete opens
    // no step. Being declared after scope, it is destroyed first, while the text is still held.
    StWriteViewUndoStep undo(target.Get());
    if (doc.RemoveSubSection(section, kind))
        (void)text->DeleteRange(0, 0, false);   // marks the text as changed
}

// The section and kind of a section or subsection target, else 59.
bool wrsec_SectionOrSubSection(runtime8zLink* inLink, const IWriteIntf* inTarget, int32_t& outSection,
                               ePageSection& outKind)
{
    // A missing target fails without raising 59 here, while an object of the wrong sort does raise
    // it.
    if (inTarget == nullptr)
        return false;
    if (!inTarget->IsSection() || !wrsec_SectionOf(*inTarget, outSection, outKind)) {
        RaiseLanguageError(59);
        return false;
    }
    return true;
}

// Works on sections and subsections alike, so the kind may be 0 to 3 and is taken from the
// target's class name. It differs from wrsec_GetHeaderOrFooter in passing true to create the
// container and in refusing ranges and documents.
void wrsec_NewHeaderOrFooter(runtime8zLink* inLink, bool inHeader)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    int32_t section = 0;
    ePageSection kind = kPageSection_All;
    if (!wrsec_SectionOrSubSection(inLink, target.Get(), section, kind)) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    wrcmd::StWriteText scope(target.Get(), false);
    IDocText* text = scope.Get();
    if (text == nullptr) {
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    VRefPtr<IWriteIntf> result;
    {
        StWriteViewUndoStep undo(target.Get());
        result.Adopt(wrsec_RetainContainerElement(*target, inHeader, section, kind, true));
        // The text is marked only when there is a container, and inside the block, so that the
        // mark belongs to the same undo step.
        if (result)
            (void)text->DeleteRange(0, 0, false);   // marks the text as changed
    }
    // Tested after the block, so the error is raised once the undo step has ended.
    if (!result)
        (void)vThrowError(VE_WRITE_CANNOT_ADD);
    _WRReturnJSONObject(inLink, result.Get());
}

void do_WriteNewHeader(runtime8zLink* inLink) { wrsec_NewHeaderOrFooter(inLink, true); }
void do_WriteNewFooter(runtime8zLink* inLink) { wrsec_NewHeaderOrFooter(inLink, false); }

// Takes the same targets as wrsec_NewHeaderOrFooter but gives no result and raises no error when
// there was nothing to remove.
void wrsec_DeleteHeaderOrFooter(runtime8zLink* inLink, bool inHeader)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    int32_t section = 0;
    ePageSection kind = kPageSection_All;
    if (!wrsec_SectionOrSubSection(inLink, target.Get(), section, kind))
        return;
    wrcmd::StWriteText scope(target.Get(), false);
    IDocText* text = scope.Get();
    if (text == nullptr) {
        return;
    }
    VDocText& doc = *text->GetDocument();
    // Unlike in do_WriteDeleteSubSection there is no test beforehand: the step is open when the
    // removal is tried, and the text is marked only if that reports a change.
    StWriteViewUndoStep undo(target.Get());
    if (inHeader ? doc.RemoveHeader(section, kind) : doc.RemoveFooter(section, kind))
        (void)text->DeleteRange(0, 0, false);   // marks the text as changed
}

void do_WriteDeleteHeader(runtime8zLink* inLink) { wrsec_DeleteHeaderOrFooter(inLink, true); }
void do_WriteDeleteFooter(runtime8zLink* inLink) { wrsec_DeleteHeaderOrFooter(inLink, false); }

}   // namespace

void wrcmd_InstallSectionCommands()
{
    // Each number here has its line in gram.8zsyntax.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_DocumentAreaGetHeader, &do_WriteGetHeader},
        {kCmd_DocumentAreaGetFooter, &do_WriteGetFooter},
        {kCmd_DocumentAreaGetBody, &do_WriteGetBody},
        {kCmd_DocumentAreaGetSections, &do_WriteGetSections},
        {kCmd_DocumentAreaGetSection, &do_WriteGetSection},
        {kCmd_DocumentAreaGetSubSection, &do_WriteGetSubSection},
        {kCmd_DocumentAreaCreateSubSection, &do_WriteCreateSubSection},
        {kCmd_DocumentAreaDeleteSubSection, &do_WriteDeleteSubSection},
        {kCmd_DocumentAreaNewHeader, &do_WriteNewHeader},
        {kCmd_DocumentAreaNewFooter, &do_WriteNewFooter},
        {kCmd_DocumentAreaDeleteHeader, &do_WriteDeleteHeader},
        {kCmd_DocumentAreaDeleteFooter, &do_WriteDeleteFooter},
    };
    // The table is static, so its entries stay valid after this function returns.
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
