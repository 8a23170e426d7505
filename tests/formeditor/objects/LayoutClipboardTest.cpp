// The clipboard of binary forms: objects copied from one form and pasted
// into another get unique names and leave their methods behind, the
// clipboard holds a PNG preview of the copy (or a single picture object's
// own picture), pasting is one undo step; user forms refuse objects with
// methods, layers that cannot be selected are asked about once, damaged
// or foreign clipboard forms paste nothing unknown; preview bounds follow
// lines' pens and stop at 4000 pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/runtime/VFormDragDrop.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VScrap.h"
#include "platform/mac/IFFChunks.h"
#include "values/VLocalizedStrings.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Lets the tests compare two documents by their whole stored bytes, so a change anywhere in a form
// shows up. A pack that fails is reported here, and the caller still gets whatever the buffer
// holds.
Bytes PackedForm(const VIFFLayoutContent& inDoc)
{
    Bytes bytes;
    EXPECT_EQ(inDoc.PackFormat(bytes), kIFFOkay);
    return bytes;
}

// The width and height a PNG's header gives.
std::pair<uint32_t, uint32_t> PNGSize(const Bytes& inPNG)
{
    // A PNG opens with 8 signature bytes, then the length and type of its header chunk (4 each),
    // the width at 16 and the height at 20, so 24 bytes are the least that hold both. Anything
    // shorter or with another start gives 0 by 0, which matches no size expected here.
    if (inPNG.size() < 24 || std::memcmp(inPNG.data(), "\x89PNG", 4) != 0)
        return {0, 0};
    // PNG numbers are big-endian on any machine, so the four bytes are joined by shifts and not
    // copied.
    auto be = [&inPNG](size_t inAt) {
        return uint32_t(inPNG[inAt]) << 24 | uint32_t(inPNG[inAt + 1]) << 16 | uint32_t(inPNG[inAt + 2]) << 8 |
               inPNG[inAt + 3];
    };
    return {be(16), be(20)};
}

std::string ClipboardRectText(const Rect& inRect)
{
    return std::to_string(inRect.top) + ',' + std::to_string(inRect.left) + ',' + std::to_string(inRect.bottom) + ',' +
           std::to_string(inRect.right);
}

class LayoutClipboard : public ::testing::Test {
protected:
    // The scripted answers are one object shared by the whole process. They are reset before and
    // after a test, so a question or an unused answer of one test is not counted in the next.
    void SetUp() override { ovak::VScriptedAnswers::Get().Reset(); }
    void TearDown() override { ovak::VScriptedAnswers::Get().Reset(); }
};

TEST_F(LayoutClipboard, ObjectsPastedIntoAnotherFormTakeUniqueNamesAndLeaveTheirMethods)
{
    VIFFLayoutContent source;
    auto* button = static_cast<VarObject*>(source.CreateNewObject(14, Point{10, 10}, true, true));
    button->fNumProc = 12;
    LayoutObject* frame = source.CreateNewObject(1, Point{40, 20}, true, true);
    frame->SetName(ovak::VString("Frame"));
    (void)source.CreateNewObject(3, Point{200, 200}, true, true);   // not copied
    // The selection is rebuilt by hand: the copy takes what is selected, and that must be the
    // button and the frame without the third object.
    source.DeselectAll();
    button->SelectObject();
    frame->SelectObject();
    ovak::VScrap scrap;
    ASSERT_TRUE(source.CopyLayoutObjectToScrap(&scrap, true));
    EXPECT_TRUE(scrap.IsDataAvailable(ovak::VString(SCRAP_KIND_LAYOUT_EDITOR)));
    // The preview shows the copied objects only, from their top left.
    ovak::VString kind;
    Bytes png;
    ASSERT_TRUE(scrap.GetPictureData(kind, png));
    EXPECT_EQ(kind, ovak::VString(ovak::SCRAP_KIND_PNG));
    // The bounds of the selection give the expected image size: right minus left for the width,
    // bottom minus top for the height.
    const Rect copied = source.GetPreviewBounds(true, -1, false);
    EXPECT_EQ(PNGSize(png), std::make_pair(uint32_t(copied.right - copied.left), uint32_t(copied.bottom - copied.top)));

    VIFFLayoutContent target;
    LayoutObject* existing = target.CreateNewObject(1, Point{0, 0}, true, true);
    // The target already has an object of the frame's name, so the pasted frame must become
    // "Frame1", while the button's name is free here and is kept.
    existing->SetName(frame->GetName());
    const Bytes before = PackedForm(target);
    ASSERT_TRUE(target.PasteLayoutObjectFromScrap(&scrap));
    // Pasting leaves the new objects selected in the order of the source, so index 0 is the button
    // and index 1 the frame; the cast below relies on that.
    const std::vector<LayoutObject*> pasted = target.GetSelection();
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(pasted[0]->GetName(), button->GetName());
    EXPECT_EQ(pasted[1]->GetName(), ovak::VString("Frame1"));
    EXPECT_EQ(static_cast<VarObject*>(pasted[0])->fNumProc, 0) << "a method number of the source was kept";
    EXPECT_EQ(ClipboardRectText(pasted[1]->GetBounds()), ClipboardRectText(frame->GetBounds()));
    // The paste is one step.
    const Bytes after = PackedForm(target);
    ASSERT_TRUE(target.Undo());
    // One undo has to bring back the exact bytes from before the paste, both objects gone, and one
    // redo the exact bytes after it.
    EXPECT_EQ(PackedForm(target), before);
    ASSERT_TRUE(target.Redo());
    EXPECT_EQ(PackedForm(target), after);
}

TEST_F(LayoutClipboard, ASinglePictureObjectGivesItsOwnPicture)
{
    // 3 by 2 pixels differ from the object's 70 by 50, so the size found on the clipboard tells
    // the picture itself from a drawn preview of the object.
    ovak::VImageGraphicContext context(3, 2);
    Bytes pngBytes;
    ASSERT_TRUE(context.GetPNGBytes(pngBytes));
    ovak::VPicture picture;
    ASSERT_EQ(picture.FromPtr(pngBytes.data(), pngBytes.size(), ovak::VString("image/png")), ovak::VE_OK);

    VIFFLayoutContent doc;
    auto* image = new ImageObject();
    image->SetBounds(Rect{0, 0, 50, 70});
    ASSERT_TRUE(image->SetPict(picture));
    doc.AppendObject(1, image);
    image->SelectObject();
    ovak::VScrap scrap;
    ASSERT_TRUE(doc.CopyLayoutObjectToScrap(&scrap, true));
    ovak::VString kind;
    Bytes onScrap;
    ASSERT_TRUE(scrap.GetPictureData(kind, onScrap));
    EXPECT_EQ(PNGSize(onScrap), std::make_pair(3u, 2u)) << "the clipboard holds a preview, not the picture";
}

TEST_F(LayoutClipboard, UserFormsRefuseObjectsWithMethods)
{
    VIFFLayoutContent source;
    auto* entry = static_cast<VarObject*>(source.CreateNewObject(13, Point{0, 0}, true, true));
    entry->fNumProc = 3;
    entry->SelectObject();
    ovak::VScrap scrap;
    ASSERT_TRUE(source.CopyLayoutObjectToScrap(&scrap, true));

    VIFFLayoutContent user;
    user.SetUserFormMode(true);
    const Bytes before = PackedForm(user);
    // The refusal must come before any change: the user form packs to the same bytes as before and
    // has no step to undo.
    EXPECT_FALSE(user.PasteLayoutObjectFromScrap(&scrap));
    EXPECT_EQ(PackedForm(user), before);
    EXPECT_FALSE(user.GetUndo().CanUndo());
    ovak::VScriptedQuestion alert;
    ASSERT_TRUE(ovak::VScriptedAnswers::Get().GetLastQuestion(alert));
    ovak::VString message;
    gs(message, 809, 3);
    EXPECT_EQ(alert.fMessage, message);

    // Without a method the objects come in as the user's own.
    entry->fNumProc = 0;
    // The clipboard still holds the copy with method 3, so the object is copied again once its
    // method is cleared.
    ASSERT_TRUE(source.CopyLayoutObjectToScrap(&scrap, true));
    ASSERT_TRUE(user.PasteLayoutObjectFromScrap(&scrap));
    EXPECT_TRUE(user.GetFirstObject(1)->IsUserObject());
    // And a user form does not copy objects with methods.
    static_cast<VarObject*>(user.GetFirstObject(1))->fNumProc = 4;
    user.GetFirstObject(1)->SelectObject();
    EXPECT_FALSE(user.CopyLayoutObjectToScrap(&scrap, true));
}

TEST_F(LayoutClipboard, ALayerThatCannotBeSelectedIsAskedAboutOnce)
{
    VIFFLayoutContent source;
    for (int16_t v : {0, 30})
        source.CreateNewObject(1, Point{v, 0}, true, true)->SetLayer(3);
    for (LayoutObject* o = source.GetFirstObject(1); o != nullptr; o = o->GetNextObject())
        o->SelectObject();
    ovak::VScrap scrap;
    ASSERT_TRUE(source.CopyLayoutObjectToScrap(&scrap, true));
    for (bool yes : {true, false}) {
        ovak::VScriptedAnswers::Get().Reset();
        // Button 0 answers yes and button 1 answers no. The answer is queued before the paste asks
        // its question.
        ovak::VScriptedAnswers::Get().Push(ovak::VScriptedAnswer::Button(yes ? 0 : 1));
        VIFFLayoutContent target;
        target.GetHeader().layerSelectable[3] = 0;
        target.GetHeader().layerVisible[3] = 0;
        ASSERT_TRUE(target.PasteLayoutObjectFromScrap(&scrap));
        EXPECT_EQ(ovak::VScriptedAnswers::Get().GetQuestionCount(), 1u);
        // Yes makes the layer visible and selectable again, and both pasted objects end up
        // selected. No leaves both flags at 0: the objects come in all the same, but none is
        // selected.
        EXPECT_EQ(target.GetHeader().layerSelectable[3], yes ? 1 : 0);
        EXPECT_EQ(target.GetHeader().layerVisible[3], yes ? 1 : 0);
        EXPECT_EQ(target.GetSelection().size(), yes ? 2u : 0u);
        EXPECT_EQ(target.GetFirstObject(1)->GetNextObject() != nullptr, true) << "both objects are pasted";
    }
}

TEST_F(LayoutClipboard, DamagedOrForeignClipboardFormsPasteNothingUnknown)
{
    VIFFLayoutContent source;
    source.CreateNewObject(1, Point{0, 0}, true, true)->SelectObject();
    ovak::VScrap scrap;
    ASSERT_TRUE(source.CopyLayoutObjectToScrap(&scrap, true));
    Bytes good;
    ASSERT_TRUE(scrap.GetData(ovak::VString(SCRAP_KIND_LAYOUT_OBJECT), good));

    // An unknown chunk after the rectangle: the rectangle alone comes in.
    Bytes unknown = good;
    const char tag[4] = {'Z', 'Z', 'Z', 'Z'};
    const int32_t id = IFF_MakeID("ZZZZ"), four = 4;
    (void)tag;
    // The added chunk is 4 bytes of tag, 4 of size and 4 of data, in this machine's order like the
    // rest of the form. These are the 12 bytes added to the outer size below.
    unknown.insert(unknown.end(), reinterpret_cast<const uint8_t*>(&id), reinterpret_cast<const uint8_t*>(&id) + 4);
    unknown.insert(unknown.end(), reinterpret_cast<const uint8_t*>(&four), reinterpret_cast<const uint8_t*>(&four) + 4);
    unknown.insert(unknown.end(), {1, 2, 3, 4});
    int32_t size = 0;
    // Bytes 4 to 7 hold the size of the outer form. Without the 12 more, the new chunk would lie
    // behind the end of the form instead of inside it.
    std::memcpy(&size, unknown.data() + 4, 4);
    size += 12;
    std::memcpy(unknown.data() + 4, &size, 4);

    struct Case {
        const char* label;
        const char* kind;
        Bytes form;
        size_t pasted;
    };
    const Case cases[] = {
        {"cut short", SCRAP_KIND_LAYOUT_OBJECT, Bytes(good.begin(), good.end() - 10), 0},
        {"not a clipboard form", SCRAP_KIND_LAYOUT_OBJECT, PackedForm(source), 0},
        {"an unknown chunk", SCRAP_KIND_LAYOUT_OBJECT, unknown, 1},
        {"the legacy kind", "OB8Z", good, 1},
    };
    for (const Case& c : cases) {
        ovak::VScrap damaged;
        ASSERT_TRUE(damaged.PutData(ovak::VString(c.kind), c.form)) << c.label;
        VIFFLayoutContent target;
        // The answer and the selection must agree: false with nothing selected for the first two
        // cases, true with one object for the other two.
        EXPECT_EQ(target.PasteLayoutObjectFromScrap(&damaged), c.pasted != 0) << c.label;
        EXPECT_EQ(target.GetSelection().size(), c.pasted) << c.label;
        Bytes packed = PackedForm(target);
        VIFFLayoutContent reread;
        EXPECT_EQ(reread.ReadLayout(packed.data(), packed.size()), kIFFOkay) << c.label;
        // Four equal letters read the same in either byte order, so this search finds the tag
        // however it was written.
        EXPECT_EQ(std::search(packed.begin(), packed.end(), std::begin(tag), std::end(tag)), packed.end())
            << c.label << ": the unknown chunk went into the form";
    }
}

TEST_F(LayoutClipboard, PreviewBoundsFollowLinesAndStopAt4000Pixels)
{
    VIFFLayoutContent doc;
    auto* line = static_cast<LineObject*>(doc.CreateNewObject(4, Point{50, 10}, true, true));
    auto drawing = ovak::AdoptRef(new ovak::VValueBag());
    ASSERT_TRUE(drawing->SetLong(ovak::VValueBag::StKey("line_width"), 3));
    line->fDescriptions.drawing = drawing;
    line->SelectObject();
    const Rect bounds = doc.GetPreviewBounds(true, -1, false);
    // The line runs from 10 to 110 at height 50, and its pen of 3 pixels reaches down to 53.
    EXPECT_EQ(ClipboardRectText(bounds), "50,10,53,110");

    // Without selection the form's margins are added (the pen no longer
    // counts); a form of its own width gives that width, cut to 4000.
    doc.GetHeader().sizeX = -20;
    doc.GetHeader().sizeY = -20;
    EXPECT_EQ(ClipboardRectText(doc.GetPreviewBounds(false, 1, true)), "50,10,70,130");
    doc.GetHeader().sizeX = 6000;
    doc.GetHeader().sizeY = 300;
    EXPECT_EQ(ClipboardRectText(doc.GetPreviewBounds(false, 1, true)), "0,0,300,4000");
    Bytes png;
    ASSERT_TRUE(doc.BuildPreview(false, 1, true, nullptr, 0, png));
    EXPECT_EQ(PNGSize(png), std::make_pair(4000u, 300u));

    // A stored form gives the preview of its page 1.
    Bytes stored = PackedForm(doc);
    ASSERT_TRUE(VIFFLayoutContent::BuildFormPreview(stored.data(), stored.size(), png));
    EXPECT_EQ(PNGSize(png), std::make_pair(4000u, 300u));
    // Ten bytes hold no complete form, and a form without objects has nothing to show: both answer
    // false.
    EXPECT_FALSE(VIFFLayoutContent::BuildFormPreview(stored.data(), 10, png));
    VIFFLayoutContent empty;
    EXPECT_FALSE(empty.BuildPreview(false, 1, true, nullptr, 0, png));
}

TEST_F(LayoutClipboard, DroppedTextReplacesAStaticTextAndAFieldIsLeftToTheEditor)
{
    VIFFLayoutContent doc;
    auto* text = static_cast<TextObject*>(doc.CreateNewObject(7, Point{10, 10}, true, true));
    auto* box = static_cast<GroupBoxObj*>(doc.CreateNewObject(8, Point{100, 10}, true, true));
    box->SetDefaultTitle(true);
    ovak::VScrap drag;
    ASSERT_TRUE(drag.PutText(ovak::VString("Dropped")));
    EXPECT_TRUE(doc.AllowDrop(*text, drag, Point{12, 12}));
    // A group box takes drops on its title strip only.
    EXPECT_TRUE(doc.AllowDrop(*box, drag, Point{102, 30}));
    // The box starts at 100: a drop 2 pixels below its top hits the title strip, one 40 pixels
    // below it does not.
    EXPECT_FALSE(doc.AllowDrop(*box, drag, Point{140, 30}));
    const Bytes before = PackedForm(doc);
    ASSERT_TRUE(doc.HandleDrop(*text, drag));
    EXPECT_EQ(text->GetText(), ovak::VString("Dropped"));
    ASSERT_TRUE(doc.HandleDrop(*box, drag));
    EXPECT_FALSE(static_cast<GroupBoxObj*>(doc.GetFirstObject(1)->GetNextObject())->HasDefaultTitle());
    // Each drop is a step.
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(PackedForm(doc), before);

    ovak::VScrap field;
    ASSERT_TRUE(field.PutData(ovak::VString(DBMOVER_SCRAP_KIND_FIELD), std::vector<uint8_t>{1}));
    ASSERT_TRUE(field.PutText(ovak::VString("[Person]Name")));
    // The drag offers plain text as well, but the field kind beside it decides: HandleDrop answers
    // false, although the same object took text above.
    EXPECT_FALSE(doc.HandleDrop(*doc.GetFirstObject(1), field));
    ovak::VScrap empty;
    EXPECT_FALSE(doc.AllowDrop(*doc.GetFirstObject(1), empty, Point{12, 12}));
}

}   // namespace
