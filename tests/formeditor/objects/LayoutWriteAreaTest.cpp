// The styled-document area of binary forms: its settings bag with typed
// defaults, its "WRIT" and "WRIP" chunks in both byte orders, its property
// list rows, its preview and the run-time record it becomes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/objects/VLayoutWrite.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VDragDropSettings.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "project/V8ZProductFolders.h"
#include "platform/core/VFilePath.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VFrame.h"
#include "platform/mac/IFFChunks.h"
#include "tests/forms/support/BinaryFormChunks.h"
#include "tests/forms/support/BinaryFormRecords.h"
#include "tests/values/support/SharedLanguage.h"
#include "tests/formeditor/support/WidgetDefaultsBundle.h"
#include "values/EntryAttributes8Z.h"

using binaryformtest::PString;
using gridtest::Writer;

namespace {

using Key = ovak::VValueBag::StKey;

// A form of one page holding one area: its "WRIT" chunk and a "WRIP" chunk
// of the bag (or of inRawLength and no bytes, when given).
std::vector<uint8_t> AreaForm(bool inBig, const ovak::VValueBag& inSettings, int64_t inRawLength = INT64_MIN)
{
    Writer chunk{inBig, {}};
    binaryformtest::Bounds(chunk, 20, 30, 220, 330);
    PString(chunk, "Letter");
    chunk.N(0, 2);
    chunk.N(0, 2);
    chunk.N(0, 1);
    chunk.N(0, 1);
    chunk.Str("vDoc");
    chunk.N(1, 1);
    Writer settings{inBig, {}};
    // INT64_MIN stands for "no raw length given". The real arguments include 0 and negative
    // numbers, so none of those could serve as the marker, and no 32-bit length can equal it.
    if (inRawLength != INT64_MIN) {
        // The length is narrowed to 32 bits before it is written, so -1 goes out as the four bytes
        // FF FF FF FF. No bag bytes follow in this branch, so a positive length points past the
        // end of the chunk.
        settings.N(uint32_t(int32_t(inRawLength)), 4);
    } else {
        // The bag has to be streamed in the same byte order as the chunks around it. The order is
        // set before the stream opens for writing.
        ovak::VPtrStream stream;
        if (inBig)
            stream.SetBigEndian();
        else
            stream.SetLittleEndian();
        EXPECT_EQ(stream.OpenWriting(), ovak::VE_OK);
        EXPECT_EQ(inSettings.WriteToStream(&stream), ovak::VE_OK);
        EXPECT_EQ(stream.CloseWriting(), ovak::VE_OK);
        // Size and data are taken only after CloseWriting, and the same size serves as the length
        // prefix and as the number of bytes copied. The copy is needed because the stream ends
        // with this block.
        settings.N(uint32_t(stream.GetDataSize()), 4);
        const auto* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
        settings.b.insert(settings.b.end(), bytes, bytes + stream.GetDataSize());
    }
    Writer body{inBig, {}};
    body.Id("LAYO");
    Writer pages{inBig, {}};
    pages.N(1, 2);
    body.Chunk("PAG#", pages);
    body.Chunk("WRIT", chunk);
    // The settings chunk directly follows the "WRIT" chunk of the area it belongs to. Its own
    // payload names no area, only a length and a bag.
    body.Chunk("WRIP", settings);
    Writer doc{inBig, {}};
    doc.Chunk("FORM", body);
    return doc.b;
}

// An area with every setting of its bag away from its default.
void SetEverything(VLayoutWrite& ioArea)
{
    // Name and bounds repeat the ones AreaForm writes into its "WRIT" chunk, so the texts of both
    // areas can be compared whole.
    ioArea.SetName(ovak::VString("Letter"));
    ioArea.SetBounds(Rect{20, 30, 220, 330});
    ioArea.SetVariableName(ovak::VString("<>vShared"), 10);
    ioArea.SetResizing(2 | 8);
    ioArea.fHorizontalScrollBar = 0;
    ioArea.fVerticalScrollBar = 1;
    // Dragging and dropping are both off here, which leaves the run-time record without drag
    // settings. Tests that want them turn fDraggable on afterwards.
    ioArea.fDraggable = ioArea.fDroppable = false;
    ioArea.fAutoDrag = ioArea.fAutoDrop = 0;
    ioArea.fNumProc = 17;
    // The two bits lie on either side of bit 32, so a path that kept only the low 32 bits would
    // lose one of them. The casts to uint64_t are needed because shifting a plain int by 40 is
    // undefined.
    ioArea.fScriptFlags = (uint64_t(1) << 3) | (uint64_t(1) << 40);
    ioArea.SetEnterable(false);
    ioArea.fFlag248 = false;
    ioArea.fFocusable = false;
    ioArea.fHideFocusRing = false;
    ioArea.fContextMenu = 0;
    ioArea.fShowSelection = 0;
    ioArea.fSpellCheck = 0;
    ioArea.fAutomaticURL = false;
    ioArea.SetListRowVisibility(2);
    ioArea.SetInvisible(true);
    ioArea.SetLook(7);
    ioArea.SetAppearance(3);
    ioArea.fPrintFrameFixed = 0;
    ioArea.fDialect = 1036;
    VWriteDocumentStyle& d = ioArea.fDocument;
    // A new area has 72 dpi and a default zoom of 100, so 96 and 150 show at once when a value was
    // reset instead of read.
    d.dpi = 96;
    d.zoom = 150;
    d.layoutPageMode = 0;
    d.showHTMLWysiwyg = d.showHiddenChars = d.showPageFrames = d.showReferences = 1;
    d.showHeaders = d.showFooters = d.showBackground = 0;
    // Only one of the two ruler bits is set. With 3 or 0, an exchange of the two bits would go
    // unnoticed.
    d.rulerStatus = 1;
}

// What the run-time area shows of its settings.
std::string RecordText(const writeobj& inArea)
{
    const VWriteDocumentStyle& d = inArea.documentStyle;
    // The entry attributes hang on a handle, a pointer to a pointer, so both levels must be valid
    // before this function is called.
    const saisieatt& a = **inArea.entryAttributes;
    std::string out = inArea.name.ToStdString() + " " + inArea.dataSource.ToStdString();
    // The casts give the braced list one element type, which the loop needs, and make small
    // integer fields print as numbers. The order carries no meaning of its own, but a new field
    // belongs here if the comparison of two records is to notice it.
    for (int v : {int(inArea.bounds.top),
                  int(inArea.bounds.right),
                  int(inArea.methodID),
                  int(a.enterable),
                  int(a.verticalScrollBar),
                  int(a.horizontalScrollBar),
                  int(inArea.focusable),
                  int(inArea.hideFocusRing),
                  int(inArea.spellCheck),
                  int(inArea.contextMenu),
                  int(inArea.showSelection),
                  int(inArea.linkDetection),
                  int(inArea.fixedPrintFrame),
                  int(inArea.keyboardDialect),
                  int(inArea.borderStyle),
                  int(inArea.listRowVisibility),
                  int(inArea.flags & kObjFlag_Hidden),
                  int(d.dpi),
                  int(d.zoom),
                  int(d.layoutPageMode),
                  int(d.showHTMLWysiwyg),
                  int(d.showHiddenChars),
                  int(d.showPageFrames),
                  int(d.showHeaders),
                  int(d.showFooters),
                  int(d.showBackground),
                  int(d.showReferences),
                  int(d.rulerStatus),
                  int(inArea.dragDrop != nullptr)})
        out += " " + std::to_string(v);
    // The list above ends with 1 or 0 for whether drag settings exist. Their four values are added
    // only when they do, which keeps the null pointer from being followed.
    if (inArea.dragDrop)
        out += " drag " + std::to_string(inArea.dragDrop->fDraggable) + "/" +
               std::to_string(inArea.dragDrop->fAutomaticDrag) + " drop " +
               std::to_string(inArea.dragDrop->fDroppable) + "/" + std::to_string(inArea.dragDrop->fAutomaticDrop);
    return out + " events " + std::to_string(inArea.events.GetWord(0)) + "," + std::to_string(inArea.events.GetWord(1));
}

// Every setting the bag carries, as one text.
std::string Settings(const VLayoutWrite& inArea)
{
    const VWriteDocumentStyle& d = inArea.fDocument;
    const Rect& r = inArea.GetBounds();
    std::string out = inArea.GetName().ToStdString() + " " + inArea.GetVarName().ToStdString() + " kind " +
                      std::to_string(inArea.GetVariableKind());
    // Resizing is masked with 10, the two bits 2 and 8 that SetEverything sets, so other bits in
    // that value do not take part in the comparison. The layer is not in the list and has to be
    // checked separately.
    for (int v : {int(r.top),
                  int(r.left),
                  int(r.bottom),
                  int(r.right),
                  int(inArea.GetResizing() & 10),
                  int(inArea.fHorizontalScrollBar),
                  int(inArea.fVerticalScrollBar),
                  int(inArea.fDraggable),
                  int(inArea.fDroppable),
                  int(inArea.fAutoDrag),
                  int(inArea.fAutoDrop),
                  int(inArea.fNumProc),
                  int(inArea.GetEnterableByte()),
                  int(inArea.fFlag248),
                  int(inArea.fFocusable),
                  int(inArea.fHideFocusRing),
                  int(inArea.fContextMenu),
                  int(inArea.fShowSelection),
                  int(inArea.fSpellCheck),
                  int(inArea.fAutomaticURL),
                  int(inArea.GetListRowVisibility()),
                  int(inArea.IsInvisible()),
                  int(inArea.GetLook()),
                  int(inArea.GetAppearance()),
                  int(inArea.fPrintFrameFixed),
                  int(inArea.fDialect),
                  int(d.dpi),
                  int(d.zoom),
                  int(d.layoutPageMode),
                  int(d.showHTMLWysiwyg),
                  int(d.showHiddenChars),
                  int(d.showPageFrames),
                  int(d.showHeaders),
                  int(d.showFooters),
                  int(d.showBackground),
                  int(d.showReferences),
                  int(d.rulerStatus)})
        out += " " + std::to_string(v);
    // The flags are printed as a single number: bits 3 and 40 together give 8 + 1099511627776 =
    // 1099511627784.
    return out + " events " + std::to_string(inArea.fScriptFlags);
}

}   // namespace

// Saving leaves out a value equal to the bag's default, and that default is not always what a new
// area holds. The checks below keep the two apart: some keys are written for an untouched area,
// others must be absent.
TEST(LayoutWriteArea, ANewAreaStoresOnlyTheKeysWithoutADefaultAndWhatDiffers)
{
    VLayoutWrite area;
    area.SetName(ovak::VString("Letter"));
    ovak::VValueBag bag;
    ASSERT_TRUE(area.SaveToBag(bag));
    EXPECT_FALSE(bag.AttributeExists(Key("version")));
    EXPECT_TRUE(bag.AttributeExists(Key("object_name")));
    // No variable was set on this area, and the key is written all the same.
    EXPECT_TRUE(bag.AttributeExists(Key("varname")));
    const ovak::VValueBag* properties = bag.GetUniqueElement(Key("object_properties"));
    ASSERT_NE(properties, nullptr);
    // Starting at -1 keeps an untouched value from looking like an expected one. In the checks
    // below, the && reads the value only after GetLong has reported that the key exists.
    int32_t value = -1;
    // A new area: 72 dpi, page mode, both rulers, always stored.
    EXPECT_TRUE(properties->GetLong(Key("dpi"), value) && value == 72);
    EXPECT_TRUE(properties->GetLong(Key("layout_mode"), value) && value == 1);
    EXPECT_TRUE(properties->GetLong(Key("ruler_status"), value) && value == 3);
    EXPECT_TRUE(properties->AttributeExists(Key("dialect")));
    for (const char* key : {"zoom", "visible", "fixed", "show_headers", "show_refs", "look"})
        EXPECT_FALSE(properties->AttributeExists(Key(key))) << key;
    const ovak::VValueBag* entry = bag.GetUniqueElement(Key("enterability"));
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->AttributeExists(Key("enterable")));
    // A new area hides its focus ring, which is not the bag's default.
    bool on = false;
    EXPECT_TRUE(entry->GetBool(Key("hide_focus_ring"), on) && on);
    const ovak::VValueBag* dimension = bag.GetUniqueElement(Key("dimension"));
    ASSERT_NE(dimension, nullptr);
    // The area never had its bounds set, yet all four sides are written.
    for (const char* key : {"left", "top", "right", "bottom"})
        EXPECT_TRUE(dimension->AttributeExists(Key(key))) << key;

    // A zoom of 110 is stored, since it is not the default.
    area.fDocument.zoom = 110;
    // A fresh bag is used so that the zoom can only come from this second save.
    ovak::VValueBag zoomed;
    ASSERT_TRUE(area.SaveToBag(zoomed));
    EXPECT_TRUE(zoomed.GetUniqueElement(Key("object_properties"))->GetLong(Key("zoom"), value) && value == 110);
}

// Loading an empty bag does not give the settings of a new area: dpi, page mode and rulers become
// 0, 2 and 0 instead of 72, 1 and 3. This is why saving must write these three even for an
// untouched area; without them it would reopen changed.
TEST(LayoutWriteArea, ABagWithoutDocumentSettingsGivesTheScreensResolutionEmbeddedWithoutRulers)
{
    VLayoutWrite area;
    // Both values are set away from those of a new area beforehand. Otherwise a group left alone
    // could not be told from one that was reset.
    area.fNumProc = 4;
    area.fFocusable = false;
    area.LoadFromBag(ovak::VValueBag());
    EXPECT_EQ(area.fDocument.dpi, 0);
    EXPECT_EQ(area.fDocument.layoutPageMode, 2);
    EXPECT_EQ(area.fDocument.rulerStatus, 0);
    // Missing elements leave their groups as they were.
    EXPECT_EQ(area.fNumProc, 4);
    EXPECT_FALSE(area.fFocusable);
}

TEST(LayoutWriteArea, EverySettingReadsBackInBothByteOrdersAndPacksToTheSameSettings)
{
    VLayoutWrite source;
    SetEverything(source);
    ovak::VValueBag bag;
    ASSERT_TRUE(source.SaveToBag(bag));
    // The expected text comes from the source area itself, so a setting added to Settings and
    // SetEverything is covered without a second list of values.
    const std::string expected = Settings(source);
    for (bool big : {false, true}) {
        VIFFLayoutContent doc;
        // The frame's head names the variable "vDoc" while the bag says "<>vShared". As the
        // expected text holds the latter, the bag must win over the head when both are present.
        const std::vector<uint8_t> form = AreaForm(big, bag);
        ASSERT_EQ(doc.ReadLayout(form.data(), form.size()), kIFFOkay) << big;
        // The cast gives null if the reader made another kind of object, and the assertion then
        // ends the test before the pointer is used.
        auto* area = dynamic_cast<VLayoutWrite*>(doc.GetFirstObject(0));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->GetNextObject(), nullptr) << "the settings are no object of their own";
        EXPECT_EQ(Settings(*area), expected) << (big ? "big-endian" : "little-endian");

        // Packed and reopened, the area is the same.
        std::vector<uint8_t> packed;
        // The second pass starts from the object that was read, not from the source, so a setting
        // that survives reading but not packing is caught here.
        ASSERT_EQ(doc.PackFormat(packed), kIFFOkay);
        VIFFLayoutContent again;
        ASSERT_EQ(again.ReadLayout(packed.data(), packed.size()), kIFFOkay);
        auto* reopened = dynamic_cast<VLayoutWrite*>(again.GetFirstObject(0));
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(Settings(*reopened), expected);

        // The copy is the same area, on the same layer.
        reopened->SetLayer(3);
        VLayoutWrite copy(*reopened);
        EXPECT_EQ(Settings(copy), expected);
        // Settings does not print the layer, so equal texts would not show whether the copy took
        // it over.
        EXPECT_EQ(copy.GetLayer(), 3);
    }
}

TEST(LayoutWriteArea, SettingsChunksOfNoLengthAreSkippedAndLengthsPastTheChunkRefused)
{
    for (bool big : {false, true})
        for (int64_t length : {0, -1, -100000}) {
            VIFFLayoutContent doc;
            // The empty bag is not written at all here, because a given length replaces it. The
            // chunk then holds just its four length bytes.
            const std::vector<uint8_t> form = AreaForm(big, ovak::VValueBag(), length);
            ASSERT_EQ(doc.ReadLayout(form.data(), form.size()), kIFFOkay) << length;
            auto* area = dynamic_cast<VLayoutWrite*>(doc.GetFirstObject(0));
            ASSERT_NE(area, nullptr);
            // The frame's head is read; the settings keep a new area's.
            EXPECT_EQ(area->GetVarName().ToStdString(), "vDoc");
            // 72 dpi and rulers 3 prove that no bag was loaded: an empty bag would have turned
            // them into 0 and 0. A length of 0 or less must therefore skip the loading, not load
            // nothing.
            EXPECT_EQ(area->fDocument.dpi, 72) << length;
            EXPECT_EQ(area->fDocument.rulerStatus, 3) << length;
        }
    VIFFLayoutContent doc;
    // The chunk announces 4096 bytes and holds none of them. The whole layout must be refused,
    // whereas lengths of 0 or below are let through.
    const std::vector<uint8_t> form = AreaForm(false, ovak::VValueBag(), 4096);
    EXPECT_NE(doc.ReadLayout(form.data(), form.size()), kIFFOkay);
}

TEST(LayoutWriteArea, DocumentPropertiesThroughThePropertyList)
{
    VLayoutWrite area;
    bool refresh = false, relayout = false;
    auto set = [&](int inID, int32_t inValue) {
        ovak::VJSONLayoutCommand command;
        command.SetLong(inValue, false);
        // Both flags are cleared before each call, so afterwards they tell about the latest change
        // alone. The check for "no change" further down depends on this.
        refresh = relayout = false;
        EXPECT_TRUE(area.SetProperty(inID, &command, refresh, relayout)) << inID;
    };
    auto get = [&](int inID) {
        ovak::VJSONLayoutCommand command;
        EXPECT_TRUE(area.GetProperty(inID, &command)) << inID;
        return command.GetLong();
    };
    struct Case {
        int id;
        int32_t choice;
        int32_t stored;   // what the setting holds after the choice
        int32_t shown;    // the choice shown again
    };
    // The rows run in order on one area, so each starts from the value the row before it left.
    // {602, 7} finds a dpi of 0 and ends at 72, and {603, 11} finds 400 and ends at 100: an
    // unknown choice there falls back to a fixed value and does not keep the old one.
    const Case cases[] = {
        {602, 1, 72, 1},   {602, 2, 96, 2},  {602, 3, 0, 3}, {602, 7, 72, 1}, {603, 1, 25, 1}, {603, 10, 400, 10},
        {603, 11, 100, 4}, {603, 0, 100, 4}, {604, 1, 0, 1}, {604, 2, 1, 2},  {604, 3, 2, 3},  {604, 9, 2, 3},
    };
    for (const Case& c : cases) {
        set(c.id, c.choice);
        const VWriteDocumentStyle& d = area.fDocument;
        // The property's number picks the field to look at: 602 is held in dpi, 603 in zoom, and
        // the remaining rows, all 604, in layoutPageMode.
        EXPECT_EQ(c.id == 602   ? d.dpi
                  : c.id == 603 ? d.zoom
                                : int32_t(d.layoutPageMode),
                  c.stored)
            << c.id << " choice " << c.choice;
        EXPECT_EQ(get(c.id), c.shown) << c.id << " choice " << c.choice;
    }
    // Stored values that no choice gives show the nearest entry.
    area.fDocument.zoom = 110;
    // Entry 4 is the one for 100, as the table's rows for 603 show. The field is set directly here
    // because no choice stores 110.
    EXPECT_EQ(get(603), 4);
    area.fDocument.dpi = 144;
    // A dpi of 144 shows entry 1, the choice for 72, and not entry 2 for 96.
    EXPECT_EQ(get(602), 1);

    // The rulers are two bits of one setting.
    area.fDocument.rulerStatus = 3;
    set(612, 0);
    // Property 612 governs bit 1 and property 633 bit 2. Clearing the first takes 3 to 2, clearing
    // the second takes 2 to 0, and setting the first again gives 1, so neither may disturb the
    // other's bit.
    EXPECT_EQ(area.fDocument.rulerStatus, 2);
    EXPECT_TRUE(relayout) << "a document setting that changes asks for a new layout";
    set(633, 0);
    EXPECT_EQ(area.fDocument.rulerStatus, 0);
    set(612, 1);
    EXPECT_EQ(area.fDocument.rulerStatus, 1);
    set(612, 1);
    EXPECT_FALSE(relayout) << "no change";
    set(608, 0);
    EXPECT_EQ(get(608), 0);
    set(610, 1);
    EXPECT_EQ(get(610), 1);

    // While the area is drawn out with the tool, none of its rows.
    area.SetBeingCreated(true);
    EXPECT_EQ(area.CanHandleProperty(602), 0);
    ovak::VJSONLayoutCommand command;
    // GetProperty is called directly because the get helper expects success.
    EXPECT_FALSE(area.GetProperty(602, &command));
    area.SetBeingCreated(false);
    EXPECT_EQ(area.CanHandleProperty(602), 1);
    EXPECT_EQ(area.CanHandleProperty(633), 1);
    // Focusable only for an area that is not enterable.
    EXPECT_EQ(area.CanHandleProperty(247), -1);
    area.SetEnterable(false);
    EXPECT_EQ(area.CanHandleProperty(247), 1);
}

TEST(LayoutWriteArea, ThePreviewShowsTheVariableOrTheQuotedNameEscaped)
{
    VLayoutWrite area;
    area.SetName(ovak::VString("A&B"));
    std::string text = area.GetPreviewText().ToStdString();
    // With no variable set, the object's name is shown between quotes. Only the name's special
    // characters are escaped: A&B becomes A&amp;B, while the added quotes stay plain.
    EXPECT_NE(text.find("<p class=\"Normal _p1\">\"A&amp;B\"</p>"), std::string::npos) << text;
    EXPECT_NE(text.find("url('Images/8ZDocarraIcon.png')"), std::string::npos) << text;
    area.SetVariableName(ovak::VString("<>vLetter"), 10);
    text = area.GetPreviewText(ovak::VString("/opt/app/Resources")).ToStdString();
    EXPECT_NE(text.find(">&lt;&gt;vLetter</p>"), std::string::npos) << text;
    EXPECT_NE(text.find("url('file:///opt/app/Resources/Images/8ZDocarraIcon.png')"), std::string::npos) << text;
}

TEST(LayoutWriteArea, TheRunTimeRecordCarriesTheSettings)
{
    VLayoutWrite area;
    SetEverything(area);
    // SetEverything leaves dragging off, so it is turned on here to obtain drag settings. Dropping
    // stays off, which shows that one of the two is enough.
    area.fDraggable = true;
    area.fAutoDrag = 1;
    obj** handle = area.Convert2Obj();
    ASSERT_NE(handle, nullptr);
    // The record is reached through the handle and lives only until DisposeObjHandle, so all reads
    // of it come before that call.
    auto* record = static_cast<writeobj*>(*handle);
    EXPECT_EQ(record->type, 25);
    EXPECT_EQ(record->name.ToStdString(), "Letter");
    EXPECT_EQ(record->dataSource.ToStdString(), "<>vShared");
    EXPECT_EQ(record->methodID, 17);
    EXPECT_EQ(record->bounds.right, 330);
    EXPECT_EQ((*record->entryAttributes)->enterable, 0);
    EXPECT_EQ((*record->entryAttributes)->verticalScrollBar, 1);
    // Several settings change their name on the way: fAutomaticURL arrives as linkDetection,
    // fDialect as keyboardDialect, the appearance as borderStyle, and invisibility as the
    // kObjFlag_Hidden bit of the flags.
    EXPECT_EQ(record->linkDetection, 0);
    EXPECT_EQ(record->keyboardDialect, 1036);
    EXPECT_EQ(record->borderStyle, 3);
    EXPECT_NE(record->flags & kObjFlag_Hidden, 0);
    EXPECT_EQ(record->documentStyle.dpi, 96);
    EXPECT_EQ(record->documentStyle.zoom, 150);
    EXPECT_EQ(record->documentStyle.rulerStatus, 1);
    ASSERT_NE(record->dragDrop, nullptr);
    EXPECT_EQ(record->dragDrop->fDraggable, 1);
    EXPECT_EQ(record->dragDrop->fDroppable, 0);
    DisposeObjHandle(handle);

    // Not draggable nor droppable: no drag settings.
    area.fDraggable = false;
    // fAutoDrag is still 1 at this point. It does not bring drag settings into being on its own.
    handle = area.Convert2Obj();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(static_cast<writeobj*>(*handle)->dragDrop, nullptr);
    DisposeObjHandle(handle);
}

// Two ways lead to a run-time record: converting the editor's object directly, and packing the
// form and reading it with the run-time reader. Both must give the same text, so a setting added
// to one way has to be added to the other.
TEST(LayoutWriteArea, APackedAreaLoadsForRunTimeAsItsOwnRecordSays)
{
    for (bool draggable : {false, true}) {
        VIFFLayoutContent doc;
        auto* area = new VLayoutWrite();
        SetEverything(*area);
        area->fDraggable = draggable;
        area->fAutoDrag = 1;
        doc.AppendObject(0, area);
        obj** own = area->Convert2Obj();
        ASSERT_NE(own, nullptr);
        // The text is a copy of what the record holds, taken before the handle is disposed, and so
        // remains valid for the comparison at the end.
        const std::string expected = RecordText(*static_cast<writeobj*>(*own));
        DisposeObjHandle(own);

        std::vector<uint8_t> packed;
        ASSERT_EQ(doc.PackFormat(packed), kIFFOkay);
        binaryformtest::FormHolder holder{binaryformtest::Read(packed)};
        ASSERT_NE(holder.form, nullptr);
        const std::vector<obj**> chain = binaryformtest::Chain(holder.form, 0);
        ASSERT_EQ(chain.size(), 1u);
        // The type is checked before the cast below, since static_cast itself would not notice a
        // record of another kind.
        ASSERT_EQ((*chain[0])->type, kObjType_StyledArea);
        EXPECT_EQ(RecordText(*static_cast<writeobj*>(*chain[0])), expected) << draggable;
    }
}

TEST(LayoutWriteArea, TheVariableIsStoredInItsNumberedFormAndReadBackPlain)
{
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"vDoc", "vDoc"},
        {"<>vShared", "<>vShared"},
        // A command inside the name is stored by its number.
        {"aDocs{Length of a text(vDoc)}", "aDocs{Length of a text:C16(vDoc)}"},
        // A name that does not tokenize stays as typed both ways.
        {"vDoc(((", "vDoc((("},
    };
    // This comes before the first save, because storing turns a command's name into its numbered
    // form: "Length of a text" gains ":C16". Loading takes the number off again, so the user sees
    // the name as typed.
    values_test::InitSharedLanguage();   // the command names
    for (const Case& c : cases) {
        VLayoutWrite area;
        area.SetVariableName(ovak::VString(c.typed), 10);
        ovak::VValueBag bag;
        ASSERT_TRUE(area.SaveToBag(bag));
        ovak::VString stored;
        ASSERT_TRUE(bag.GetString(Key("varname"), stored));
        EXPECT_EQ(stored.ToStdString(), c.stored) << c.typed;
        // A new area does the loading, so the variable compared below can only have come from the
        // bag.
        VLayoutWrite reopened;
        reopened.LoadFromBag(bag);
        EXPECT_EQ(reopened.GetVarName().ToStdString(), c.typed);
    }
}

// The editor and the form previews draw the area's preview inside its
// bounds: the icon of the resources folder at the top left, the variable
// (or the object's name in quotes) after it, then the frame of its
// appearance.
TEST(LayoutWriteArea, PreviewsDrawTheIconAndTheVariableInsideTheBoundsWithTheAppearanceFrame)
{
    (void)VI_Manager::Init();
    namespace fs = std::filesystem;
    // The process number in the folder's name keeps test processes that run at the same time from
    // sharing or deleting each other's files.
    const fs::path bundle = fs::temp_directory_path() / ("lwri-preview-" + std::to_string(::getpid()));
    fs::create_directories(bundle / "bin");
    fs::create_directories(bundle / "Resources" / "Images");
    fs::copy_file(fs::path(OVAK_SOURCE_DIR) / "app_resources" / "Images" / "8ZDocarraIcon.png",
                  bundle / "Resources" / "Images" / "8ZDocarraIcon.png");
    struct Case {
        const char* variable;
        int16_t appearance;
        bool resources;
        const char* shown;
    };
    // The recording puts logged text in quotes and escapes quotes inside it. The name shown for an
    // empty variable has quotes of its own, which is why the second row expects them with
    // backslashes.
    const Case cases[] = {
        {"vLetter", 6, true, "\"vLetter\""},
        {"", 6, true, "\"\\\"Letter\\\"\""},
        {"vLetter", 0, false, "\"vLetter\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " " + std::to_string(c.appearance));
        // The resources folder is looked for beside the "bin" folder of the executable's path, so
        // "bin/test" need not exist as a file. The last row points to a folder without resources,
        // and the preview must then draw its text without the icon.
        ovak::SetExecutablePathForTesting(ovak::VFilePath(ovak::VString(
            ((c.resources ? bundle : fs::temp_directory_path() / "lwri-none") / "bin" / "test").string().c_str())));
        VLayoutWrite area;
        area.SetName(ovak::VString("Letter"));
        area.SetVariableName(ovak::VString(c.variable), 10);
        area.SetBounds(Rect{20, 10, 170, 310});
        area.SetAppearance(c.appearance);
        ovak::VRecordingGraphicContext recording;
        VIFFDrawLayoutObject(recording, &area, 5, 7);
        const std::string log = recording.GetLog();
        // Inside the bounds moved by (5, 7).
        EXPECT_NE(log.find("clip-rect 15,27,300,150"), std::string::npos) << log;
        // The icon where the resources have it, at the top left.
        EXPECT_EQ(log.find("image src=") != std::string::npos && log.find("dst=15,27,") != std::string::npos,
                  c.resources)
            << log;
        // The text begins 100 to the right of the area's left edge and 4 below its top: 15 + 100 =
        // 115 and 27 + 4 = 31. Its width of 196 ends at 311, which is 4 short of the right edge at
        // 315. The place stays the same when there is no icon.
        const size_t text = log.find("text-layout 115,31 width=196 ");
        ASSERT_NE(text, std::string::npos) << log;
        EXPECT_NE(log.find(c.shown, text), std::string::npos) << log;
        // The position where the clip is lifted divides the log: a rectangle found after it
        // belongs to the frame. With appearance 0 there must be none.
        const size_t restored = log.find("restore clip=none");
        ASSERT_NE(restored, std::string::npos);
        // The appearance frame comes after the preview, outside its clip.
        EXPECT_EQ(log.find("rect", restored) != std::string::npos, c.appearance != 0) << log;
    }
    // The executable's path is shared by the whole process, so it is pointed at the tests' usual
    // bundle again before the temporary folder goes.
    ovak::SetExecutablePathForTesting(ovak::VFilePath(ovak::VString(testwidgets::DefaultsBundleExecutable().c_str())));
    fs::remove_all(bundle);
}

// The area hosts a live document view, made as its page first opens in an
// editor: it keeps the area's bounds and counts each resizing until it is
// drawn; while the page is open the editor draws the view (the caption
// page) instead of the drawn preview, and again the preview once the page
// closed (the area deselected). A copy makes a view of its own.
TEST(LayoutWriteArea, OnceItsPageIsOpenTheAreaShowsItsLiveViewInStepWithItsBounds)
{
    (void)VI_Manager::Init();
    VLayoutWrite area;
    area.SetName(ovak::VString("Letter"));
    area.SetVariableName(ovak::VString("vLetter"), 10);
    area.SetBounds(Rect{20, 10, 170, 310});
    EXPECT_EQ(area.GetFrameControl(), nullptr) << "no view before the page opens";
    // Each call draws into a new recording, so the log returned holds that one drawing only.
    // Drawing also has an effect on the area: it sets the change count back to 0.
    const auto drawn = [&area] {
        ovak::VRecordingGraphicContext recording;
        VIFFDrawLayoutObject(recording, &area, 5, 7);
        return recording.GetLog();
    };
    const std::string preview = drawn();
    EXPECT_NE(preview.find("text-layout 115,31"), std::string::npos) << preview;

    area.DoPageOpened(1);
    ovak::VFrame* view = area.GetFrameControl();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(area.IsFrameShown());
    // The two rectangle types order their numbers differently. The area's Rect is top, left,
    // bottom, right, while the view's VRect is left, top, width, height, so {20, 10, 170, 310}
    // becomes {10, 20, 300, 150}.
    EXPECT_EQ(view->GetBounds(), (ovak::VRect{10, 20, 300, 150}));
    // The area is given the rectangle it already has, and this is still meant to count as a
    // resizing. Leaving early on equal bounds would break the count.
    area.SetBounds(Rect{20, 10, 170, 310});
    EXPECT_EQ(area.GetChangeCount(), 1) << "a resizing of the view";
    const std::string live = drawn();
    EXPECT_EQ(live.find("text-layout 115,31"), std::string::npos) << "the drawn preview under the view\n" << live;
    EXPECT_NE(live.find("clip-rect 15,27,300,150"), std::string::npos) << live;
    EXPECT_NE(live.find("vLetter"), std::string::npos) << "the caption\n" << live;
    EXPECT_EQ(area.GetChangeCount(), 0) << "what the view showed was drawn";
    // The drawing was moved by (5, 7), yet the view must end up at its unmoved place; otherwise
    // each drawing would shift it further.
    EXPECT_EQ(view->GetBounds(), (ovak::VRect{10, 20, 300, 150})) << "back in the form's coordinates";

    // The area is selected first so that closing the page has a selection to take away.
    area.SelectObject();
    area.DoPageClosed(1);
    EXPECT_FALSE(area.IsSelected());
    EXPECT_NE(drawn().find("text-layout 115,31"), std::string::npos);
    area.DoPageOpened(1);

    VLayoutWrite copy(area);
    // The source has its page open at this moment, yet the copy starts without a view and with a
    // count of 0. Sharing the pointer would tie two areas to one view; the copy gets its own when
    // its page opens.
    EXPECT_EQ(copy.GetFrameControl(), nullptr);
    EXPECT_EQ(copy.GetChangeCount(), 0);
    copy.DoPageOpened(1);
    ASSERT_NE(copy.GetFrameControl(), nullptr);
    EXPECT_NE(copy.GetFrameControl(), view);
}
