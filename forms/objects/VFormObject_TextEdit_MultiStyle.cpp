// The multi-style text entry: what it stores (span text or RTF, the
// default style written or not) and its BLOB values (RTF in UTF-16).
#include <cstring>
#include <vector>

#include "forms/model/VLayoutObjectFontSpec.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "platform/graphics/VColor.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/gui/VToolTip.h"
#include "platform/text/VStyledText.h"
#include "platform/core/VMemoryBuffer.h"
#include "values/ChampVar.h"

using namespace ovak;

namespace {

// A colour as a text style's 0xAARRGGBB.
uint32_t StyleColorOf(const VColor& inColor)
{
    // Each channel is widened to 32 bits before its shift, so a high alpha cannot run into a sign
    // bit. Alpha 255, red 255, green 0 and blue 128 give 0xFFFF0080.
    return uint32_t(inColor.GetAlpha()) << 24 | uint32_t(inColor.GetRed()) << 16 | uint32_t(inColor.GetGreen()) << 8 |
           uint32_t(inColor.GetBlue());
}

// The UTF-16 text of a BLOB's bytes; an odd last byte belongs to no
// character and is ignored.
VString TextOfBlobBytes(const VMemoryBuffer<>& inBytes)
{
    // The division drops an odd last byte: 7 bytes give 3 units.
    const size_t count = size_t(inBytes.GetDataSize()) / 2;
    std::vector<UniChar> units(count);
    // An empty vector may hand out a null pointer, which memcpy must not get even for zero bytes.
    // Copying, rather than casting the BLOB's pointer, also asks nothing of its alignment.
    if (count > 0)
        std::memcpy(units.data(), inBytes.GetDataPtr(), count * 2);
    VString text;
    if (count > 0)
        text.AppendUniChars(units.data(), VIndex(count));
    return text;
}

// The root span of a span text without its style attribute.
VString WithoutRootStyle(const VString& inSpan)
{
    const std::string span = inSpan.ToStdString();
    const std::string prefix = "<span style=\"";
    // A span without a style attribute in exactly this place comes back unchanged.
    if (span.compare(0, prefix.size(), prefix) != 0)
        return inSpan;
    // The search starts behind the prefix and stops at the first quote and bracket, so the styles
    // of inner spans stay as they are.
    const size_t close = span.find("\">", prefix.size());
    if (close == std::string::npos)
        return inSpan;
    // The 2 skips the quote and the bracket. The root's closing tag is still in the rest, so the
    // new plain opening tag keeps its partner.
    return VString(("<span>" + span.substr(close + 2)).c_str());
}

}   // namespace

// Chooses the path of a value: a BLOB is read and written here through the data source's blob
// calls, while other kinds go to VFormObject_TextEdit.
bool VFormObject_TextEdit_MultiStyle::IsBlobValue() const { return GetValueKind() == CV_Blob; }

bool VFormObject_TextEdit_MultiStyle::IsStyledText() const
{
    // An undefined value counts as styled; for a kind outside this test StoredFormOfView gives the
    // view's plain text.
    const uint8_t kind = GetValueKind();
    return kind == CV_Undefined || IsAlphaKind(kind) || kind == CV_Blob;
}

bool VFormObject_TextEdit_MultiStyle::GetStoreDefaultStyle() const
{
    // Without a record the answer is false, and GetTaggedText then takes the style off the root
    // span.
    const lienobj* record = GetActiveRecord();
    return record != nullptr && record->storeDefaultStyle != 0;
}

// fSet tells which attributes the style really gives. Font and size join it only when the record
// has them, so an empty name or a size of 0 stays unset.
VTextStyle VFormObject_TextEdit_MultiStyle::GetDefaultStyle() const
{
    VTextStyle style;
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return style;
    if (!record->font.GetFontName().IsEmpty()) {
        style.fFont = record->font.GetFontName();
        style.fSet |= VTextStyle::kFont;
    }
    if (record->font.GetSize() > 0) {
        style.fSize = record->font.GetSize();
        style.fSet |= VTextStyle::kSize;
    }
    // The face bits: 1 bold, 2 italic, 4 underline.
    const int16_t face = record->font.GetFace();
    // A face of 5 is 4 + 1: bold and underlined, not italic.
    style.fBold = (face & 1) != 0;
    style.fItalic = (face & 2) != 0;
    style.fUnderline = (face & 4) != 0;
    // The three bits are set even when the face is plain, so "not bold" is a stated attribute.
    style.fSet |= VTextStyle::kBold | VTextStyle::kItalic | VTextStyle::kUnderline;
    return style;
}

VString VFormObject_TextEdit_MultiStyle::GetTaggedText() const
{
    const VStyledTextEditView* view = GetVFrameTextEdit();
    if (view == nullptr)
        return VString();
    VStyledText styled = view->GetStyledText();
    VTextStyle base = GetDefaultStyle();
    // The record's default is the ground, and what differs in the view's own base style is laid
    // over it.
    base.Overlay(styled.GetBaseStyle().DifferenceFrom(base));
    styled.SetBaseStyle(base);
    // RTF leaves here, before the stored-default choice, so that choice affects span text alone.
    if (IsMultistyleFormatRTF() || IsBlobValue())
        return styled.ToRTF();
    const VString span = styled.ToSpan();
    return GetStoreDefaultStyle() ? span : WithoutRootStyle(span);
}

void VFormObject_TextEdit_MultiStyle::ChangeDefaultStyle(const std::function<void()>& inChange, bool inColors)
{
    VStyledTextEditView* view = GetVFrameTextEdit();
    // The old default is taken before inChange runs, since GetDefaultStyle reads the record that
    // the change may alter.
    const VTextStyle before = GetDefaultStyle();
    // The text relative to the current default: an attribute equal to it
    // is dropped and follows the new one.
    VString saved;
    int32_t start = 0, end = 0;
    if (view != nullptr) {
        VStyledText styled = view->GetStyledText();
        styled.DropStyle(before);
        saved = styled.ToSpan();
        view->GetSelection(start, end);
    }
    inChange();
    // GetDefaultStyle sets no colours, so a change of colour cannot show in this comparison;
    // inColors lets it through. Any other change that leaves the default equal ends here, with the
    // view and the dirty state untouched.
    if (!inColors && GetDefaultStyle() == before)
        return;
    if (view != nullptr) {
        if (const lienobj* record = GetActiveRecord())
            view->SetFontName(record->font.GetFontName());
        if (view->SetSpanText(saved) && inColors) {
            // The default colours over the whole text: back, then text.
            VColor text, back;
            GetEntryColors(text, back, false);
            VTextStyle colors;
            // fSet names one attribute for each call, so the same style object can serve for the
            // back and then the text colour.
            colors.fSet = VTextStyle::kBackColor;
            colors.fBackColor = StyleColorOf(back);
            view->SetAttributes(0, -1, colors);
            colors.fSet = VTextStyle::kColor;
            colors.fColor = StyleColorOf(text);
            view->SetAttributes(0, -1, colors);
        }
        // Setting the span text replaces the content, so the selection saved before the change is
        // put back.
        view->Select(start, end, false);
    }
    SetEditedTextDirty(true);
    Inval(false, true);
}

void VFormObject_TextEdit_MultiStyle::GetTipText(VString& outText, const VFormObjectRef* inReference) const
{
    outText.Clear();
    if (const VStyledTextEditView* view = GetVFrameTextEdit())
        view->GetTipText(outText);
    // The view's own tip is kept before the fallback below, so DoMouseHover compares like with
    // like.
    fViewTip = outText;
    if (outText.IsEmpty())
        VFormObject_TextEdit::GetTipText(outText, inReference);
}

void VFormObject_TextEdit_MultiStyle::DoMouseHover(const VPoint& inLocal)
{
    if (const VStyledTextEditView* view = GetVFrameTextEdit()) {
        VString tip;
        view->GetTipText(tip);
        // A tip that differs from the last one given makes the manager forget this object before
        // the inherited hover runs.
        if (!tip.EqualToStringRaw(fViewTip))
            VToolTipManager::Get().ForgetItem(this);
    }
    VFormObject_TextEdit::DoMouseHover(inLocal);
}

VString VFormObject_TextEdit_MultiStyle::StoredFormOfView() const
{
    if (!IsStyledText())
        return GetVFrameTextEdit()->GetText();
    return GetTaggedText();
}

bool VFormObject_TextEdit_MultiStyle::GetTextValueForInput(VString& outText)
{
    if (!IsBlobValue())
        return VFormObject_TextEdit::GetTextValueForInput(outText);
    VMemoryBuffer<> bytes;
    outText.Clear();
    // outText is already empty here, so a failed read leaves no old text behind. An empty BLOB is
    // a success with an empty text.
    if (GetDataSource()->GetBlob(bytes) != kDS_OK)
        return false;
    outText = TextOfBlobBytes(bytes);
    return true;
}

bool VFormObject_TextEdit_MultiStyle::GetTextValueForDisplay(VString& outText, int32_t* outJustification)
{
    if (!IsBlobValue())
        return VFormObject_TextEdit::GetTextValueForDisplay(outText, outJustification);
    // A BLOB shows the same text as it gives for input, with a justification of 0.
    if (outJustification != nullptr)
        *outJustification = 0;
    return GetTextValueForInput(outText);
}

bool VFormObject_TextEdit_MultiStyle::DoValidateInput()
{
    VStyledTextEditView* view = GetVFrameTextEdit();
    if (view == nullptr || !IsBlobValue())
        return VFormObject_TextEdit::DoValidateInput();
    // An unedited BLOB is valid as it stands and is not written again.
    if (!IsEditedTextDirty())
        return true;
    const VString rtf = GetTaggedText();
    std::vector<UniChar> units;
    units.reserve(size_t(rtf.GetLength()));
    for (VIndex i = 0; i < rtf.GetLength(); ++i)
        units.push_back(rtf[i]);
    // The size is in bytes, two for each unit: 10 characters are stored as 20 bytes, which
    // TextOfBlobBytes turns back into 10.
    if (GetDataSource()->SetBlobData(units.data(), int64_t(units.size()) * 2) != kDS_OK)
        return false;
    // The dirty state is cleared after a successful write, so a failed one leaves the edit
    // pending.
    SetEditedTextDirty(false);
    return true;
}
