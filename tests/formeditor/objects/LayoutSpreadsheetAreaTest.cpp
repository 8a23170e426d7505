// The spreadsheet area of binary forms in the editor's document: a stored
// form holding one read in either byte order and packed back to the same
// "VIEW" and "view" chunks, the run-time record it becomes (beside the one
// the run-time reader makes of the packed form), short and damaged chunks,
// its rows of the property list, a new area, its template and its copy,
// and the placeholder it draws with and without the system web view.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/objects/VLayoutTabulon.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/objects/document/detail/VIFFObjectTemplates.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VComponentManager.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/mac/IFFChunks.h"
#include "tests/support/ApplicationStrings.h"
#include "tests/forms/support/BinaryFormChunks.h"
#include "tests/forms/support/BinaryFormRecords.h"

using binaryformtest::Bounds;
using binaryformtest::PString;
using gridtest::Writer;
using Key = ovak::VValueBag::StKey;

namespace {

// The events of the fixture: 1 and 33.
std::string SheetFlagsText()
{
    // Position n in this text stands for event n, so '1' at positions 1 and 33 has to come back as
    // bits 1 and 33 of the area's 64-bit event mask.
    std::string flags(64, '0');
    flags[1] = flags[33] = '1';
    return flags;
}

// The settings bag the fixture stores, its keys in the order the editor
// writes them.
ovak::VValueBag SheetSettings(const char* inInterface = "ribbon", int inLayer = 3)
{
    // The checks are EXPECT rather than ASSERT because the function returns a value, and a fatal
    // GoogleTest assertion compiles only in a function returning void.
    ovak::VValueBag bag;
    EXPECT_TRUE(bag.SetLong(Key("numProc"), 91));
    EXPECT_TRUE(bag.SetString(Key("scriptFlags"), ovak::VString(SheetFlagsText().c_str())));
    EXPECT_TRUE(bag.SetString(Key("userInterface"), ovak::VString(inInterface)));
    EXPECT_TRUE(bag.SetBool(Key("withFormulaBar"), true));
    // A layer of 0 is expressed by leaving the key out, the same form SaveToBag gives it, so a
    // fixture with layer 0 also exercises the missing key.
    if (inLayer != 0) {
        EXPECT_TRUE(bag.SetLong(Key("layer"), inLayer));
    }
    return bag;
}

// A "view" chunk's data: the count (inCount < 0: the stream's size), then
// the bag stream in the writer's byte order.
Writer SettingsChunk(bool inBig, const ovak::VValueBag& inBag, int64_t inCount = -1)
{
    // The byte order has to be set before the stream is opened and written, since it applies to
    // the values inside the bag as well as to the count in front of them.
    ovak::VPtrStream stream;
    if (inBig)
        stream.SetBigEndian();
    else
        stream.SetLittleEndian();
    EXPECT_EQ(stream.OpenWriting(), ovak::VE_OK);
    EXPECT_EQ(inBag.WriteToStream(&stream), ovak::VE_OK);
    EXPECT_EQ(stream.CloseWriting(), ovak::VE_OK);
    Writer w{inBig, {}};
    // Any negative inCount selects the real size, so a stored negative count cannot be asked for
    // here; the case that needs one writes its chunk by hand. A larger inCount, such as 100000, is
    // written as given while the data stays as long as it was.
    w.N(uint32_t(inCount < 0 ? int64_t(stream.GetDataSize()) : inCount), 4);
    const auto* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
    w.b.insert(w.b.end(), bytes, bytes + stream.GetDataSize());
    return w;
}

// The "VIEW" chunk: bounds, name and resizing, then, when full, the
// variable, hidden, context menu and border style.
Writer SheetChunk(bool inBig, bool inFull)
{
    Writer w{inBig, {}};
    // The order is top, left, bottom, right, which makes the area 200 high and 300 wide. The
    // drawing test relies on these numbers.
    Bounds(w, 10, 20, 210, 320);
    PString(w, "Sheet");
    w.N(5, 1);   // resizing
    // Without inFull the data ends right after the resizing byte. A reader then has no variable,
    // hidden flag, context menu or border style to take, and must keep its defaults for them.
    if (inFull) {
        w.Str("vSheet");
        w.N(1, 1);   // hidden
        w.N(1, 1);   // context menu
        w.N(2, 2);   // border style
    }
    return w;
}

// A plain shape named "After" to put behind the area. Finding it as the next object shows that the
// reader stepped over the chunks before it correctly.
Writer FrameChunk(bool inBig)
{
    Writer w{inBig, {}};
    Bounds(w, 300, 10, 340, 110);
    binaryformtest::ShapeTail(w, "After", 0, 1, 0, 0);
    return w;
}

// A form of one page whose chain the function writes.
std::vector<uint8_t> SpreadsheetChainForm(bool inBig, const std::function<void(Writer&)>& inChain)
{
    // The body starts with the form type and the page count, then takes the caller's chunks.
    // Wrapping it in "FORM" last lets the outer size cover everything written, and puts the first
    // inner chunk at byte 12: 4 for the tag, 4 for the size and 4 for "LAYO".
    Writer body{inBig, {}};
    body.Id("LAYO");
    Writer pages{inBig, {}};
    pages.N(1, 2);
    body.Chunk("PAG#", pages);
    inChain(body);
    Writer doc{inBig, {}};
    doc.Chunk("FORM", body);
    return doc.b;
}

// The settings chunk has to follow its "VIEW" chunk directly: it belongs to the area just read and
// carries no reference to it.
std::vector<uint8_t> FixtureForm(bool inBig)
{
    return SpreadsheetChainForm(inBig, [inBig](Writer& ioChain) {
        ioChain.Chunk("VIEW", SheetChunk(inBig, true));
        ioChain.Chunk("view", SettingsChunk(inBig, SheetSettings()));
    });
}

// The data of the first chunk of that tag in a form of this machine's
// byte order, with its size; empty when there is none.
std::vector<uint8_t> ChunkData(const std::vector<uint8_t>& inForm, const std::string& inTag)
{
    // The four characters are joined with the first one highest, so "VIEW" becomes 0x56494557. The
    // tag read below is a whole integer in the machine's order, so the two compare equal whichever
    // way the bytes lie in the form.
    const int32_t id = int32_t(uint32_t(uint8_t(inTag[0])) << 24 | uint32_t(uint8_t(inTag[1])) << 16 |
                               uint32_t(uint8_t(inTag[2])) << 8 | uint32_t(uint8_t(inTag[3])));
    // The walk starts behind the form header of 12 bytes and goes on while a full 8-byte chunk
    // header is left, so the two copies below stay inside the data.
    for (size_t at = 12; at + 8 <= inForm.size();) {
        int32_t tag = 0, size = 0;
        std::memcpy(&tag, inForm.data() + at, 4);
        std::memcpy(&size, inForm.data() + at + 4, 4);
        // The sign is tested first because a negative size turned into size_t would be huge and
        // could wrap the sum after it. A damaged size ends the search with an empty result, as a
        // missing tag does.
        if (size < 0 || at + 8 + size_t(size) > inForm.size())
            return {};
        if (tag == id)
            return std::vector<uint8_t>(inForm.begin() + long(at) + 8, inForm.begin() + long(at + 8 + size_t(size)));
        // Chunks start at even offsets. Data of 5 bytes moves the walk by 8 + 5 + 1 = 14, while
        // data of 6 bytes also moves it by 14, without a pad byte.
        at += 8 + size_t(size) + (size_t(size) & 1);
    }
    return {};
}

// Gives the first object of page 0, or null when the page is empty or starts with an object of
// another class. Callers assert on it before they use it.
const VLayoutTabulon* FirstArea(const VIFFLayoutContent& inDoc)
{
    return dynamic_cast<const VLayoutTabulon*>(inDoc.GetFirstObject(0));
}

// The web view component as the test wants it while it lives.
struct WebViewAvailable {
    // The old state is read in the initializer, before the body changes it. Availability is shared
    // by the whole process, so the destructor puts it back even when a failed ASSERT leaves the
    // test early.
    explicit WebViewAvailable(bool inOn) : fWas(ovak::VComponentManager::IsComponentAvailable(ovak::VString("webv")))
    {
        ovak::VComponentManager::SetComponentAvailable(ovak::VString("webv"), inOn);
    }
    ~WebViewAvailable() { ovak::VComponentManager::SetComponentAvailable(ovak::VString("webv"), fWas); }
    bool fWas;
};

}   // namespace

// Reads the fixture in both byte orders, compares every stored field, then packs the document and
// compares the two chunks byte for byte.
TEST(LayoutSpreadsheetAreas, AStoredAreaReadsInBothOrdersAndPacksItsChunksUnchanged)
{
    // One reference serves both passes: a form read as big-endian must pack to the same bytes as
    // one read as little-endian.
    const std::vector<uint8_t> little = FixtureForm(false);
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        VIFFLayoutContent doc;
        const std::vector<uint8_t> form = FixtureForm(big);
        ASSERT_EQ(doc.ReadLayout(form.data(), form.size()), kIFFOkay);
        const VLayoutTabulon* area = FirstArea(doc);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->GetNextObject(), nullptr) << "the settings are no object of their own";
        EXPECT_EQ(area->GetObjectKind(), 43);
        EXPECT_EQ(area->GetObjectType(), 26);
        EXPECT_EQ(area->GetName().ToStdString(), "Sheet");
        const Rect& r = area->GetBounds();
        // Comparing the four sides as one list makes a failure print all of them together.
        EXPECT_EQ(std::vector<int>({r.top, r.left, r.bottom, r.right}), std::vector<int>({10, 20, 210, 320}));
        EXPECT_EQ(area->GetResizing(), 5);
        EXPECT_EQ(area->GetVarName().ToStdString(), "vSheet");
        EXPECT_TRUE(area->IsInvisible());
        EXPECT_EQ(area->fContextMenu, 1);
        EXPECT_EQ(area->GetAppearance(), 2);
        EXPECT_EQ(area->fNumProc, 91);
        // The ones are widened to 64 bits before the shift, because bit 33 does not fit in an int.
        EXPECT_EQ(area->fScriptFlags, (uint64_t(1) << 1) | (uint64_t(1) << 33));
        EXPECT_EQ(area->GetUserInterface().ToStdString(), "ribbon");
        EXPECT_TRUE(area->HasFormulaBar());
        EXPECT_EQ(area->GetLayer(), 3);

        // Packed in this machine's order, its two chunks are the fixture's.
        std::vector<uint8_t> packed;
        ASSERT_EQ(doc.PackFormat(packed), kIFFOkay);
        for (const std::string tag : {"VIEW", "view"}) {
            const std::vector<uint8_t> expected = ChunkData(little, tag);
            // ChunkData also answers empty for a tag it cannot find. Without this check two
            // missing chunks would compare equal and the test would pass on nothing.
            ASSERT_FALSE(expected.empty()) << tag;
            EXPECT_EQ(ChunkData(packed, tag), expected) << tag;
        }
    }
}

// Two routes lead to the run-time record: converting the editor's object directly, and packing the
// document for the run-time reader. Both records go through the same checks, so a field mapped in
// one route but not in the other fails under its own trace.
TEST(LayoutSpreadsheetAreas, TheRunTimeRecordIsAnEmbeddedWebAreaOfTypeTwentySix)
{
    VIFFLayoutContent doc;
    // The big-endian form is used here, so the values compared have gone through a byte swap on a
    // little-endian machine.
    const std::vector<uint8_t> form = FixtureForm(true);
    ASSERT_EQ(doc.ReadLayout(form.data(), form.size()), kIFFOkay);
    const VLayoutTabulon* area = FirstArea(doc);
    ASSERT_NE(area, nullptr);
    obj** own = area->Convert2Obj();
    ASSERT_NE(own, nullptr);
    // The run-time reader makes the same record of the packed form.
    std::vector<uint8_t> packed;
    ASSERT_EQ(doc.PackFormat(packed), kIFFOkay);
    binaryformtest::FormHolder holder{binaryformtest::Read(packed)};
    ASSERT_NE(holder.form, nullptr);
    const std::vector<obj**> chain = binaryformtest::Chain(holder.form, 0);
    ASSERT_EQ(chain.size(), 1u);
    for (obj** record : {own, chain[0]}) {
        const pcplugin& sheet = *ObjRecord<pcplugin>(record);
        SCOPED_TRACE(record == own ? "converted" : "read at run time");
        EXPECT_EQ(sheet.type, 26);
        EXPECT_EQ(sheet.areaKind.ToStdString(), "!webc");
        EXPECT_EQ(sheet.dataSource.ToStdString(), "vSheet");
        EXPECT_EQ(sheet.name.ToStdString(), "Sheet");
        EXPECT_EQ(sheet.methodID, 91);
        // Event 2 is in neither the fixture's text nor the expected set; asking for it catches a
        // mask that is shifted by one or filled completely.
        EXPECT_TRUE(sheet.events.IsSet(1) && sheet.events.IsSet(33) && !sheet.events.IsSet(2));
        EXPECT_EQ(sheet.contextMenu, 1);
        EXPECT_EQ(sheet.borderStyle, 2);
        EXPECT_EQ(sheet.resizeFlags, 5);
        EXPECT_NE(sheet.flags & kObjFlag_Hidden, 0);
        ASSERT_NE(sheet.areaBag, nullptr);
        ovak::VString ui;
        bool bar = false;
        EXPECT_TRUE(sheet.areaBag->GetString(Key("userInterface"), ui));
        EXPECT_EQ(ui.ToStdString(), "ribbon");
        EXPECT_TRUE(sheet.areaBag->GetBool(Key("withFormulaBar"), bar) && bar);
    }
    // The layer is asked of the converted record alone, and before that record is released, since
    // the bag is reached through it.
    int32_t layer = 0;
    EXPECT_TRUE(ObjRecord<pcplugin>(own)->areaBag->GetLong(Key("layer"), layer));
    EXPECT_EQ(layer, 3);
    // The converted record is separate from the document and from the holder's form, so the test
    // releases it itself.
    DisposeObjHandle(own);
}

// Each case writes a chain, reads it in both byte orders and states what the area must hold
// afterwards. Damaged settings count as absent and the form still opens, while a count or bounds
// running past their chunk refuse the whole form.
TEST(LayoutSpreadsheetAreas, ShortChunksAndDamagedSettingsLeaveWhatWasReadAndTheFormOpens)
{
    struct Case {
        const char* label;
        std::function<void(Writer&)> chain;
        int32_t result;
        // A null variable marks a case whose form is refused. The loop then stops after checking
        // the result, as there is no area to look at.
        const char *variable, *ui;
        int method;
        bool bar;
        int layer;
        bool followerRead;   // the shape after the area is the next object
    };
    const Case cases[] = {
        {"a chunk that ends after its resizing byte takes no settings",
         [](Writer& ioChain) {
             // The "view" chunk here is intact, yet the expected method is 0 and the interface
             // "none": after a "VIEW" chunk this short the settings are passed over, and the shape
             // behind them must still be found.
             ioChain.Chunk("VIEW", SheetChunk(ioChain.big, false));
             ioChain.Chunk("view", SettingsChunk(ioChain.big, SheetSettings()));
             ioChain.Chunk("RECT", FrameChunk(ioChain.big));
         },
         kIFFOkay, "", "none", 0, false, 0, true},
        {"a count of 0",
         [](Writer& ioChain) {
             ioChain.Chunk("VIEW", SheetChunk(ioChain.big, true));
             Writer w{ioChain.big, {}};
             w.N(0, 4);
             ioChain.Chunk("view", w);
             ioChain.Chunk("RECT", FrameChunk(ioChain.big));
         },
         kIFFOkay, "vSheet", "none", 0, false, 0, true},
        {"a negative count",
         [](Writer& ioChain) {
             ioChain.Chunk("VIEW", SheetChunk(ioChain.big, true));
             Writer w{ioChain.big, {}};
             // The cast stores -5 as 0xFFFFFFFB, which is a negative number again when read as a
             // signed 32-bit value. No data follows it, and the form is still expected to open.
             w.N(uint32_t(-5), 4);
             ioChain.Chunk("view", w);
         },
         kIFFOkay, "vSheet", "none", 0, false, 0, false},
        {"a bag stream that does not read",
         [](Writer& ioChain) {
             ioChain.Chunk("VIEW", SheetChunk(ioChain.big, true));
             Writer w{ioChain.big, {}};
             // The count of 6 matches the 6 bytes that follow, so it is the bag's own reading that
             // fails and not the check of the count.
             w.N(6, 4);
             for (int i = 0; i < 6; ++i)
                 w.N(0xEE, 1);
             ioChain.Chunk("view", w);
             ioChain.Chunk("RECT", FrameChunk(ioChain.big));
         },
         kIFFOkay, "vSheet", "none", 0, false, 0, true},
        {"an unknown interface and no layer",
         [](Writer& ioChain) {
             ioChain.Chunk("VIEW", SheetChunk(ioChain.big, true));
             // Just the interface falls back to "none". Method 91 and the formula bar from the
             // same bag are kept, so one unknown value does not discard the others.
             ioChain.Chunk("view", SettingsChunk(ioChain.big, SheetSettings("sidebar", 0)));
         },
         kIFFOkay, "vSheet", "none", 91, true, 0, false},
        {"a known interface in another case",
         [](Writer& ioChain) {
             ioChain.Chunk("VIEW", SheetChunk(ioChain.big, true));
             // The text is matched without regard to case and held in the lower-case spelling, so
             // "TOOLBAR" comes out as "toolbar".
             ioChain.Chunk("view", SettingsChunk(ioChain.big, SheetSettings("TOOLBAR")));
         },
         kIFFOkay, "vSheet", "toolbar", 91, true, 3, false},
        {"without a settings chunk",
         [](Writer& ioChain) {
             ioChain.Chunk("VIEW", SheetChunk(ioChain.big, true));
             ioChain.Chunk("RECT", FrameChunk(ioChain.big));
         },
         kIFFOkay, "vSheet", "none", 0, false, 0, true},
        {"a count past the chunk is refused",
         [](Writer& ioChain) {
             ioChain.Chunk("VIEW", SheetChunk(ioChain.big, true));
             // The chunk is well formed on the outside; its inner count claims 100000 bytes, more
             // than the chunk holds, and that is an error rather than absent settings.
             ioChain.Chunk("view", SettingsChunk(ioChain.big, SheetSettings(), 100000));
         },
         kIFFShortChunk, nullptr, nullptr, 0, false, 0, false},
        {"a chunk cut inside its bounds is refused",
         [](Writer& ioChain) {
             Writer w{ioChain.big, {}};
             Bounds(w, 1, 2, 3, 4);
             // Six bytes end before the four sides are complete, so there is no usable rectangle
             // to fall back on.
             w.b.resize(6);
             ioChain.Chunk("VIEW", w);
         },
         kIFFShortChunk, nullptr, nullptr, 0, false, 0, false},
    };
    for (const Case& c : cases)
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (big ? " (big-endian)" : " (little-endian)"));
            VIFFLayoutContent doc;
            const std::vector<uint8_t> form = SpreadsheetChainForm(big, c.chain);
            ASSERT_EQ(doc.ReadLayout(form.data(), form.size()), c.result);
            if (c.variable == nullptr)
                continue;
            const VLayoutTabulon* area = FirstArea(doc);
            ASSERT_NE(area, nullptr);
            EXPECT_EQ(area->GetVarName().ToStdString(), c.variable);
            EXPECT_EQ(area->GetUserInterface().ToStdString(), c.ui);
            EXPECT_EQ(area->fNumProc, c.method);
            EXPECT_EQ(area->HasFormulaBar(), c.bar);
            EXPECT_EQ(area->GetLayer(), c.layer);
            const LayoutObject* next = area->GetNextObject();
            if (c.followerRead) {
                ASSERT_NE(next, nullptr);
                EXPECT_EQ(next->GetName().ToStdString(), "After");
                EXPECT_EQ(next->GetNextObject(), nullptr) << "a settings chunk not taken is not kept";
            } else {
                // These chains hold no shape after the area, so a next object could come only from
                // the "view" chunk being taken for one.
                EXPECT_EQ(next, nullptr);
            }
        }
}

TEST(LayoutSpreadsheetAreas, SettingsBagKeysAndDefaults)
{
    VLayoutTabulon area;
    // Every setting starts away from its default, so a value that LoadFromBag resets can be told
    // from one it leaves alone.
    area.fNumProc = 4;
    area.fScriptFlags = 0x10;
    area.SetUserInterface(ovak::VString("toolbar"));
    area.SetFormulaBar(true);
    area.SetLayer(6);
    // Missing keys: no method, no events, no interface, layer 0; the
    // formula bar as it was.
    area.LoadFromBag(ovak::VValueBag());
    EXPECT_EQ(area.fNumProc, 0);
    EXPECT_EQ(area.fScriptFlags, 0u);
    EXPECT_EQ(area.GetUserInterface().ToStdString(), "none");
    EXPECT_TRUE(area.HasFormulaBar());
    EXPECT_EQ(area.GetLayer(), 0);
    // Layer 0 writes no layer key; another layer does.
    ovak::VValueBag bag;
    ASSERT_TRUE(area.SaveToBag(bag));
    // The start value of -1 is neither a default nor a layer used here, so it cannot pass for one
    // that was read.
    int32_t layer = -1;
    EXPECT_FALSE(bag.GetLong(Key("layer"), layer));
    area.SetLayer(2);
    ASSERT_TRUE(area.SaveToBag(bag));
    EXPECT_TRUE(bag.GetLong(Key("layer"), layer));
    EXPECT_EQ(layer, 2);
    // The bag still holds layer 2 from the save before. Merely skipping the key for 0 would leave
    // that 2 in place, so SaveToBag has to remove it.
    area.SetLayer(0);
    ASSERT_TRUE(area.SaveToBag(bag));
    EXPECT_FALSE(bag.GetLong(Key("layer"), layer)) << "a bag saved over keeps no layer of 0";
}

// CanHandleProperty answers 0 for a row the area does not have, 1 for a usable row and -1 for one
// that is shown disabled.
TEST(LayoutSpreadsheetAreas, PropertyListRows)
{
    VLayoutTabulon area;
    // No drag and drop, none of the drop events; the interface always, the
    // formula bar disabled with the ribbon.
    for (int id : {249, 250, 534, 536, 371, 376, 401})
        EXPECT_EQ(area.CanHandleProperty(id), 0) << id;
    EXPECT_EQ(area.CanHandleProperty(628), 1);
    EXPECT_EQ(area.CanHandleProperty(629), 1);
    // The call through a base reference proves that the area's answer is reached by virtual
    // dispatch, as code holding just the base type would reach it.
    EXPECT_EQ(static_cast<const EditableObject&>(area).CanHandleProperty(249), 0) << "through the entry object too";

    struct Choice {
        int entry;
        const char* stored;
        int bar;   // CanHandleProperty(629) after it
    };
    // The steps share one area, so their order counts: the ribbon disables the formula bar row and
    // the toolbar after it must enable it again. Entry 7 is not in the list; it ends as "toolbar"
    // and reads back as entry 2.
    for (const Choice& c :
         {Choice{1, "none", 1}, Choice{3, "ribbon", -1}, Choice{2, "toolbar", 1}, Choice{7, "toolbar", 1}}) {
        ovak::VJSONLayoutCommand set(628);
        set.SetLong(c.entry, false);
        // Both flags start false on each pass, so a true refresh comes from this very call.
        bool refresh = false, relayout = false;
        EXPECT_TRUE(area.SetProperty(628, &set, refresh, relayout));
        EXPECT_TRUE(refresh) << "the formula bar row follows";
        EXPECT_EQ(area.GetUserInterface().ToStdString(), c.stored) << c.entry;
        EXPECT_EQ(area.CanHandleProperty(629), c.bar) << c.entry;
        ovak::VJSONLayoutCommand get(628);
        ASSERT_TRUE(area.GetProperty(628, &get));
        EXPECT_EQ(get.GetLong(), c.entry == 7 ? 2 : c.entry);
    }
    // A text of no entry (from a bag written elsewhere) shows as the toolbar.
    area.SetUserInterface(ovak::VString("sidebar"));
    ovak::VJSONLayoutCommand shown(628);
    ASSERT_TRUE(area.GetProperty(628, &shown));
    EXPECT_EQ(shown.GetLong(), 2);

    // Setting 1 first gives the 0 something to clear. The 5 then shows that the value is compared
    // with 1 and not merely tested for being nonzero.
    for (int value : {1, 0, 5}) {
        ovak::VJSONLayoutCommand bar(629);
        bar.SetLong(value, false);
        bool refresh = false, relayout = false;
        EXPECT_TRUE(area.SetProperty(629, &bar, refresh, relayout));
        EXPECT_EQ(area.HasFormulaBar(), value == 1) << value;
    }

    ovak::VJSONLayoutCommand name(241);
    name.SetString(ovak::VString("vGrid"), false);
    bool refresh = false, relayout = false;
    // The interface and formula bar were changed above, yet the area is still clean for the
    // compiler; setting the variable is what marks it.
    EXPECT_FALSE(area.IsDirtyForCompiler());
    EXPECT_TRUE(area.SetProperty(241, &name, refresh, relayout));
    EXPECT_EQ(area.GetVarName().ToStdString(), "vGrid");
    EXPECT_TRUE(area.IsDirtyForCompiler()) << "its method is named after the variable";
    ovak::VJSONLayoutCommand back(241);
    ASSERT_TRUE(area.GetProperty(241, &back));
    EXPECT_EQ(back.GetString().ToStdString(), "vGrid");
}

TEST(LayoutSpreadsheetAreas, ANewAreaIsNamedForItsObjectAndTakesItsTemplate)
{
    // The templates are shared by the whole process, so one left by another test would change the
    // defaults checked below. They are cleared again at the end for the same reason.
    VIFFObjectTemplates::Clear();
    VIFFLayoutContent doc;
    auto* area = dynamic_cast<VLayoutTabulon*>(doc.CreateNewObject(43, Point{20, 30}, true, true));
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->GetName().IsEmpty());
    // A new area's variable starts as its generated name, so the two must be equal before the test
    // changes the variable.
    EXPECT_EQ(area->GetVarName(), area->GetName());
    EXPECT_EQ(area->GetUserInterface().ToStdString(), "none");
    ASSERT_NE(area->fDescriptions.drawing.Get(), nullptr);
    const ovak::VValueBag* fill = area->fDescriptions.drawing->GetUniqueElement(Key("fill_color"));
    ASSERT_NE(fill, nullptr) << "a white fill";
    ovak::V8ZColor color;
    ASSERT_EQ(color.LoadFromBag(*fill), ovak::VE_OK);
    EXPECT_EQ(color, ovak::V8ZColor::sWhiteColor);

    // Made the template, its settings go to the next area (its method not).
    area->SetUserInterface(ovak::VString("ribbon"));
    area->SetFormulaBar(true);
    area->SetVarName(ovak::VString("vTemplate"));
    area->fNumProc = 12;
    ASSERT_TRUE(VIFFObjectTemplates::UseAsTemplate(*area));
    auto* next = dynamic_cast<VLayoutTabulon*>(doc.CreateNewObject(43, Point{300, 30}, true, true));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetUserInterface().ToStdString(), "ribbon");
    EXPECT_TRUE(next->HasFormulaBar());
    EXPECT_EQ(next->GetVarName().ToStdString(), "vTemplate");
    // The template had method 12. It is dropped for a new area, while duplicating is a separate
    // path that copies the object itself.
    EXPECT_EQ(next->fNumProc, 0);
    EXPECT_NE(next->GetName(), area->GetName());
    // A copy keeps every setting, under a name of its own.
    doc.DeselectAll();
    // The template has the formula bar on. Turning it off here makes the copy's false value prove
    // that it came from this area and not from the template.
    next->SetFormulaBar(false);
    next->SelectObject();
    // Duplicating leaves the copies selected in place of their originals, which is how the copy is
    // found; its left side must lie 10 further right.
    doc.DuplicateObjects(10);
    const std::vector<LayoutObject*> copies = doc.GetSelection();
    ASSERT_EQ(copies.size(), 1u);
    const auto* copy = dynamic_cast<const VLayoutTabulon*>(copies[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, next);
    EXPECT_EQ(copy->GetUserInterface().ToStdString(), "ribbon");
    EXPECT_FALSE(copy->HasFormulaBar());
    EXPECT_EQ(copy->GetVarName().ToStdString(), "vTemplate");
    EXPECT_EQ(copy->GetBounds().left, next->GetBounds().left + 10);
    EXPECT_NE(copy->GetName(), next->GetName());
    // The templates keep it through their stored form.
    std::vector<uint8_t> stored;
    ASSERT_EQ(VIFFObjectTemplates::Write(stored), kIFFOkay);
    // Clearing between writing and reading makes sure the template found afterwards comes from the
    // stored bytes and not from memory.
    VIFFObjectTemplates::Clear();
    ASSERT_EQ(VIFFObjectTemplates::Read(stored.data(), stored.size()), kIFFOkay);
    const auto* kept = dynamic_cast<const VLayoutTabulon*>(VIFFObjectTemplates::GetTemplate(*next));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetUserInterface().ToStdString(), "ribbon");
    VIFFObjectTemplates::Clear();
}

TEST(LayoutSpreadsheetAreas, ThePlaceholderFollowsTheWebViewComponent)
{
    (void)VI_Manager::Init();
    VIFFLayoutContent doc;
    const std::vector<uint8_t> form = FixtureForm(false);
    ASSERT_EQ(doc.ReadLayout(form.data(), form.size()), kIFFOkay);
    // FirstArea returns a const pointer, but the document is not const, so the cast may be used to
    // change its object.
    auto* area = const_cast<VLayoutTabulon*>(FirstArea(doc));
    ASSERT_NE(area, nullptr);
    ovak::VString picture, caption;
    {
        // The inner block ends this override before the next one begins, so the second one saves
        // the original state and restores it.
        WebViewAvailable on(true);
        area->GetPlaceholder(picture, caption);
        EXPECT_EQ(picture.ToStdString(), "Images/Tabulon/8ZTabulonIcon.png");
        EXPECT_EQ(caption.ToStdString(), "vSheet");
        area->SetVarName(ovak::VString());
        area->GetPlaceholder(picture, caption);
        EXPECT_EQ(caption.ToStdString(), "\"Sheet\"") << "no variable: the object's name";
        area->SetVarName(ovak::VString("vSheet"));
        // Hidden objects are not drawn.
        area->SetInvisible(false);

        // The editor draws it where it stands, with its caption and its
        // border (the preview path the editor's view uses).
        ovak::VRecordingGraphicContext context;
        VIFFDrawLayoutObject(context, area, 0, 0);
        const std::string log = context.GetLog();
        // The log gives left, top, width and height: bounds of 10, 20, 210, 320 become 20, 10, 320
        // - 20 = 300 and 210 - 10 = 200.
        EXPECT_NE(log.find("fill-rect 20,10,300,200"), std::string::npos) << log;
        EXPECT_NE(log.find("\"vSheet\""), std::string::npos) << log;
        EXPECT_NE(log.find("frame-rect"), std::string::npos) << "the dotted border of style 2\n" << log;
    }
    WebViewAvailable off(false);
    ApplicationStrings strings;   // the caption is the application's message
    area->GetPlaceholder(picture, caption);
    EXPECT_EQ(picture.ToStdString(), "Images/WebViewer/WV_Forbidden.png");
    EXPECT_EQ(caption.ToStdString(), "The web area component is not loaded");
    ovak::VRecordingGraphicContext context;
    VIFFDrawLayoutObject(context, area, 5, 7);
    EXPECT_NE(context.GetLog().find("\"The web area component is not loaded\""), std::string::npos) << context.GetLog();
    // The variable is still set on the area, so its absence from the log shows that the message
    // replaces the usual caption instead of joining it.
    EXPECT_EQ(context.GetLog().find("vSheet"), std::string::npos);
}
