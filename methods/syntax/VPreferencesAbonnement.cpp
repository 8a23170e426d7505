// The preferences subscriber of a code area (see VPreferencesAbonnement.h).
#include "methods/syntax/detail/VPreferencesAbonnement.h"

#include "methods/syntax/VCodeEditorDocument.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"
#include "platform/ipc/VTask.h"

namespace ovak {

// Keeps one code area's editor settings equal to those of the syntax service. The constructor
// connects PrefsChanged to the service's signal, then calls it once, so the area starts with the
// preferences already loaded instead of waiting for the next change. The destructor disconnects,
// since a later signal would otherwise reach a destroyed subscriber. Neither pointer is retained
// here, and with either one null no settings are copied.
VPreferencesAbonnement::VPreferencesAbonnement(CCodeEditorDocumentArea* inArea, VLegacyLanguageSyntax* inSyntax)
    : fSyntax(inSyntax), fArea(inArea)
{
    if (fSyntax == nullptr || fArea == nullptr)
        return;
    fSyntax->GetSignalUpdateMethodEditorPrefs().Connect(this, VTask::GetCurrent(),
                                                        &VPreferencesAbonnement::PrefsChanged);
    PrefsChanged();
}

VPreferencesAbonnement::~VPreferencesAbonnement()
{
    if (fSyntax != nullptr)
        fSyntax->GetSignalUpdateMethodEditorPrefs().Disconnect(this);
}

void VPreferencesAbonnement::PrefsChanged()
{
    if (fSyntax == nullptr || fArea == nullptr)
        return;
    fArea->fShowLineNumbers = fSyntax->ShowLineNumbers();
    // Colours reach the document only when the area has one; the area's own fields below are
    // filled either way.
    if (VCodeEditorDocument* document = fArea->GetDocument())
        fSyntax->InitColors(document);
    fSyntax->GetFont(fArea->fFontName, fArea->fFontSize);
    fArea->fMatchingParenthesisStyle = fSyntax->GetMatchingParenthesisStyle();
    fArea->fHiliteSameWord = fSyntax->GetHiliteSameWordPreference();
    fArea->fAutoQuote = fSyntax->GetAutoQuote();
    fArea->fShowTabulationLine = fSyntax->GetShowTabulationLine();
    fArea->fShowBlocksLines = fSyntax->GetShowBlocksLines();
    fArea->fShowBlocksHilite = fSyntax->GetShowBlocksHilite();
    fArea->fAutoHideCollapseButton = fSyntax->GetAutoHideCollapseButton();
    // Element 9 has no preference: the area keeps its own colour.
    for (int32_t element : {0, 1, 2, 3, 4, 5, 6, 8, 7, 10, 11, 12})
        fArea->fColors[size_t(element)] = fSyntax->GetColor(element);
}

}   // namespace ovak
