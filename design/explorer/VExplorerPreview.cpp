// The Explorer's detail area: the preview of the selected object, drawn
// into a bitmap at 72 dots per inch (description texts of fields,
// constants and commands; form and method previews), and the comment of
// the selected object, loaded locked for editing and saved when the
// selection moves.
#include <cairo.h>

#include <string>

#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/dbdefinition.h"
#include "design/explorer/VExplorer.h"
#include "design/explorer/detail/VObjectsLists.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/runtime/VDial8Z.h"
#include "language/definition/V8ZConstantsManager.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tips/VCompletionTips.h"
#include "methods/GroupMgr.h"
#include "methods/VCommentManager.h"
#include "platform/core/VIntlMgr.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/text/VDocText.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VMethodInfo.h"

namespace ovak {

namespace {

// The size of the preview canvas (the detail area of the built-in form,
// less its scroll bars).
constexpr int32_t kCanvasWidth = 300;
constexpr int32_t kCanvasHeight = 200;
// The left margin of each line, and the part of the first line's y position above the text size:
// with size 12 the first line is drawn at y 17.
constexpr double kTextInset = 5;

VString T(const char* inText) { return VString(inText); }

int32_t ItemX(const VTreeItem* inItem) { return VTreeCustomData::GetCustomDataX(inItem); }

// The write callback that cairo calls with successive chunks of the PNG. The closure pointer must
// be the byte vector handed to cairo_surface_write_to_png_stream, and each chunk goes at its end
// so that the stream stays in order.
cairo_status_t AppendBytes(void* ioBytes, const unsigned char* inData, unsigned int inLength)
{
    static_cast<std::vector<uint8_t>*>(ioBytes)->insert(static_cast<std::vector<uint8_t>*>(ioBytes)->end(), inData,
                                                        inData + inLength);
    return CAIRO_STATUS_SUCCESS;
}

// The ranges are half open and may come in any order. With {0, 7}, position 6 is bold and position
// 7 is not; an empty list makes nothing bold.
bool IsBold(const std::vector<std::pair<int32_t, int32_t>>& inBold, int32_t inPos)
{
    for (const auto& [start, end] : inBold)
        if (inPos >= start && inPos < end)
            return true;
    return false;
}

}   // namespace

// The caller owns the new style and takes it with AdoptRef, as the callers here do. The database
// argument is not used.
VTreeTextStyle* CreateDefaultTreeStyle(V8ZDatabase*)
{
    auto* style = new VTreeTextStyle();
    style->fStart = 0;
    // The end is the largest 32-bit integer, so the style covers a text of any length without
    // being adjusted to it.
    style->fEnd = 2147483647;
    // The font is not among the attributes set here. The renderer picks its own family when the
    // style names none.
    style->fUniform.fSet = VTextStyle::kSize | VTextStyle::kColor | VTextStyle::kBold;
    style->fUniform.fSize = 12;
    style->fUniform.fColor = 0xFF000000;
    style->fUniform.fBold = false;
    return style;
}

// Draws the text into an off-screen canvas, encodes it as PNG and hands the result to the Explorer
// as its preview picture. The bold ranges count UniChar units from the start of the whole text,
// line feeds included. Lines are not wrapped, so whatever passes the canvas edge is not seen.
void SetupExplorerPreviewFromText(VExplorer* inExplorer, const VString& inText, VTreeTextStyle* inStyle,
                                  const std::vector<std::pair<int32_t, int32_t>>& inBold)
{
    if (inExplorer == nullptr)
        return;
    VRefPtr<VImageGraphicContext> canvas = AdoptRef(new VImageGraphicContext(kCanvasWidth, kCanvasHeight));
    // Without a surface nothing can be drawn. The area is cleared so that it does not go on
    // showing the previous selection.
    if (canvas->GetSurface() == nullptr) {
        inExplorer->ClearPreviewPicture();
        return;
    }
    // A missing style, or one without a positive size, falls back to 12.
    const double size = inStyle != nullptr && inStyle->fUniform.fSize > 0 ? inStyle->fUniform.fSize : 12;
    const VString family =
        inStyle != nullptr && !inStyle->fUniform.fFont.IsEmpty() ? inStyle->fUniform.fFont : T("DejaVu Sans");
    VRefPtr<VFont> plain = AdoptRef(new VFont(family, kFontFaceNormal, size));
    VRefPtr<VFont> bold = AdoptRef(new VFont(family, kFontFaceBold, size));
    canvas->BeginContextUse();
    canvas->SetFillColor(VColor(255, 255, 255));
    canvas->FillRect(VRect{0, 0, double(kCanvasWidth), double(kCanvasHeight)});
    canvas->SetTextColor(VColor(0, 0, 0));
    // Lines by line feed; each line in runs of one weight.
    const UniChar* units = inText.GetCPointer();
    const int32_t length = inText.GetLength();
    // Each line feed moves y down by 1.3 times the size: at size 12 the lines lie at 17, 32.6,
    // 48.2 and so on.
    double y = kTextInset + size;
    int32_t lineStart = 0;
    // The loop runs one step past the last unit so that a last line without a line feed is drawn
    // too. At that step the length test comes first and units[length] is not read.
    for (int32_t i = 0; i <= length; ++i) {
        if (i < length && units[i] != u'\n')
            continue;
        double x = kTextInset;
        int32_t runStart = lineStart;
        while (runStart < i) {
            // A run grows while the weight stays the same and stops at the line's end. "Name :
            // Text" with bold {0, 7} gives the run "Name : " in bold and then "Text" in plain. A
            // bold range that crosses a line feed simply starts a new run on the next line.
            const bool runBold = IsBold(inBold, runStart);
            int32_t runEnd = runStart;
            while (runEnd < i && IsBold(inBold, runEnd) == runBold)
                ++runEnd;
            const VString run(units + runStart, runEnd - runStart);
            canvas->SetFont(runBold ? bold.Get() : plain.Get());
            canvas->DrawText(run, VPoint{x, y});
            // The width is measured with the font set just above, so SetFont has to come before
            // it; measured in the other weight, the next run would overlap or leave a gap.
            x += canvas->GetTextWidth(run);
            runStart = runEnd;
        }
        y += size * 1.3;
        lineStart = i + 1;
    }
    canvas->EndContextUse();
    // Pending drawing is completed on the surface before its pixels are encoded.
    cairo_surface_flush(canvas->GetSurface());
    std::vector<uint8_t> bytes;
    VPicture picture;
    // The picture is read from the bytes only if the encoding succeeded. If either step fails, the
    // area is cleared and the preview text is not set.
    if (cairo_surface_write_to_png_stream(canvas->GetSurface(), &AppendBytes, &bytes) != CAIRO_STATUS_SUCCESS ||
        picture.FromPtr(bytes.data(), VSize(bytes.size()), T("image/png")) != VE_OK) {
        inExplorer->ClearPreviewPicture();
        return;
    }
    inExplorer->SetPreviewPicture(picture);
    inExplorer->SetPreviewText(inText);
}

// Field numbers start at 1. A number out of range, or one whose field does not exist, leaves the
// area as it is, so the caller has to clear it beforehand, as UpdatePreview does.
void SetupExplorerPreviewFromField(VExplorer* inExplorer, VDB8ZTableProxy* inTable, short inField)
{
    if (inExplorer == nullptr || inTable == nullptr || inField < 1 || inField > inTable->GetFieldCount() ||
        !inTable->FieldExists(inField))
        return;
    VString name, kindName;
    VDB8ZTableProxy::GetFieldName(inTable, inField, name);
    short maxLength = 0;
    const unsigned char kind = VDB8ZTableProxy::GetFieldKind(inTable, inField, &maxLength, false);
    GetFieldKindName(kind, kindName);
    VString text = name;
    text.AppendString(T(" : "));
    // Taken after the separator, so the name and " : " are bold and the kind is plain: for a field
    // called "Name" the range is {0, 7}.
    const int32_t boldEnd = text.GetLength();
    text.AppendString(kindName);
    // The maximum length is shown for kind 0 alone: a length of 80 adds " 80" after the kind's
    // name.
    if (kind == 0) {
        text.AppendString(T(" "));
        text.AppendString(VString(std::to_string(maxLength)));
    }
    VRefPtr<VTreeTextStyle> style = AdoptRef(CreateDefaultTreeStyle(inExplorer->GetHost()));
    SetupExplorerPreviewFromText(inExplorer, text, style.Get(), {{0, boldEnd}});
}

namespace {

// The name of a kind, singular for one object.
VString KindName(int32_t inKind, size_t inCount)
{
    VString name;
    GroupMgr::GetObjectName(inKind, name, inCount == 1);
    return name;
}

}   // namespace

// Dispatches on the object's type. Tables only switch which form objects are visible, methods and
// forms go to their own functions, and a group leaves the switch to have its summary drawn as
// text. Other types change nothing.
void SetupExplorerPreviewFromObject8Z(VExplorer* inExplorer, Object8Z* inObject)
{
    if (inExplorer == nullptr || inExplorer->GetDialog() == nullptr || inObject == nullptr)
        return;
    Dial8ZRec* dialog = inExplorer->GetDialog();
    switch (inObject->GetObjType()) {
        case eGroupObj_Table:
            Dial8ZShowHideObj(dialog, T(explo::kPreview), true);
            Dial8ZShowHideObj(dialog, T(explo::kMethodEditor), false);
            return;
        case eGroupObj_Method:
            SetupExplorerPreviewFromMethod(inExplorer, inObject->GetOwner()->GetDatabase(), nullptr, inObject->GetID(),
                                           false);
            return;
        case eGroupObj_Form:
            SetupExplorerPreviewFromForm(inExplorer, inObject->GetCritHandle(), inObject->GetID());
            return;
        case eGroupObj_Group:
            break;
        default:
            return;
    }
    // The group's summary: its name and count, then a line per kind it holds.
    auto* group = static_cast<Object8ZGroup*>(inObject);
    VString text = group->GetName();
    // On the first line only the group's name is bold. The lines per kind below have their
    // separator in bold as well.
    std::vector<std::pair<int32_t, int32_t>> bold{{0, text.GetLength()}};
    if (const size_t count = group->GetCount(); count > 0) {
        text.AppendString(T(" : "));
        text.AppendString(VString(std::to_string(count)));
        text.AppendString(T(" "));
        text.AppendString(KindName(eGroupObj_SubForm, count));
    }
    for (int32_t kind : {eGroupObj_Table, eGroupObj_Form, eGroupObj_Method, eGroupObj_Group}) {
        const size_t count = group->GetList(kind)->GetCount();
        if (count == 0)
            continue;
        text.AppendString(T("\n"));
        // Taken after the line feed is appended, so the bold range starts at the first letter of
        // the kind's name. Ranges have to be noted while the text is being built, as they are
        // positions in the finished text.
        const int32_t start = text.GetLength();
        text.AppendString(KindName(kind, count));
        text.AppendString(T(" : "));
        bold.emplace_back(start, text.GetLength());
        text.AppendString(VString(std::to_string(count)));
    }
    VRefPtr<VTreeTextStyle> style = AdoptRef(CreateDefaultTreeStyle(inExplorer->GetHost()));
    SetupExplorerPreviewFromText(inExplorer, text, style.Get(), bold);
}

void SetupExplorerPreviewFromForm(VExplorer* inExplorer, VDB8ZTableProxy* inTable, int inFormID)
{
    if (inExplorer == nullptr)
        return;
    // A project form's picture as its editor draws it; a binary database's
    // form, its page 1 (with page 0) as the binary form editor draws it from
    // the stored form. A form that does not read clears the area.
    VPicture picture;
    V8ZDatabase* host = inExplorer->GetHost();
    bool built = false;
    if (host != nullptr && host->GetProject() != nullptr) {
        // A host with a project takes this branch even if the preview cannot be built; there is no
        // second try through the resource store.
        built = VJSONLayoutDocument::BuildFormPreview(host, inTable, inFormID, true, picture);
    } else if (IDBResourceStore* store = host != nullptr ? host->GetFirstResourceStore() : nullptr;
               store != nullptr && inFormID != 0) {
        VBlobWithPtr bytes;
        bool swap = false;
        std::vector<uint8_t> png;
        // The three steps depend on each other: the stored bytes must be read (result 0) before
        // they are drawn to PNG, and the PNG must exist before the picture reads it. The first
        // failure stops the chain and leaves built false.
        built = store->GetResBlob(FourCC("FO8Z"), inFormID, false, bytes, &swap) == 0 &&
                VIFFLayoutContent::BuildFormPreview(static_cast<const uint8_t*>(bytes.GetDataPtr()),
                                                    size_t(bytes.GetSize()), png) &&
                picture.FromPtr(png.data(), VSize(png.size()), VString("image/png")) == VE_OK;
    }
    if (!built) {
        inExplorer->ClearPreviewPicture();
        return;
    }
    inExplorer->ClearPreviewPicture();
    inExplorer->SetPreviewPicture(picture);
}

// Draws nothing and ignores its last four arguments. Callers may therefore pass a marker such as
// -1 in place of a table, as _PreviewMethodsPage does, since the pointer is not followed here.
void SetupExplorerPreviewFromMethod(VExplorer* inExplorer, V8ZDatabase*, VDB8ZTableProxy*, int, bool)
{
    if (inExplorer == nullptr || inExplorer->GetDialog() == nullptr)
        return;
    // The method itself shows in the embedded method editor.
    Dial8ZShowHideObj(inExplorer->GetDialog(), T(explo::kComment), false);
    Dial8ZSetString(inExplorer->GetDialog(), T(explo::kItemVisible), VString());
}

// Shows the comment object in place of the three previews, then picks the comment by inKind: 1 for
// a table or field, 2 for a method, 23 for a group, 24 for a form. For kind 1 the sign of inValue
// decides: 0 or more loads the table's comment, while -3 loads the comment of field 3.
void SetupExplorerPreviewFromComment(VExplorer* inExplorer, VDB8ZTableProxy* inTable, int32_t inKind, int inValue,
                                     unsigned char inReload, V8ZDatabase* inDatabase)
{
    if (inExplorer == nullptr || inExplorer->GetDialog() == nullptr)
        return;
    Dial8ZRec* dialog = inExplorer->GetDialog();
    for (const char* name : {explo::kPreview, explo::kMethodEditor, explo::kTablePreview})
        Dial8ZShowHideObj(dialog, T(name), false);
    Dial8ZShowHideObj(dialog, T(explo::kComment), true);
    Dial8ZSetString(dialog, T(explo::kItemVisible), T(explo::kComment));
    // Items of a component pass their own database; without one, the host's is meant.
    V8ZDatabase* database = inDatabase != nullptr ? inDatabase : inExplorer->GetHost();
    // The table argument can hold -1, -2 or -3 as a marker instead of an address, so it has to be
    // compared before it is used as a table in the method case.
    const intptr_t marker = reinterpret_cast<intptr_t>(inTable);
    const bool isMarker = marker == -1 || marker == -2 || marker == -3;
    switch (inKind) {
        case 1:
            if (inValue >= 0)
                inExplorer->LoadComment(inTable, 0, inReload);
            else
                inExplorer->LoadComment(inTable, -inValue, inReload);
            return;
        case 2: {
            int32_t method = inValue;
            // With no table, or with marker -1 or -3, inValue is already the method's ID: 12 loads
            // method 12. A real table with value 0 means its trigger, whose ID is looked up. A
            // real table with another value, or marker -2, gives 0.
            if (inTable != nullptr && (!isMarker || marker == -2))
                method = inValue == 0 && !isMarker && database != nullptr ? database->GetTriggerMethodID(inTable) : 0;
            // ID 0 stands for no method: the comment still open is saved and released, so that it
            // is not left attached to the new selection.
            if (method != 0)
                inExplorer->LoadComment(database, VCommentManager::kMethodComment, method, inReload);
            else
                inExplorer->SaveCurrentComment(true);
            return;
        }
        case 23:
        case 24:
            if (inValue < 1)
                inExplorer->SaveCurrentComment(true);
            else
                inExplorer->LoadComment(database,
                                        inKind == 23 ? VCommentManager::kGroupComment : VCommentManager::kFormComment,
                                        inValue, inReload);
            return;
        // Another kind leaves an open comment open, although the comment object has already been
        // made visible above.
        default:
            return;
    }
}

// ---------------------------------------------------------------------------
// Comments

void VExplorer::_ReleaseComment()
{
    // The reference and the text it was compared with go together; text left behind would belong
    // to a comment no longer held.
    fComment = nullptr;
    fCommentText.Clear();
}

// Makes the comment the current one and fills the form object from it. The comment is held even
// without a dialog, and a null one, from a load that failed, leaves no comment open.
void VExplorer::_ShowComment(VComment* inComment)
{
    fComment = inComment;
    if (inComment == nullptr || fDialog == nullptr)
        return;
    VString styled, plain;
    inComment->Export(styled, VComment::kFormat_Span);
    inComment->Export(plain, VComment::kFormat_Plain);
    // The styled text is kept as the point of comparison: SaveCurrentComment imports the dialog's
    // text only when it differs from this.
    fCommentText = styled;
    Dial8ZSetString(fDialog, T(explo::kComment), styled);
    // A comment that cannot be written is still shown, but the user cannot type in it.
    Dial8ZSetEnterable(fDialog, T(explo::kComment), inComment->IsWritable());
    Dial8ZSetEnable(fDialog, T(explo::kComment), inComment->IsWritable());
}

// Opens the comment of an object known by kind and ID, such as a method, form or group. The
// comment open before it is saved and released first.
void VExplorer::LoadComment(V8ZDatabase* inDatabase, unsigned int inKind, int inID, unsigned char inReload)
{
    if (!fCommentsEnabled || inDatabase == nullptr)
        return;
    // The same object selected again keeps its open comment, edits included. A nonzero inReload
    // skips this test and loads the comment afresh.
    if (fComment && inReload == 0) {
        uint32_t type = 0;
        int32_t id = 0;
        fComment->GetInfo(nullptr, &type, &id);
        // Comments of tables and fields report a table here. Requiring none keeps such a comment
        // from being taken for an object's with equal kind and ID.
        VDB8ZTableProxy* table = nullptr;
        fComment->GetInfo(&table, nullptr);
        if (type == inKind && id == inID && table == nullptr)
            return;
    }
    SaveCurrentComment(true);
    VRefPtr<VComment> comment = AdoptRef(VCommentManager::LoadObjectComment(inDatabase, inKind, inID, false, 0));
    _ShowComment(comment.Get());
}

// Opens a table's comment (field 0) or a field's. The reload argument is ignored: selecting the
// same table and field again saves the open comment and keeps it.
void VExplorer::LoadComment(VDB8ZTableProxy* inTable, int inField, unsigned char)
{
    if (!fCommentsEnabled || inTable == nullptr)
        return;
    if (fComment) {
        VDB8ZTableProxy* table = nullptr;
        int16_t field = 0;
        fComment->GetInfo(&table, &field);
        // Both must match, because field 0 is the table itself: moving from a table to its field 3
        // is a change and releases the table's comment.
        const bool same = table == inTable && field == inField;
        // Saved in any case; released only for another table or field.
        SaveCurrentComment(!same);
        if (same)
            return;
    }
    VRefPtr<VComment> comment =
        AdoptRef(inField != 0 ? VCommentManager::LoadFieldComment(fHost, inTable, int16_t(inField), false, 0)
                              : VCommentManager::LoadTableComment(fHost, inTable, false, 0));
    _ShowComment(comment.Get());
}

// Takes the text back from the dialog and saves the comment. With inRelease false it stays open
// for further editing; with no comment open the call does nothing, so it may be repeated freely.
void VExplorer::SaveCurrentComment(bool inRelease)
{
    if (!fComment)
        return;
    // Without a dialog the text equals fCommentText by definition, so nothing is imported.
    VString text = fDialog != nullptr ? Dial8ZGetString(fDialog, T(explo::kComment)) : fCommentText;
    if (!text.EqualToStringRaw(fCommentText))
        fComment->Import(text, VComment::kFormat_Span);
    (void)fComment->Save();
    if (inRelease)
        _ReleaseComment();
}

// ---------------------------------------------------------------------------
// Recomputing the detail area

void VExplorer::_PreviewConstant(VTreeItem* inItem)
{
    // Nothing for a group's folder.
    if (inItem == nullptr || ItemX(inItem) == 0)
        return;
    VString value;
    const V8ZConstantsManager* constants = fHost != nullptr ? fHost->GetConstantsManager() : nullptr;
    // Constants are looked up by the item's text. An unknown name leaves the value empty, and the
    // line ends after the separator.
    const VValueSingle* cell = constants != nullptr ? constants->GetValue(inItem->fText) : nullptr;
    if (cell != nullptr) {
        cell->GetString(value);
        const int kind = cell->GetValueKind();
        // Values of these two kinds are shown with the decimal separator of the system's settings.
        if (kind == 6 || kind == 7) {
            VIntlMgr* intl = VIntlMgr::GetDefaultMgr();
            const VString separator = intl != nullptr ? intl->GetDecimalSeparator() : T(".");
            const VIndex dot = value.FindUniChar(u'.');
            if (dot > 0 && separator.GetLength() > 0) {
                VString before, after;
                // Positions start at 1. In "3.14" the dot is at 2, so one unit is taken before it
                // and two from position 3; with a comma as separator the result is "3,14". A value
                // without a dot is left as it is.
                value.GetSubString(1, dot - 1, before);
                value.GetSubString(dot + 1, value.GetLength() - dot, after);
                value = before;
                value.AppendUniChar(separator.GetCPointer()[0]);
                value.AppendString(after);
            }
        } else if (kind == 10) {
            // The quotes make an empty value of this kind visible as a pair of quotes.
            VString quoted(T("\""));
            quoted.AppendString(value);
            quoted.AppendString(T("\""));
            value = quoted;
        }
    }
    VString text = inItem->fText;
    text.AppendString(T(" : "));
    const int32_t boldEnd = text.GetLength();
    text.AppendString(value);
    VRefPtr<VTreeTextStyle> style = AdoptRef(CreateDefaultTreeStyle(fHost));
    SetupExplorerPreviewFromText(this, text, style.Get(), {{0, boldEnd}});
}

void VExplorer::_PreviewCommand(VTreeItem* inItem)
{
    const int32_t number = ItemX(inItem);
    // Numbers below 1 belong to items that are not commands. With the option key down no preview
    // is made.
    if (inItem == nullptr || number < 1 || fOptionKeyDown)
        return;
    Dial8ZSetLong(fDialog, T(explo::kCommandNumber), number);
    VString prototype, description;
    CTipsParser::GetCommandProto(VLegacyLanguage::GetCurrent(), number, &prototype, true);
    CTipsParser::GetCommandDescription(number, description);
    VString text = prototype;
    // Taken before the line feed, so the prototype is bold and the description below it is plain.
    const int32_t boldEnd = text.GetLength();
    text.AppendUniChar(u'\n');
    text.AppendString(description);
    VRefPtr<VTreeTextStyle> style = AdoptRef(CreateDefaultTreeStyle(fHost));
    SetupExplorerPreviewFromText(this, text, style.Get(), {{0, boldEnd}});
}

// Returns true when the comment is to stay open. On false, UpdatePreview saves and releases it, so
// a path that shows a comment for editing must return true.
bool VExplorer::_PreviewTablesPage(VTreeItem* inItem, unsigned char inReload)
{
    if (inItem == nullptr || fOptionKeyDown)
        return false;
    auto* table = static_cast<VDB8ZTableProxy*>(inItem->fObject);
    const bool comment = fPreviewMode == kMode_Comment;
    if (inItem->fPictureIcon == objicon::kTable) {
        if (comment)
            SetupExplorerPreviewFromComment(this, table, 1, 0, inReload, fHost);
        return comment;
    }
    const int32_t field = ItemX(inItem);
    if (table == nullptr)
        return false;
    if (field == 0) {
        // A sub-table field: its comment is the sub-table's table comment.
        if (comment)
            SetupExplorerPreviewFromComment(this, table, 1, 0, inReload, fHost);
        return comment;
    }
    if (table->GetMaster() != nullptr) {
        // A field of a sub-table: only a preview.
        fPreviewMode = kMode_Preview;
        // The switch to preview mode outlasts this item: later selections are previewed too until
        // the mode is set again.
        fPreviewApplicable = false;
        SetupExplorerPreviewFromField(this, table, short(field));
        return false;
    }
    // The pointer itself is compared: the table must be the one the host holds under that number.
    // For another table no field preview or comment is shown, and the two mode variables are set
    // to match preview mode.
    if (fHost == nullptr || fHost->GetCritHandle(table->GetTableNumber()) != table) {
        fPreviewMode = kMode_Preview;
        Dial8ZSetLong(fDialog, T(explo::kShowPreview), 1);
        Dial8ZSetLong(fDialog, T(explo::kShowComment), 0);
        return false;
    }
    if (!comment) {
        SetupExplorerPreviewFromField(this, table, short(field));
        return false;
    }
    // The minus sign marks a field: without it the value would be read as a request for the
    // table's comment.
    SetupExplorerPreviewFromComment(this, table, 1, -field, inReload, fHost);
    return true;
}

bool VExplorer::_PreviewFormsPage(VTreeItem* inItem, unsigned char inReload)
{
    // The object pointer may be the marker -2, which has to be turned away before it is used as a
    // table.
    if (inItem == nullptr || fOptionKeyDown || reinterpret_cast<intptr_t>(inItem->fObject) == -2)
        return false;
    auto* table = static_cast<VDB8ZTableProxy*>(inItem->fObject);
    const bool comment = fPreviewMode == kMode_Comment;
    const int32_t x = ItemX(inItem);
    if (inItem->fPictureIcon == objicon::kSubTable) {
        if (comment)
            SetupExplorerPreviewFromComment(this, table, 1, 0, inReload, fHost);
        return comment;
    }
    if (!comment) {
        if (inItem->fPictureIcon != objicon::kFolder)
            SetupExplorerPreviewFromForm(this, table, x);
        return false;
    }
    // The meaning of x depends on the item: a group's ID on a folder, a form's ID on a form, and 0
    // on a table's own line, whose comment is the table's.
    if (inItem->fPictureIcon == objicon::kFolder)
        SetupExplorerPreviewFromComment(this, nullptr, 23, x, inReload, fHost);
    else if (x == 0 && table != nullptr)
        SetupExplorerPreviewFromComment(this, table, 1, 0, inReload, fHost);
    else
        SetupExplorerPreviewFromComment(this, nullptr, 24, x, inReload, fHost);
    return true;
}

// The home and trash pages: the object's preview, or its comment, which
// stays open for editing on the home page only.
bool VExplorer::_PreviewGroupObject(VTreeItem* inItem, unsigned char inReload)
{
    auto* object = inItem != nullptr ? static_cast<Object8Z*>(inItem->fObject) : nullptr;
    if (object == nullptr)
        return false;
    if (fPreviewMode != kMode_Comment) {
        SetupExplorerPreviewFromObject8Z(this, object);
        return false;
    }
    // The object's type is passed on as the comment kind, so its values have to agree with the
    // cases of SetupExplorerPreviewFromComment.
    const int32_t kind = object->GetObjType();
    if (kind == eGroupObj_Table)
        SetupExplorerPreviewFromComment(this, object->GetCritHandle(), eGroupObj_Table, 0, inReload, fHost);
    else
        SetupExplorerPreviewFromComment(this, object->GetCritHandle(), kind, object->GetID(), inReload,
                                        object->GetOwner()->GetDatabase());
    if (fPage == kExplorerPage_Trash) {
        // The text stays in the form object, but the comment itself is released at once.
        // UpdatePreview will ask for a save again on false and find nothing open.
        SaveCurrentComment(true);
        return false;
    }
    return true;
}

// The item's object pointer is a table, null or one of the markers -1 to -4, and the branches sort
// these out in turn. The return value tells UpdatePreview whether to keep the comment open.
bool VExplorer::_PreviewMethodsPage(VTreeItem* inItem, unsigned char inReload)
{
    if (inItem == nullptr || fOptionKeyDown)
        return false;
    const bool comment = fPreviewMode == kMode_Comment;
    const int32_t x = ItemX(inItem);
    const int32_t xl = VTreeCustomData::GetCustomDataXl(inItem);
    const intptr_t marker = reinterpret_cast<intptr_t>(inItem->fObject);
    const int32_t icon = inItem->fPictureIcon;
    if (inItem->fObject == nullptr || marker == -3) {
        if (icon == objicon::kForm || icon == objicon::kFormInMethods) {
            if (comment)
                SetupExplorerPreviewFromComment(this, nullptr, 24, x, inReload, fHost);
            else
                SetupExplorerPreviewFromMethod(this, fHost, nullptr, x, true);
            return comment;
        }
        // A nonzero Xl value is the number of the component the item belongs to; 0 means the
        // host's own item.
        V8ZDatabase* database = xl != 0 && fHost != nullptr ? fHost->GetNthComponent(xl) : fHost;
        if (comment) {
            if (icon == objicon::kFolder)
                SetupExplorerPreviewFromComment(this, nullptr, 23, x, inReload, fHost);
            else
                SetupExplorerPreviewFromComment(this, nullptr, 2, x, inReload, database);
        } else if (icon != objicon::kFolder || xl != 0) {
            SetupExplorerPreviewFromMethod(this, database, nullptr, x, false);
        }
        return comment;
    }
    // A folder, or a form object's method (its code shows in its editor).
    if (marker == -2 || marker == -4)
        return false;
    if (marker == -1) {
        if (x == 0)
            return false;
        if (comment) {
            // The item holds the database method's number, not its ID, so it is translated first.
            // Without a host the ID is 0, which closes the open comment.
            const int32_t id = fHost != nullptr ? fHost->GetDatabaseMethodID(short(x)) : 0;
            // Marker -1 goes along in place of a table, so that the ID is taken as it stands and
            // no trigger is looked up.
            SetupExplorerPreviewFromComment(this, reinterpret_cast<VDB8ZTableProxy*>(intptr_t(-1)), 2, id, inReload,
                                            fHost);
        } else {
            SetupExplorerPreviewFromMethod(this, fHost, reinterpret_cast<VDB8ZTableProxy*>(intptr_t(-1)), x, false);
        }
        return comment;
    }
    // Null and the markers have all returned by now, so from here on the pointer is a real table.
    auto* table = static_cast<VDB8ZTableProxy*>(inItem->fObject);
    if (icon == objicon::kSubTable)
        return false;
    if (comment) {
        if (x != 0)
            SetupExplorerPreviewFromComment(this, nullptr, 24, x, inReload, fHost);
        else
            SetupExplorerPreviewFromComment(this, table, 1, 0, inReload, fHost);
        return true;
    }
    // A table's line leads to its trigger, and only if it has one; a form's line leads to the
    // form's method.
    if (icon == objicon::kTable && x == 0 && fHost != nullptr && fHost->GetTriggerMethodID(table) != 0)
        SetupExplorerPreviewFromMethod(this, fHost, table, 0, false);
    else if ((icon == objicon::kForm || icon == objicon::kFormInMethods) && x != 0)
        SetupExplorerPreviewFromMethod(this, fHost, table, x, true);
    return false;
}

// Refreshes the detail area for the selected item of the current page. It does nothing unless a
// refresh is pending or forced, and the area is expanded.
void VExplorer::UpdatePreview(bool inForce, unsigned char inReload)
{
    if (fDialog == nullptr)
        return;
    const bool expanded = Dial8ZGetLong(fDialog, T(explo::kExpanded)) != 0;
    // Done before the early return, so that collapsing the area hides the method editor even when
    // no refresh is due.
    if (!expanded)
        Dial8ZShowHideObj(fDialog, T(explo::kMethodEditor), false);
    // Returning here leaves fPreviewPending set, so a refresh asked for while the area is
    // collapsed is made by the first call after it is expanded.
    if (fClosed || (!fPreviewPending && !inForce) || !expanded)
        return;
    // The previous item's state is reset before the page's function runs, since several of its
    // paths draw nothing and would otherwise leave the old picture in place.
    ClearPreviewPicture();
    fPreviewApplicable = true;
    fPluginNumber = 0;
    VTreeItem* item = GetSelectedItem(GetPageList(fPage));
    bool commentShown = false;
    switch (fPage) {
        case kExplorerPage_Tables:
            commentShown = _PreviewTablesPage(item, inReload);
            break;
        case kExplorerPage_Forms:
            commentShown = _PreviewFormsPage(item, inReload);
            break;
        case kExplorerPage_Methods:
            commentShown = _PreviewMethodsPage(item, inReload);
            break;
        case kExplorerPage_Constants:
            _PreviewConstant(item);
            break;
        case kExplorerPage_Commands:
            _PreviewCommand(item);
            break;
        case kExplorerPage_Components:
            if (item != nullptr && item->fPictureIcon == objicon::kPlugin)
                fPluginNumber = ItemX(item);
            break;
        case kExplorerPage_Home:
        case kExplorerPage_Trash:
            commentShown = _PreviewGroupObject(item, inReload);
            break;
        default:
            break;
    }
    // Paired with Dial8ZRestoreVar below. Nothing returns in between, and a return added there
    // would leave the pair open.
    Dial8ZMarkVar(fDialog);
    // Pages without comments, such as constants and commands, come here with false as well, so
    // leaving a commented item for one of them saves its text.
    if (!commentShown)
        SaveCurrentComment(true);
    // The plug-in information of the selected plug-in (none: cleared).
    // (The plug-in list gives no load report yet: the variables stay
    // cleared.)
    for (const char* name : {"explo_plugin_enabled", "explo_plugin_failure_code", "explo_plugin_builtin"})
        Dial8ZSetLong(fDialog, T(name), 0);
    for (const char* name : {"explo_plugin_name", "explo_plugin_version", "explo_plugin_path", "explo_plugin_message",
                             "explo_plugin_copyright"})
        Dial8ZSetString(fDialog, T(name), VString());
    Dial8ZRestoreVar(fDialog);
    fPreviewPending = false;
}

}   // namespace ovak
