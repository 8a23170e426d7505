// Pasteboard contents: data by kind over several items, text with line
// ends, file references, bags, the process mark, and the system
// pasteboard's change count as the store both APIs share.
#include <gtest/gtest.h>

#include "platform/core/VValueBag.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VScrap.h"

using namespace ovak;

namespace {

std::vector<uint8_t> Bytes(const char* inText) { return std::vector<uint8_t>(inText, inText + std::strlen(inText)); }

TEST(Scrap, DataByKindRoundTripsAndKeepsItsOrder)
{
    VScrap scrap;
    ASSERT_TRUE(scrap.PutData(VString("private.b"), Bytes("two")));
    ASSERT_TRUE(scrap.PutData(VString("private.a"), Bytes("one")));
    ASSERT_TRUE(scrap.PutData(VString("private.b"), Bytes("three")));   // replaced in place
    std::vector<uint8_t> out;
    ASSERT_TRUE(scrap.GetData(VString("private.b"), out));
    EXPECT_EQ(out, Bytes("three"));
    EXPECT_EQ(scrap.GetDataSize(VString("private.a")), 3u);
    std::vector<VString> kinds = scrap.GetKinds();
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0].ToStdString(), "private.b");
    EXPECT_EQ(kinds[1].ToStdString(), "private.a");
    // Kinds are compared exactly: no case folding.
    EXPECT_FALSE(scrap.IsDataAvailable(VString("PRIVATE.A")));
    EXPECT_FALSE(scrap.GetData(VString("private.c"), out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(scrap.GetDataSize(VString("private.c")), 0u);
    // Bad input changes nothing.
    int32_t count = scrap.GetChangeCount();
    EXPECT_FALSE(scrap.PutData(VString(), Bytes("x")));
    EXPECT_FALSE(scrap.PutData(VString("private.d"), nullptr, 4));
    EXPECT_EQ(scrap.GetChangeCount(), count);
}

TEST(Scrap, TextConvertsLineEndsAndKeepsUnicode)
{
    VScrap scrap;
    EXPECT_FALSE(scrap.IsTextAvailable());
    ASSERT_TRUE(scrap.PutText(VString("a\rb\r\nc\xC3\xA9"), eCRM_LF));
    VString text;
    ASSERT_TRUE(scrap.GetText(text));
    EXPECT_EQ(text.ToStdString(), "a\nb\nc\xC3\xA9");
    ASSERT_TRUE(scrap.PutText(VString("x\ny"), eCRM_CRLF));
    ASSERT_TRUE(scrap.GetText(text));
    EXPECT_EQ(text.ToStdString(), "x\r\ny");
}

TEST(Scrap, FileReferencesAreOneItemEachAndSurviveOddNames)
{
    VScrap scrap;
    VFilePath a(VString("/tmp/with space/caf\xC3\xA9 %41.png"));
    VFilePath b(VString("/tmp/b.txt"));
    ASSERT_TRUE(scrap.PutFilePath(a));
    ASSERT_TRUE(scrap.PutFilePath(b));
    EXPECT_EQ(scrap.GetItemCount(), 2u);
    std::vector<VFilePath> paths = scrap.GetFilePaths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].GetPath().ToStdString(), a.GetPath().ToStdString());
    EXPECT_EQ(paths[1].GetPath().ToStdString(), "/tmp/b.txt");
    VFilePath first;
    ASSERT_TRUE(scrap.GetFirstFilePath(first));
    EXPECT_EQ(first.GetPath().ToStdString(), a.GetPath().ToStdString());
    // A picture file counts as a picture only when the caller asks for files too.
    EXPECT_FALSE(scrap.IsPictureAvailable());
    bool fromFile = false;
    EXPECT_TRUE(scrap.IsPictureAvailable(&fromFile));
    EXPECT_TRUE(fromFile);
    // An invalid path is refused and adds nothing.
    EXPECT_FALSE(scrap.PutFilePath(VFilePath()));
    EXPECT_EQ(scrap.GetItemCount(), 2u);
    // A malformed URL put by someone else is skipped, not half read.
    VScrapItem bad;
    bad.PutData(VString(SCRAP_KIND_FILE_URL), "file:///tmp/%zz", 15);
    scrap.AddItem(bad);
    EXPECT_EQ(scrap.GetFilePaths().size(), 2u);
}

TEST(Scrap, PicturesBagsAndProcessMark)
{
    VScrap scrap;
    EXPECT_FALSE(scrap.PutPictureData(VString("private.x"), Bytes("png")));   // not a picture kind
    EXPECT_FALSE(scrap.PutPictureData(VString(SCRAP_KIND_PNG), {}));
    ASSERT_TRUE(scrap.PutPictureData(VString(SCRAP_KIND_PNG), Bytes("\x89PNG")));
    VString kind;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(scrap.GetPictureData(kind, bytes));
    EXPECT_EQ(kind.ToStdString(), SCRAP_KIND_PNG);
    EXPECT_EQ(bytes, Bytes("\x89PNG"));

    VValueBag bag;
    ASSERT_TRUE(bag.SetString(VValueBag::StKey("source_object_name"), VString("Button1")));
    ASSERT_TRUE(bag.SetLong(VValueBag::StKey("element"), 7));
    ASSERT_TRUE(scrap.PutBag(VString("private.form.object"), bag));
    VValueBag back;
    ASSERT_TRUE(scrap.GetBag(VString("private.form.object"), back));
    VString name;
    int32_t element = 0;
    EXPECT_TRUE(back.GetString(VValueBag::StKey("source_object_name"), name));
    EXPECT_EQ(name.ToStdString(), "Button1");
    EXPECT_TRUE(back.GetLong(VValueBag::StKey("element"), element));
    EXPECT_EQ(element, 7);
    // Bytes that are not a bag leave the bag alone.
    ASSERT_TRUE(scrap.PutData(VString("private.junk"), Bytes("not a bag")));
    EXPECT_FALSE(scrap.GetBag(VString("private.junk"), back));
    EXPECT_FALSE(scrap.GetBag(VString("private.none"), back));

    EXPECT_FALSE(scrap.SamePID());
    ASSERT_TRUE(scrap.PutPID());
    EXPECT_TRUE(scrap.SamePID());
    int64_t other = 1;   // the first process is never a test
    ASSERT_TRUE(scrap.PutData(VString(SCRAP_KIND_PROCESS_ID), &other, sizeof(other)));
    EXPECT_FALSE(scrap.SamePID());

    std::vector<VString> kinds, native, names;
    scrap.GetAvailableKinds(kinds, native, names);
    ASSERT_EQ(kinds.size(), names.size());
    ASSERT_EQ(kinds.size(), native.size());
    EXPECT_EQ(names[0].ToStdString(), "PNG picture");
    EXPECT_EQ(names[1].ToStdString(), "private.form.object");
}

TEST(Scrap, SystemPasteboardIsThePublicScrapAndCountsChanges)
{
    VPasteboard& pb = VPasteboard::Get();
    EXPECT_EQ(&VScrap::GetPublicScrap(), static_cast<VScrap*>(&pb));
    pb.Clear();
    int32_t start = pb.GetChangeCount();
    ASSERT_TRUE(VScrap::GetPublicScrap().PutText(VString("one")));
    EXPECT_EQ(pb.GetChangeCount(), start + 1);
    VString text;
    ASSERT_TRUE(pb.GetText(text));
    EXPECT_EQ(text.ToStdString(), "one");

    // Writing a whole content is one change and replaces everything.
    VScrap content;
    ASSERT_TRUE(content.PutData(VString("private.a"), Bytes("A")));
    ASSERT_TRUE(content.PutFilePath(VFilePath(VString("/tmp/f"))));
    pb.Write(content);
    EXPECT_EQ(pb.GetChangeCount(), start + 2);
    EXPECT_FALSE(pb.IsTextAvailable());
    EXPECT_EQ(pb.GetItemCount(), 2u);

    // Reading copies out: changing the copy leaves the pasteboard alone.
    VScrap copy;
    pb.Read(copy);
    ASSERT_TRUE(copy.PutText(VString("changed")));
    EXPECT_EQ(pb.GetChangeCount(), start + 2);
    EXPECT_FALSE(pb.IsTextAvailable());
    EXPECT_EQ(copy.GetFilePaths().size(), 1u);

    // Reading never changes the count.
    std::vector<uint8_t> out;
    (void)pb.GetData(VString("private.a"), out);
    (void)pb.GetKinds();
    EXPECT_EQ(pb.GetChangeCount(), start + 2);
    pb.Clear();
    EXPECT_EQ(pb.GetChangeCount(), start + 3);
    EXPECT_EQ(pb.GetItemCount(), 0u);
}

}  // namespace
