// The commands that give range objects of a styled document: the selection
// of an area (1340), a text range of a target (1341), and the paragraphs
// (1346) and pictures (1347) of a target's range.
#include <algorithm>
#include <cstdint>

#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

void do_WriteGetSelectedRange(runtime8zLink* inLink)
{
    int position = 0;
    bool hasView = false;
    VFormObject_Write* area = _WRGetObjectFromTarget(inLink, position, hasView);
    VRefPtr<IWriteIntf> intf;
    if (area != nullptr)
        intf.Adopt(area->_RetainWriteIntf());
    if (!intf) {
        (void)vThrowError(VE_WRITE_NO_AREA);
        _WRReturnJSONObject(inLink, nullptr);
        return;
    }
    // A document no view shows has no selection: a null object, no error.
    VRefPtr<IWriteIntf> selection(WriteRetainSelectedRange(intf.Get()), false);
    _WRReturnJSONObject(inLink, selection.Get());
}

// The target of parameter 1, retained; null (with a null object returned)
// when it is no document object or a refused one.
IWriteIntf* wrranges_Target(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (target && target->IsRefusedTarget()) {
        RaiseLanguageError(59);
        target = nullptr;
    }
    if (!target)
        _WRReturnJSONObject(inLink, nullptr);
    return target.Forget();
}

void do_WriteGetTextRange(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> target(wrranges_Target(inLink), false);
    if (!target)
        return;
    int32_t start = GetLongParam(inLink, 2);
    int32_t end = GetLongParam(inLink, 3);
    if (target->IsRelativeTarget()) {
        // Positions count from the target's own bounds: 1 its start, 0 its
        // end. Computed in 64 bits so the language's extreme values do not
        // wrap.
        int32_t from = 0;
        int32_t to = 0;
        target->GetBounds(from, to);
        const auto relative = [from, to](int32_t inValue) -> int64_t {
            if (inValue == 0)
                return to;
            return int64_t(from) + inValue - 1;
        };
        const int64_t first = std::max<int64_t>(relative(start), 0);
        const int64_t last = std::max<int64_t>(relative(end), first);
        start = int32_t(std::min<int64_t>(first, INT32_MAX));
        end = int32_t(std::min<int64_t>(last, INT32_MAX));
    } else {
        _WRNormalizeTextRange(target.Get(), start, end);
    }
    VRefPtr<IWriteIntf> range(target->RetainNewRange(start, end, kWriteRange_Text), false);
    _WRReturnJSONObject(inLink, range.Get());
}

void wrranges_ReturnRangeOfKind(runtime8zLink* inLink, eWriteRangeKind inKind)
{
    VRefPtr<IWriteIntf> target(wrranges_Target(inLink), false);
    if (!target)
        return;
    int32_t start = 0;
    int32_t end = 0;
    target->GetBounds(start, end);
    VRefPtr<IWriteIntf> range(target->RetainNewRange(start, end, inKind), false);
    _WRReturnJSONObject(inLink, range.Get());
}

void do_WriteGetParagraphs(runtime8zLink* inLink) { wrranges_ReturnRangeOfKind(inLink, kWriteRange_Paragraphs); }

void do_WriteGetPictures(runtime8zLink* inLink) { wrranges_ReturnRangeOfKind(inLink, kWriteRange_Pictures); }

}   // namespace

void wrcmd_InstallRangeCommands()
{
    // Each number here has its line in gram.8zsyntax.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_DocumentAreaGetSelectedRange, &do_WriteGetSelectedRange},
        {kCmd_DocumentAreaGetTextRange, &do_WriteGetTextRange},
        {kCmd_DocumentAreaGetParagraphs, &do_WriteGetParagraphs},
        {kCmd_DocumentAreaGetPictures, &do_WriteGetPictures},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
