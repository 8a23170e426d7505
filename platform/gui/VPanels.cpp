// The colour and font panels; the modal colour choice asks the scripted answers.
#include "platform/gui/VPanels.h"

#include <cstdio>

#include "platform/graphics/VScriptedAnswers.h"

namespace ovak {

VColorPanel* VColorPanel::Get()
{
    static VColorPanel sPanel;
    return &sPanel;
}

bool VColorPanel::RunModal(VColor& ioColor, const VString& inTitle)
{
    VScriptedQuestion question;
    question.fKind = EQuestionKind::kColor;
    question.fTitle = inTitle;
    char hex[16];
    std::snprintf(hex, sizeof(hex), "#%02X%02X%02X%02X", ioColor.GetRed(), ioColor.GetGreen(), ioColor.GetBlue(),
                  ioColor.GetAlpha());
    question.fDetail = VString(hex);   // the colour the panel opened on
    VScriptedAnswer answer = VScriptedAnswers::Get().Ask(question);
    if (answer.fCancel)
        return false;
    ioColor = answer.fColor;
    return true;
}

VFontPanel* VFontPanel::Get()
{
    static VFontPanel sPanel;
    return &sPanel;
}

void VFontPanel::GetForeColor(VColor& outColor) const
{
    outColor = fImpl != nullptr ? fImpl->GetForeColor() : VColor(0, 0, 0, 255);
}

void VFontPanel::SetForeColor(const VColor& inColor)
{
    if (fImpl != nullptr)
        fImpl->SetForeColor(inColor);
}

void VColorPanel::ChooseColor(const VColor& inColor)
{
    fColor = inColor;
    if (fDelegate != nullptr)
        fDelegate->ICPD_ChangeColor(inColor);
}

void VFontPanel::ChooseFont(const VFont* inFont)
{
    if (fDelegate != nullptr)
        fDelegate->IFPD_ChangeFont(inFont);
}

void VFontPanel::ChooseForeColor(const VColor& inColor)
{
    SetForeColor(inColor);
    if (fDelegate != nullptr)
        fDelegate->IFPD_ChangeForeColor(inColor);
}

void VFontPanel::ChooseDocumentBackColor(const VColor& inColor)
{
    if (fDelegate != nullptr)
        fDelegate->IFPD_ChangeDocumentBackColor(inColor);
}

}  // namespace ovak
