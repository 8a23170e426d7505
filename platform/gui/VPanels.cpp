// The colour and font panels; the colour choices ask the scripted answers.
#include "platform/gui/VPanels.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/graphics/VScriptedAnswers.h"

namespace ovak {

// Turns each modal request for a colour or a font into one scripted question and writes the answer
// back only when it was not cancelled. Show goes through RunModal and then ChooseColor, so a
// scripted colour reaches the delegate by the same path as a direct pick. The Choose methods
// notify the delegates, and without a delegate the notification is dropped. Each panel is one
// function-local static, so whatever is set through Get is shared by every caller.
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
    // "#RRGGBBAA" takes nine characters and a terminator, so 16 bytes are enough. Opaque orange
    // (255, 128, 0) becomes "#FF8000FF", with alpha last.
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

bool VFontPanel::RunModal(VFontChoice& ioChoice, const VString& inTitle)
{
    VScriptedQuestion question;
    question.fKind = EQuestionKind::kFont;
    question.fTitle = inTitle;
    question.fDetail = ioChoice.fFamily;   // the font the panel opened on
    VScriptedAnswer answer = VScriptedAnswers::Get().Ask(question);
    if (answer.fCancel)
        return false;
    // The pointer refers into answer.fFields and holds as long as answer does. Null means the
    // field was not given, and the caller's value then stays.
    const auto field = [&](const char* inName) -> const VString* {
        const auto it = answer.fFields.find(inName);
        return it != answer.fFields.end() ? &it->second : nullptr;
    };
    if (const VString* family = field("family"); family != nullptr && !family->IsEmpty())
        ioChoice.fFamily = *family;
    if (const VString* size = field("size")) {
        char* end = nullptr;
        const std::string text = size->ToStdString();
        const double points = std::strtod(text.c_str(), &end);
        // The whole text must be a number: "12pt" stops at the p and is refused, and empty text
        // never moves end. "nan" and "inf" parse, but fail the range test.
        if (end != text.c_str() && *end == 0 && points > 0 && points < 10000)
            ioChoice.fSize = points;
    }
    if (const VString* style = field("style")) {
        // The added spaces make the search match whole words, also at both ends. A style field
        // that is given sets all four flags, so "plain" clears them simply by naming none.
        const std::string words = " " + style->ToStdString() + " ";
        const auto has = [&](const char* inWord) {
            return words.find(std::string(" ") + inWord + " ") != std::string::npos;
        };
        ioChoice.fBold = has("bold");
        ioChoice.fItalic = has("italic");
        ioChoice.fUnderline = has("underline");
        ioChoice.fStrike = has("lineThrough");
    }
    if (const VString* color = field("color")) {
        const std::string text = color->ToStdString();
        if (text.size() == 7 && text[0] == '#' &&
            text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            // For "#FF8000" the number is 0xFF8000: the shifts and narrowing casts give 255, 128
            // and 0. The form carries no alpha, so the colour is made opaque.
            const auto rgb = uint32_t(std::strtoul(text.c_str() + 1, nullptr, 16));
            ioChoice.fColor = VColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255);
        }
    }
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

void VColorPanel::Show(const VColor& inColor, const VString& inTitle)
{
    // Set before the question is asked, so after a cancel the panel is hidden but still holds the
    // colour it opened on.
    fColor = inColor;
    fVisible = true;
    VColor chosen = inColor;
    if (!RunModal(chosen, inTitle)) {
        fVisible = false;   // closed without a choice
        return;
    }
    ChooseColor(chosen);
}

void VColorPanel::ChooseColor(const VColor& inColor)
{
    // Stored before the call, so a delegate that reads GetColor already sees the new colour.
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
