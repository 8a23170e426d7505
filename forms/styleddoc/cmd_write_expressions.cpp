// The values of a document's expressions outside the area's own display:
// an expression that reads the page ("$dc_pageNumber", "$dc_pageCount")
// takes the page its paragraph is laid out on and the document's page
// count; the others are computed once each, without a layout.
#include "forms/styleddoc/detail/cmd_write.h"
#include "platform/text/VCache8ZVariables.h"
#include "platform/text/VDocCache8ZExp.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"

namespace ovak {

VDocCache8ZExp* WriteCreateCache8ZExp(VDBLanguageContext* inContext, VDocTextLayout* inLayout, bool inPassDone)
{
    VRefPtr<VCache8ZVariables> variables(new VCache8ZVariables(), false);
    variables->SyncFromDocLayout(inLayout);
    // The cache keeps the variables as long as it keeps the evaluator.
    auto* cache = new VDocCache8ZExp(inContext, WriteMakeEvaluator(inContext, variables.Get()));
    cache->SetVariables(variables.Get());
    cache->SetPassDone(inPassDone);
    return cache;
}

void WriteDocEvalExpressions(VDBLanguageContext* inContext, VDocText& ioDoc, int32_t inStart, int32_t inEnd)
{
    if (!ioDoc.HasPagingExpressions(inStart, inEnd)) {
        // No page needed: no layout is made.
        (void)ioDoc.ComputeExpressions(0, -1, WriteMakeEvaluator(inContext));
        return;
    }
    VRefPtr<VDocTextLayout> layout(new VDocTextLayout(&ioDoc), false);
    layout->SetLayoutPageMode(kLayoutPageMode_Page);
    const int32_t count = layout->GetPageCount();
    VRefPtr<VCache8ZVariables> variables(new VCache8ZVariables(), false);
    variables->SetVariable(VString(VCache8ZVariables::kPageCount), VJSONValue(double(count)));
    // Each paragraph's expressions with its page (the page its start is
    // laid out on); the pages are those of the text before any changes.
    std::vector<std::pair<int32_t, int32_t>> pages;
    for (const VDocFlow::ParaAt& at : ioDoc.GetParagraphs())
        pages.emplace_back(at.fStart, layout->GetPositionFromCharPos(at.fStart).fPage);
    const VRefEvaluator evaluator = WriteMakeEvaluator(inContext, variables.Get());
    for (size_t i = pages.size(); i-- > 0;) {
        // From the last paragraph back, so that earlier positions stay.
        const auto [start, page] = pages[i];
        const VDocFlow::ParaAt at = ioDoc.GetParagraphAt(start);
        if (at.fParagraph == nullptr)
            continue;
        variables->SetVariable(VString(VCache8ZVariables::kPageNumber), VJSONValue(double(page)));
        (void)ioDoc.ComputeExpressions(start, start + at.fParagraph->GetText().GetLength(), evaluator);
    }
}

}   // namespace ovak
