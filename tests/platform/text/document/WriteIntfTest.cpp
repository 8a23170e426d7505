// The document interfaces of language objects: documents and their ranges
// of the three kinds, elements by identifier, the attached view shared by
// every interface of a document, the editable text with its read-only rule,
// and the scope that announces changes once to the document's watchers.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/VDocTextLayout.h"
#include "platform/text/VWriteIntf.h"

using namespace ovak;

namespace writeintf_test {

// Builds small in-memory documents and checks what their IWriteIntf reports and which edits it
// lets through. MakeDocument supplies the starting text; interfaces for ranges and single elements
// are then taken from that one, and ranges share its VDocText. Edits go through an IDocText
// pointer that a stWriteGetDocumentInterface scope fills in, and where announcements are counted
// the scope sits in its own block, so the count is read after it has ended. Positions include the
// carriage return ending each paragraph and one place for each inline picture.
std::string S(const VString& inText) { return inText.ToStdString(); }

VRefPtr<IWriteIntf> MakeDocument(const char* inText)
{
    // Passing false makes the pointer take over the reference CreateDocument hands out instead of
    // adding another.
    VRefPtr<IWriteIntf> intf(IWriteIntf::CreateDocument(nullptr, nullptr), false);
    intf->GetDocument()->ReplaceText(0, 0, VString(inText));
    return intf;
}

TEST(WriteIntf, LanguageObjectsCarryTheirInterfaceAndOthersHaveNone)
{
    VRefPtr<IWriteIntf> intf = MakeDocument("abc");
    VRefPtr<VJSONObject> object(IWriteIntf::NewObject(intf.Get()), false);
    EXPECT_EQ(IWriteIntf::FromObject(object.Get()), intf.Get());
    VRefPtr<VJSONObject> plain(new VJSONObject(), false);
    EXPECT_EQ(IWriteIntf::FromObject(plain.Get()), nullptr);
    EXPECT_EQ(IWriteIntf::FromObject(nullptr), nullptr);
    VString name;
    ASSERT_TRUE(intf->IJSON_GetClassName(name));
    EXPECT_EQ(S(name), "WriteDocument");
    EXPECT_TRUE(intf->IsDocument());
    // Neither -1 is an expected bound, so a GetBounds that left them untouched would fail.
    int32_t start = -1, end = -1;
    intf->GetBounds(start, end);
    EXPECT_EQ(start, 0);
    // Three letters plus the paragraph end.
    EXPECT_EQ(end, 4);
}

TEST(WriteIntf, RangesOfTheThreeKindsAndElementsByIdentifier)
{
    VRefPtr<IWriteIntf> doc = MakeDocument("one\rtwo\rthree");
    // fFrom and fTo are the positions asked for, fStart and fEnd the bounds the range must report.
    struct Case {
        eWriteRangeKind fKind;
        int32_t fFrom, fTo;
        int32_t fStart, fEnd;
    };
    const VString picture = doc->GetDocument()->AddPictureData("bytes");
    VRefPtr<VDocImage> a(doc->GetDocument()->InsertInlinePicture(9, 9, picture), false);   // t|hree
    // Position 12 already counts the first picture: this one lands between "r" and "e" of "three",
    // and the length grows from 15 to 16.
    VRefPtr<VDocImage> b(doc->GetDocument()->InsertInlinePicture(12, 12, picture), false);
    // Text ranges are cut to the document, so 999 becomes 16. Paragraph ranges widen to whole
    // paragraphs: 5 to 6 lies in "two" and gives 4 to 8. Picture ranges run from the first picture
    // to just after the last, 9 to 13 here, with -1 meaning the end; with no picture inside they
    // are empty at 0.
    for (const Case& c : {Case{kWriteRange_Text, 1, 2, 1, 2}, Case{kWriteRange_Text, 5, 999, 5, 16},
                          Case{kWriteRange_Paragraphs, 5, 6, 4, 8}, Case{kWriteRange_Paragraphs, 2, 5, 0, 8},
                          Case{kWriteRange_Pictures, 0, -1, 9, 13}, Case{kWriteRange_Pictures, 0, 5, 0, 0}}) {
        VRefPtr<IWriteIntf> range(doc->RetainNewRange(c.fFrom, c.fTo, c.fKind), false);
        ASSERT_TRUE(range);
        EXPECT_FALSE(range->IsDocument());
        EXPECT_EQ(range->GetRangeKind(), c.fKind);
        EXPECT_EQ(range->GetDocument(), doc->GetDocument());
        int32_t start = -1, end = -1;
        range->GetBounds(start, end);
        EXPECT_EQ(start, c.fStart) << c.fKind << " " << c.fFrom;
        EXPECT_EQ(end, c.fEnd) << c.fKind << " " << c.fFrom;
    }
    const VDocFlow::ParaAt second = doc->GetDocument()->GetParagraphAt(5);
    VRefPtr<IWriteIntf> element(doc->RetainElementByID(second.fParagraph->GetID()), false);
    ASSERT_TRUE(element);
    int32_t start = -1, end = -1;
    element->GetBounds(start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 8);
    EXPECT_FALSE(VRefPtr<IWriteIntf>(doc->RetainElementByID(VString("Z8ID_nothing")), false));
}

TEST(WriteIntf, ReadOnlyTextsRefuseChangesAndTheScopeAnnouncesOnce)
{
    VRefPtr<IWriteIntf> doc = MakeDocument("abc");
    VRefPtr<IWriteIntf> range(doc->RetainNewRange(0, 1, kWriteRange_Text), false);
    int announced = 0;
    const uint32_t watcher = doc->AddWatcher([&](VDocText* inDoc) {
        EXPECT_EQ(inDoc, doc->GetDocument());
        ++announced;
    });
    // Ranges share the document's view.
    VObject view;
    range->SetAttachedView(&view);
    EXPECT_EQ(doc->GetAttachedView(), &view);
    EXPECT_TRUE(doc->HasView());
    {
        IDocText* text = nullptr;
        // The third argument makes the text read-only, the fourth asks for announcing. With every
        // edit refused, the watcher must still hear nothing.
        stWriteGetDocumentInterface scope(range.Get(), text, true, true);
        ASSERT_NE(text, nullptr);
        EXPECT_FALSE(text->ReplaceRangeByText(VString("x"), nullptr, 0, 0));
        VTextStyle bold;
        bold.fSet = VTextStyle::kBold;
        bold.fBold = true;
        EXPECT_FALSE(text->ApplyStyle(bold, 0, 1));
        EXPECT_EQ(S(text->GetText(0, -1)), "abc\r");
    }
    EXPECT_EQ(announced, 0);
    {
        IDocText* text = nullptr;
        stWriteGetDocumentInterface scope(doc.Get(), text, false, true);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->ReplaceRangeByText(VString("x"), nullptr, 0, 0));
        // The "x" moved the paragraph end to 4, so the expression goes in just before it and shows
        // its value "2", not its source "1+1".
        EXPECT_TRUE(text->ReplaceRangeByReference(kSpanTextRef_Expression, VString("1+1"), VString("2"), 4, 4));
        int32_t start = 0, end = 0;
        VString source, shown;
        EXPECT_EQ(text->GetReferenceAtRange(0, -1, start, end, source, shown), int32_t(kSpanTextRef_Expression));
        EXPECT_EQ(S(source), "1+1");
        EXPECT_EQ(start, 4);
        VRefPtr<VDocTextLayout> layout(text->RetainLayout(), false);
        EXPECT_TRUE(layout);
        EXPECT_TRUE(text->IsPaginated());
    }
    // Two edits in one scope, one announcement.
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(S(doc->GetDocument()->GetPlainText(0, -1)), "xabc2\r");
    {
        // Without announcing, nobody is told.
        IDocText* text = nullptr;
        stWriteGetDocumentInterface scope(doc.Get(), text, false, false);
        EXPECT_TRUE(text->FreezeExpressions(0, -1));
    }
    EXPECT_EQ(announced, 1);
    doc->RemoveWatcher(watcher);
    {
        IDocText* text = nullptr;
        // This edit succeeds with announcing on, so the unchanged count shows that the watcher is
        // gone.
        stWriteGetDocumentInterface scope(doc.Get(), text, false, true);
        EXPECT_TRUE(text->ReplaceRangeByText(VString("y"), nullptr, 0, 0));
    }
    EXPECT_EQ(announced, 1);
    // No interface, no text.
    IDocText* none = reinterpret_cast<IDocText*>(1);
    stWriteGetDocumentInterface scope(nullptr, none, false, true);
    EXPECT_EQ(none, nullptr);
}

}   // namespace writeintf_test
