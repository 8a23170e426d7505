// The comments of design objects: their record (read in either byte order,
// refused when damaged), a method comment kept in a real resource store of
// a database and written only while its lock is held, and the plain text
// of span text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "platform/core/VBase64Coder.h"
#include "platform/core/VTime.h"
#include "platform/text/VStyledText.h"
#include "toolbox/VBagKey.h"
#include "toolbox/tasks/VPreferences.h"
#include "methods/VCommentManager.h"
#include "platform/engine/DB8Z.h"
#include "resources/CPseudoResDB8Z.h"
#include "tests/resources/support/ResTestSupport.h"

namespace ovak::restest {
namespace {

// Builds comment records as raw bytes, damages them and checks what the reader accepts, then
// drives stored comments through load, import, save and reload. The fixture puts a resource store
// on a temporary base and registers it with a database, which is where the loader looks for
// comments. A load that asks to write takes the comment's lock, which lasts as long as the
// returned object, so the order in which references are dropped decides who may save. The last
// test reuses the fixture to append a template from the settings to a form's comment.
std::vector<uint8_t> Swapped(std::vector<uint8_t> inRecord)
{
    // The header is three 32-bit words, at offsets 0, 4 and 8, so each group of four bytes is
    // reversed as a whole.
    for (size_t i = 0; i < 12; i += 4)
        std::reverse(inRecord.begin() + long(i), inRecord.begin() + long(i) + 4);
    // The text is 16-bit units from offset 12 up to the 16 trailing bytes, which keep their order.
    // The record must be at least 16 bytes long, because the unsigned subtraction would wrap on a
    // shorter one.
    for (size_t i = 12; i + 1 < inRecord.size() - 16; i += 2)
        std::swap(inRecord[i], inRecord[i + 1]);
    return inRecord;
}

// Writes in the machine's own byte order and without a bounds check, so the record must already
// hold four bytes at the offset.
void SetWord(std::vector<uint8_t>& ioRecord, size_t inOffset, uint32_t inValue)
{
    std::memcpy(ioRecord.data() + inOffset, &inValue, sizeof inValue);
}

TEST(CommentRecord, ReadsInEitherByteOrderAndRefusesDamagedRecords)
{
    const VString text("<span>Totals &amp; taxes</span>");
    const std::vector<uint8_t> record = VCommentManager::MakeCommentRecord(text);
    // A header of 12 bytes, two bytes for each character and 16 bytes after the text: the 31
    // characters here give 12 + 62 + 16 = 90.
    ASSERT_EQ(record.size(), 12 + 2 * size_t(text.GetLength()) + 16);

    // The last argument says whether the bytes are in the other order. The two reads also use
    // different comment types, since method and form comments share one record format.
    VString read;
    EXPECT_TRUE(
        VCommentManager::GetRtfFromData(record.data(), record.size(), VCommentManager::kMethodComment, read, false));
    EXPECT_TRUE(read.EqualToStringRaw(text));
    const std::vector<uint8_t> other = Swapped(record);
    EXPECT_TRUE(VCommentManager::GetRtfFromData(other.data(), other.size(), VCommentManager::kFormComment, read, true));
    EXPECT_TRUE(read.EqualToStringRaw(text));

    std::vector<uint8_t> badMarker = record, oldVersion = record, tooLong = record;
    SetWord(badMarker, 0, 0x12345678);
    SetWord(oldVersion, 4, 127);
    // The third word counts bytes of text. Here it says 90, the size of the whole record, while
    // only 78 bytes follow the header.
    SetWord(tooLong, 8, uint32_t(record.size()));   // more text than the record holds
    const struct {
        const char* fName;
        std::vector<uint8_t> fData;
        uint32_t fType;
    } refused[] = {
        {"a type that is no comment", record, 0x54455854},
        {"no data", {}, VCommentManager::kMethodComment},
        {"a wrong marker", badMarker, VCommentManager::kMethodComment},
        {"another version", oldVersion, VCommentManager::kMethodComment},
        {"a length beyond the data", tooLong, VCommentManager::kMethodComment},
        {"a cut header", std::vector<uint8_t>(record.begin(), record.begin() + 8), VCommentManager::kMethodComment},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.fName);
        // A refused read must also clear the output, which shows only if the string holds
        // something beforehand.
        read = VString("left");
        EXPECT_FALSE(VCommentManager::GetRtfFromData(c.fData.data(), c.fData.size(), c.fType, read, false));
        EXPECT_TRUE(read.IsEmpty());
    }
}

// A record that declares no text, or less than one character of it, reads
// as an empty comment (the copy of no characters was undefined behaviour).
TEST(CommentRecord, ARecordOfNoWholeCharacterReadsAsAnEmptyComment)
{
    for (const uint32_t declared : {0u, 1u}) {
        SCOPED_TRACE(declared);
        // The record stops right after the declared bytes, so the reader must accept it without
        // the 16 trailing bytes that a written record has.
        std::vector<uint8_t> record(12 + declared, 0x41);
        SetWord(record, 0, 0x4845434F);
        SetWord(record, 4, 128);
        // The length is in bytes and a character takes two, so a declared length of 1 gives 1 / 2
        // = 0 characters. Both lengths are a success with empty text, not a refusal.
        SetWord(record, 8, declared);
        VString read("left");
        EXPECT_TRUE(VCommentManager::GetRtfFromData(record.data(), record.size(), VCommentManager::kMethodComment, read,
                                                    false));
        EXPECT_TRUE(read.IsEmpty());
    }
}

TEST(CommentText, ThePlainTextOfSpanText)
{
    // Entities are decoded only in text that is recognised as span text, and a line break element
    // becomes a single carriage return.
    const struct {
        const char* fSpan;
        const char* fPlain;
    } cases[] = {
        {"<span style=\"font-weight:bold\">Bold</span> &amp; plain", "Bold & plain"},
        {"one<br/>two", "one\rtwo"},
        {"<span>&lt;tag&gt; &quot;q&quot; &apos;a&apos;</span>", "<tag> \"q\" 'a'"},
        // No span text: as it stands.
        {"&lt;plain", "&lt;plain"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fSpan);
        EXPECT_EQ(VCommentManager::PlainOfSpan(VString(c.fSpan)).ToStdString(), c.fPlain);
    }
}

// Gives the comment code a database whose base is the one the fixture created, through the
// overridden getter.
class TestDatabase : public V8ZDatabase {
public:
    CDB8ZBase* GetDB8ZBase() const override { return fBase.Get(); }
    VRefPtr<CDB8ZBase> fBase;
};

class ObjectComments : public ResTest {
protected:
    void SetUp() override
    {
        ResTest::SetUp();
        VError err = VE_OK;
        fDatabase = AdoptRef(new TestDatabase);
        fDatabase->fBase = AdoptRef(CDB8ZManager::Get()->CreateBase(VString(Path("db.8zs").c_str()), nullptr, err));
        ASSERT_TRUE(fDatabase->fBase);
        fStore = fManager.OpenDB8Z(File("db.8zs").Get(), fDatabase->fBase.Get(), false);
        ASSERT_NE(fStore, nullptr);
        // Comments are loaded from the database's resource container, so without this registration
        // the loader would have no store to read or write.
        fDatabase->SetFirstResourceContainer(fStore);
    }
    void TearDown() override
    {
        // Teardown runs from the top down: the store is closed and detached from the database
        // before the base that holds its data is closed.
        if (fStore != nullptr)
            fStore->Close(true);
        fDatabase->SetFirstResourceContainer(nullptr);
        fDatabase->fBase->Close();
        fDatabase = nullptr;
        ResTest::TearDown();
    }
    VString Read(uint32_t inType, int32_t inID, int32_t inFormat)
    {
        VRefPtr<VComment> comment =
            AdoptRef(VCommentManager::LoadObjectComment(fDatabase.Get(), inType, inID, true, 0));
        VString text("<none>");
        if (comment != nullptr)
            comment->Export(text, inFormat);
        return text;
    }

    CPseudoResManager fManager;
    VRefPtr<TestDatabase> fDatabase;
    CPseudoResDB8Z* fStore = nullptr;
};

TEST_F(ObjectComments, AMethodCommentIsWrittenOnlyByTheHolderOfItsLock)
{
    // A comment that was never saved still loads as an object with empty text, not as null.
    EXPECT_TRUE(Read(VCommentManager::kMethodComment, 3, VComment::kFormat_Span).IsEmpty());

    // This object holds the lock until the reference is dropped further down; the checks in
    // between depend on it staying alive.
    VRefPtr<VComment> editing =
        AdoptRef(VCommentManager::LoadObjectComment(fDatabase.Get(), VCommentManager::kMethodComment, 3, false, 0));
    ASSERT_NE(editing, nullptr);
    ASSERT_TRUE(editing->IsWritable());
    // Another editor of the same comment gets it read-only.
    VRefPtr<VComment> second =
        AdoptRef(VCommentManager::LoadObjectComment(fDatabase.Get(), VCommentManager::kMethodComment, 3, false, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->IsWritable());
    // Importing into a read-only comment is not an error in itself; the save refuses. The read
    // after the next save shows that this text never reached the store.
    second->Import(VString("<span>lost</span>"), VComment::kFormat_Span);
    EXPECT_FALSE(second->Save());

    // Save also returns false for a writable comment without changes, so false alone does not mean
    // that the lock is missing.
    EXPECT_FALSE(editing->Save());   // nothing changed
    editing->Import(VString("<span>Adds &amp; totals</span>"), VComment::kFormat_Span);
    // A plain-text import leaves the comment as it was: the span text of the line before is what
    // gets saved.
    editing->Import(VString("ignored"), VComment::kFormat_Plain);
    EXPECT_TRUE(editing->IsModified());
    EXPECT_TRUE(editing->Save());
    EXPECT_FALSE(editing->IsModified());
    // The modified state comes from comparing texts, not from the call, so importing the saved
    // text again leaves nothing to save.
    editing->Import(VString("<span>Adds &amp; totals</span>"), VComment::kFormat_Span);
    EXPECT_FALSE(editing->IsModified());   // the same text again

    EXPECT_EQ(Read(VCommentManager::kMethodComment, 3, VComment::kFormat_Span).ToStdString(),
              "<span>Adds &amp; totals</span>");
    EXPECT_EQ(Read(VCommentManager::kMethodComment, 3, VComment::kFormat_Plain).ToStdString(), "Adds & totals");
    // The comment of a form of the same ID is another one.
    EXPECT_TRUE(Read(VCommentManager::kFormComment, 3, VComment::kFormat_Span).IsEmpty());

    // Released, the lock lets the next editor write.
    editing = nullptr;
    // The comment is loaded afresh because the earlier object was handed out read-only; this load
    // finds the lock free and takes it.
    second =
        AdoptRef(VCommentManager::LoadObjectComment(fDatabase.Get(), VCommentManager::kMethodComment, 3, false, 0));
    EXPECT_TRUE(second->IsWritable());
    second->Import(VString("{\\rtf1 kept}"), VComment::kFormat_RTF);
    EXPECT_TRUE(second->Save());
    // An RTF comment reads as plain and span text through the styled-text
    // library, and a span comment as RTF.
    EXPECT_EQ(Read(VCommentManager::kMethodComment, 3, VComment::kFormat_Plain).ToStdString(), "kept");
    // Text read in the format it was stored in comes back character for character; the other
    // formats are converted on export.
    EXPECT_EQ(Read(VCommentManager::kMethodComment, 3, VComment::kFormat_RTF).ToStdString(), "{\\rtf1 kept}");
    EXPECT_EQ(Read(VCommentManager::kMethodComment, 3, VComment::kFormat_Span).ToStdString(), "<span>kept</span>");
    VRefPtr<VComment> third =
        AdoptRef(VCommentManager::LoadObjectComment(fDatabase.Get(), VCommentManager::kMethodComment, 4, false, 0));
    ASSERT_NE(third, nullptr);
    third->Import(VString("<span style=\"font-weight:bold\">Bold</span>"), VComment::kFormat_Span);
    EXPECT_TRUE(third->Save());
    // This RTF is generated from the span text, so the test looks only for its opening and a bold
    // control word, not for an exact string.
    const std::string rtf = Read(VCommentManager::kMethodComment, 4, VComment::kFormat_RTF).ToStdString();
    EXPECT_EQ(rtf.rfind("{\\rtf", 0), 0u) << rtf;
    EXPECT_NE(rtf.find("\\b"), std::string::npos) << rtf;
    // A stored text that does not parse is given as it stands.
    third->Import(VString("<span>unclosed"), VComment::kFormat_Span);
    EXPECT_TRUE(third->Save());
    EXPECT_EQ(Read(VCommentManager::kMethodComment, 4, VComment::kFormat_Plain).ToStdString(), "<span>unclosed");

    // A database without a resource store has no comments to give.
    V8ZDatabase project;
    EXPECT_EQ(VCommentManager::LoadObjectComment(&project, VCommentManager::kMethodComment, 3, true, 0), nullptr);
}

}   // namespace
}   // namespace ovak::restest

namespace ovak::restest {
namespace {

// The path and names must match those the manager reads, or the values set below would have no
// effect. Without a value the comment is off.
const StBagKeyWithDefault<bool, VBoolean> kTestAutoActivated("kestrune/general/auto_comment", "activated", false);
const StBagKeyWithDefault<VString, VString> kTestAutoTemplate("kestrune/general/auto_comment", "use_template",
                                                              VString());

// The automatic comment: with its setting on, the template (Base64 in the
// settings) is appended to a form's comment with the user's name, the date
// and the time in place of its tags, each in the tag's style; off, or
// without a template, nothing changes.
TEST_F(ObjectComments, TheAutomaticCommentIsAppendedWhenItsSettingIsOn)
{
    {
        // The inner block ends this object's life and so releases its lock, leaving the form's
        // comment free for the updates that follow to write.
        VRefPtr<VComment> first =
            AdoptRef(VCommentManager::LoadObjectComment(fDatabase.Get(), VCommentManager::kFormComment, 4, false, 0));
        first->Import(VString("<span>Layout. </span>"), VComment::kFormat_Span);
        ASSERT_TRUE(first->Save());
    }
    VRefPtr<VPreferences> settings = AdoptRef(new VPreferences);
    fDatabase->SetDatabaseSettings(settings.Get());
    // The provider is static, shared by the whole process, so it is reset once the update is done,
    // or later tests would also see this user name.
    V8ZUserLockManager::SetCurrentUserNameProvider([](VString& outName) { outName = VString("Ada"); });
    const VTime now = VTime::Now();
    EXPECT_FALSE(VCommentManager::UpdateCommentWithAutoCommentIfNecessary(fDatabase.Get(),
                                                                          VCommentManager::kFormComment, 4, now))
        << "the setting is off";
    settings->SetValue(kTestAutoActivated, true);
    EXPECT_FALSE(VCommentManager::UpdateCommentWithAutoCommentIfNecessary(fDatabase.Get(),
                                                                          VCommentManager::kFormComment, 4, now))
        << "no template";
    // Only the name tag is inside the bold span, so the style checks at the end can tell whether a
    // replaced tag keeps its own style.
    const std::string stamp = R"(<span>By <span style="font-weight:bold">#N</span> on #D at #H</span>)";
    settings->SetValue(kTestAutoTemplate, VString(vBase64Encode(stamp).c_str()));
    EXPECT_TRUE(VCommentManager::UpdateCommentWithAutoCommentIfNecessary(fDatabase.Get(), VCommentManager::kFormComment,
                                                                         4, now));
    V8ZUserLockManager::SetCurrentUserNameProvider(nullptr);
    fDatabase->SetDatabaseSettings(nullptr);

    const std::string plain = Read(VCommentManager::kFormComment, 4, VComment::kFormat_Plain).ToStdString();
    EXPECT_EQ(plain.rfind("Layout. By Ada on ", 0), 0u) << plain;
    // The date and time are not compared with fixed text; it is enough that no tag is left and
    // that the words between them remain.
    EXPECT_EQ(plain.find('#'), std::string::npos) << plain;
    EXPECT_NE(plain.find(" at "), std::string::npos) << plain;
    // Plain text carries no styles, so the comment is read again as RTF and parsed to reach its
    // runs.
    VStyledText text;
    ASSERT_TRUE(VStyledText::ParseRTF(Read(VCommentManager::kFormComment, 4, VComment::kFormat_RTF), text));
    // "Layout. " takes 8 characters and "By " 3 more, so the name "Ada" lies from 11 up to, but
    // not including, 14.
    const VStyledText name = text.Slice(11, 14);
    ASSERT_FALSE(name.GetRuns().empty());
    EXPECT_TRUE(name.GetRuns().front().fStyle.fBold) << "the name takes the style of its tag";
    // The existing text must not pick up the bold of the appended name; 0 to 6 is "Layout".
    EXPECT_FALSE(text.Slice(0, 6).GetRuns().front().fStyle.fBold);
}

}   // namespace
}   // namespace ovak::restest
