// The run-time reader of binary forms: one stored form written in both
// byte orders reads to the same records (header settings, shapes, a static
// text, a group box, an object group and its member, spreadsheet areas); a
// settings chunk cut after the event flags gives the run-time defaults;
// damaged documents are refused with their codes; and a form of a real
// binary structure opens by name through the form loader, runs in a form
// context and draws.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "database/VFormList.h"
#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "forms/binary/VIFFFormReader.h"
#include "platform/graphics/VFont.h"
#include "designlists/VDesignLists.h"
#include "forms/listbox/VFormListBox.h"
#include "listbox/VGridView.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VFormInfo.h"
#include "forms/records/VFormRecords.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/model/VKeyNames.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "language/formulas/FormulaTokenize.h"
#include "language/streams/TokenStreams.h"
#include "methods/V8ZRepository_resource.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/graphics/VGeometry.h"
#include "resources/CPseudoResContainer.h"
#include "tests/interpreter/support/InterpreterHarness.h"
#include "tests/forms/support/BinaryFormChunks.h"
#include "tests/forms/support/BinaryFormRecords.h"
#include "tests/listbox/support/ChunkWriter.h"
#include "values/EntryAttributes8Z.h"

using namespace ovak;
using gridtest::Writer;
using namespace binaryformtest;
namespace fs = std::filesystem;

namespace {

// A chunk holding a value bag, as "draw" and "font" carry one, written in
// the form's byte order as its count is.
void BagChunk(Writer& ioWriter, const char (&inTag)[5], const VValueBag& inBag)
{
    VPtrStream stream;
    if (ioWriter.big)
        stream.SetBigEndian();
    else
        stream.SetLittleEndian();
    ASSERT_EQ(stream.OpenWriting(), VE_OK);
    ASSERT_EQ(inBag.WriteToStream(&stream), VE_OK);
    ASSERT_EQ(stream.CloseWriting(), VE_OK);
    Writer data{ioWriter.big, {}};
    data.N(uint32_t(stream.GetDataSize()), 4);
    const auto* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
    data.b.insert(data.b.end(), bytes, bytes + stream.GetDataSize());
    ioWriter.Chunk(inTag, data);
}

void Vers(Writer& ioForm, int inVersion, uint16_t inStrings)
{
    Writer w{ioForm.big, {}};
    w.N(uint16_t(inVersion), 2);
    w.N(0, 4);
    // The flags are written as a word of the writing machine and read as one.
    w.N(inStrings, 2);
    ioForm.Chunk("Vers", w);
}

// A complete "FLAG" chunk.
Writer FullFlags(bool inBig)
{
    Writer w{inBig, {}};
    w.N(0, 1);                                    // entry order by hand
    w.N(0x00000006u, 4);                          // events 1 and 2
    for (int v : {100, 800, 50, 600, 300, -20})   // window limits, width, minus the bottom margin
        w.N(uint16_t(int16_t(v)), 2);
    w.N(1, 1);   // compatibility level 1
    w.N(1, 1);   // fixed width
    w.N(0, 1);   // fixed height
    PString(w, "anchor");
    PString(w, "Card window");
    w.N(0x00010007u, 4);   // look: only the low 16 bits count
    w.N(3, 2);             // inherited form table
    PString(w, "Base");
    w.N(8, 4);   // all the event flags
    w.N(0x00000006u | (1u << 31), 4);
    w.N(1u << 1, 4);   // event 33
    w.N(9, 1);         // extra header byte
    w.N(1, 1);         // flag A
    w.N(0, 1);         // always 0
    w.N(1, 1);         // flag B
    w.N(1, 1);         // memorize geometry
    w.N(4242, 4);      // geometry stamp
    return w;
}

VValueBag DrawBag()
{
    VValueBag bag;
    EXPECT_TRUE(bag.SetLong(VValueBag::StKey("line_width"), 3));
    EXPECT_TRUE(bag.SetLong(VValueBag::StKey("corner_radius"), 9));
    EXPECT_TRUE(bag.SetLong(VValueBag::StKey("line_mode"), 1));
    EXPECT_TRUE(bag.SetLong(VValueBag::StKey("fill_mode"), 1));
    VRefPtr<VValueBag> fill = AdoptRef(new VValueBag());
    VString kind;
    EXPECT_EQ(V8ZColor(10, 20, 30, 255).SaveToBag(*fill, kind), VE_OK);
    EXPECT_TRUE(bag.AddElement(VValueBag::StKey("fill_color"), fill.Get()));
    return bag;
}

VValueBag FontBag()
{
    VValueBag bag;
    EXPECT_TRUE(bag.SetString(VValueBag::StKey("font_name"), VString("DejaVu Sans")));
    EXPECT_TRUE(bag.SetLong(VValueBag::StKey("font_size"), 14));
    EXPECT_TRUE(bag.SetLong(VValueBag::StKey("font_face"), 1 | 8));   // bold, and a bit that is not a face
    return bag;
}

// The fixture form: two pages; page 1 holds a rectangle, a line drawn from
// bottom right to top left, a static text, a field, a web area, a
// spreadsheet area with its settings and one without, a group holding an oval, and
// a group box.
std::vector<uint8_t> FixtureForm(bool inBig, int32_t inFieldMethod = 77)
{
    Writer layo{inBig, {}};
    layo.Id("LAYO");
    Vers(layo, 6, 15);
    BagChunk(layo, "draw", DrawBag());
    BagChunk(layo, "font", FontBag());
    layo.Chunk("FLAG", FullFlags(inBig));
    Writer pages{inBig, {}};
    pages.N(1, 2);
    layo.Chunk("PAG#", pages);
    Writer page{inBig, {}};
    page.N(0, 2);
    layo.Chunk("PAGE", page);

    Writer rect{inBig, {}};
    Bounds(rect, 10, 20, 60, 120);
    ShapeTail(rect, "frame", 0, 0, 1 | 8, 0);
    layo.Chunk("RECT", rect);
    Writer line{inBig, {}};
    Bounds(line, 90, 80, 70, 30);
    ShapeTail(line, "slash", 0, 9, 0, 1);
    layo.Chunk("LINE", line);
    Writer text{inBig, {}};
    Bounds(text, 100, 10, 120, 110);
    text.b.insert(text.b.end(), 8, 0);   // legacy pattern
    text.N(1, 1);                        // opaque
    text.N(5, 4);
    for (char c : std::string("Hello"))
        text.N(uint8_t(c), 1);
    PString(text, "greeting");
    text.N(2, 1);   // resizing
    text.N(0, 4);
    text.N(0, 4);   // legacy colours
    text.N(7, 4);   // look
    text.N(4, 2);   // appearance
    text.N(0, 1);
    text.N(0, 1);
    text.N(0, 1);
    text.N(0, 1);
    text.N(90, 2);   // rotation
    layo.Chunk("TEXT", text);
    layo.Chunk("FILD", FieldChunk(inBig, inFieldMethod));
    Writer web{inBig, {}};
    Bounds(web, 1, 2, 3, 4);
    PString(web, "web");
    web.N(0, 1);   // resizing: the chunk ends there, no settings follow
    layo.Chunk("WEBV", web);
    Writer spreadsheet{inBig, {}};
    Bounds(spreadsheet, 1, 2, 3, 4);
    PString(spreadsheet, "sheet");
    spreadsheet.N(2, 1);   // resizing
    spreadsheet.Str("vSheet");
    spreadsheet.N(0, 1);   // shown
    spreadsheet.N(1, 1);   // context menu
    spreadsheet.N(5, 2);   // border style
    layo.Chunk("VIEW", spreadsheet);
    VValueBag sheetSettings;
    EXPECT_TRUE(sheetSettings.SetLong(VValueBag::StKey("numProc"), 91));
    EXPECT_TRUE(sheetSettings.SetString(VValueBag::StKey("scriptFlags"), VString("001")));
    EXPECT_TRUE(sheetSettings.SetString(VValueBag::StKey("userInterface"), VString("Ribbon")));
    EXPECT_TRUE(sheetSettings.SetBool(VValueBag::StKey("withFormulaBar"), true));
    BagChunk(layo, "view", sheetSettings);
    // A spreadsheet area whose chunk ends after its resizing byte has no
    // settings: the chunk after it is the next object's.
    Writer bareSheet{inBig, {}};
    Bounds(bareSheet, 1, 2, 3, 4);
    PString(bareSheet, "bareSheet");
    bareSheet.N(0, 1);
    layo.Chunk("VIEW", bareSheet);

    Writer group{inBig, {}};
    Bounds(group, 130, 10, 190, 90);
    ShapeTail(group, "cluster", 0, 0, 0, 0);
    layo.Chunk("GRUP", group);
    Writer members{inBig, {}};
    members.Id("OBJG");
    Writer oval{inBig, {}};
    Bounds(oval, 140, 20, 180, 60);
    ShapeTail(oval, "disc", 6, 1, 0, 0);
    members.Chunk("OVAL", oval);
    layo.Chunk("FORM", members);

    Writer box{inBig, {}};
    Bounds(box, 10, 130, 90, 230);
    box.b.insert(box.b.end(), 8, 0);
    box.N(0, 1);
    box.N(3, 4);
    for (char c : std::string("Box"))
        box.N(uint8_t(c), 1);
    PString(box, "framebox");
    layo.Chunk("GRPB", box);
    layo.Chunk("PAGE", page);

    Writer doc{inBig, {}};
    doc.Chunk("FORM", layo);
    return doc.b;
}

}   // namespace

TEST(BinaryFormReader, TheSameFormReadsAlikeInEitherByteOrder)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const std::vector<uint8_t> bytes = FixtureForm(big);
        ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), big ? "FORM" : "MROF");
        int32_t error = 1;
        FormHolder holder{Read(bytes, &error)};
        ASSERT_NE(holder.form, nullptr) << error;
        EXPECT_EQ(error, 0);
        const debut& header = *ObjRecord<debut>(holder.form);
        EXPECT_EQ(header.lastPage, 1);
        EXPECT_EQ(header.windowTitle.ToStdString(), "Card window");
        EXPECT_EQ(header.sizeAnchor.ToStdString(), "anchor");
        EXPECT_EQ(std::vector<int>({header.minWidth, header.maxWidth, header.minHeight, header.maxHeight, header.sizeX,
                                    header.sizeY}),
                  std::vector<int>({100, 800, 50, 600, 300, -20}));
        EXPECT_EQ(std::vector<int>({header.fixedWidth, header.fixedHeight, header.sizeDynamic,
                                    header.sizeWithConstraints, header.flagBeforeMemorize, header.memorizeGeometry}),
                  std::vector<int>({1, 0, 0, 1, 1, 1}));
        EXPECT_EQ(header.geometryStamp, 4242u);
        EXPECT_EQ(header.inheritedFormTable, 3);
        ASSERT_TRUE(header.inheritedFormName.has_value());
        EXPECT_EQ(header.inheritedFormName->ToStdString(), "Base");
        // The second set of event flags replaces the first, all 64 bits.
        EXPECT_TRUE(header.events.IsSet(1) && header.events.IsSet(2) && header.events.IsSet(31) &&
                    header.events.IsSet(33));
        EXPECT_FALSE(header.events.IsSet(3));

        EXPECT_TRUE(Chain(holder.form, 0).empty());
        const std::vector<obj**> chain = Chain(holder.form, 1);
        ASSERT_EQ(chain.size(), 10u);
        std::vector<std::string> names;
        std::vector<int> types;
        for (obj** r : chain) {
            names.push_back((*r)->name.ToStdString());
            types.push_back((*r)->type);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"frame", "slash", "greeting", "idField", "web", "sheet", "bareSheet",
                                                   "cluster", "disc", "framebox"}));
        EXPECT_EQ(types, (std::vector<int>{2, 6, 5, 9, 23, 26, 26, 18, 4, 20}));
        // The spreadsheet areas are areas of the embedded engine; an
        // interface other than the known ones is none, a known one is
        // taken whatever its case.
        const pcplugin& sheet = *ObjRecord<pcplugin>(chain[5]);
        EXPECT_EQ(sheet.areaKind.ToStdString(), "!webc");
        EXPECT_EQ(sheet.dataSource.ToStdString(), "vSheet");
        EXPECT_EQ(sheet.methodID, 91);
        EXPECT_TRUE(sheet.events.IsSet(2));
        EXPECT_EQ(sheet.contextMenu, 1);
        EXPECT_EQ(sheet.borderStyle, 5);
        EXPECT_EQ(sheet.resizeFlags, 2);
        ASSERT_NE(sheet.areaBag, nullptr);
        VString ui;
        bool formulaBar = false;
        EXPECT_TRUE(sheet.areaBag->GetString(VValueBag::StKey("userInterface"), ui));
        EXPECT_EQ(ui.ToStdString(), "ribbon");
        EXPECT_TRUE(sheet.areaBag->GetBool(VValueBag::StKey("withFormulaBar"), formulaBar) && formulaBar);
        const pcplugin& bareSheet = *ObjRecord<pcplugin>(chain[6]);
        EXPECT_TRUE(bareSheet.dataSource.IsEmpty());
        EXPECT_EQ(bareSheet.methodID, 0);
        EXPECT_TRUE(bareSheet.areaBag->GetString(VValueBag::StKey("userInterface"), ui));
        EXPECT_EQ(ui.ToStdString(), "none");

        const rectobj& frame = *ObjRecord<rectobj>(chain[0]);
        EXPECT_EQ(frame.resizeFlags, kObjResize_MoveX | kObjResize_GrowY);
        EXPECT_EQ(frame.drawing.GetLineWidth(), 3);
        EXPECT_EQ(frame.cornerRadius, 9);
        EXPECT_EQ(frame.drawing.GetFillColor(), V8ZColor(10, 20, 30, 255));
        // A line drawn backwards is stored normalized with its direction; a
        // border style out of range becomes a plain one.
        const rectobj& slash = *ObjRecord<rectobj>(chain[1]);
        EXPECT_EQ(std::vector<int>({slash.bounds.top, slash.bounds.left, slash.bounds.bottom, slash.bounds.right}),
                  std::vector<int>({70, 30, 90, 80}));
        EXPECT_EQ(slash.lineDirection, 0);
        EXPECT_NE(slash.flags & kObjFlag_Hidden, 0);
        const texte& greeting = *ObjRecord<texte>(chain[2]);
        EXPECT_EQ(greeting.text.ToStdString(), "Hello");
        EXPECT_EQ(greeting.textAngle, 90);
        EXPECT_EQ(greeting.borderStyle, 4);
        EXPECT_EQ(greeting.resizeFlags, kObjResize_GrowX);
        EXPECT_EQ(greeting.font.GetFontName().ToStdString(), "DejaVu Sans");
        EXPECT_EQ(greeting.font.GetSize(), 14);
        EXPECT_EQ(greeting.font.GetFace(), 1);
        // Without a database the field names no field.
        const lienobj& field = *ObjRecord<lienobj>(chain[3]);
        EXPECT_TRUE(field.dataSource.IsEmpty());
        EXPECT_EQ(field.valueKind, 5);
        EXPECT_EQ(field.methodID, 77);
        EXPECT_EQ(field.borderStyle, 3);
        EXPECT_TRUE(field.events.IsSet(1) && field.events.IsSet(4));
        EXPECT_EQ(field.keyboardDialect, 0);
        EXPECT_EQ(field.entryFilter.ToStdString(), "&9");
        EXPECT_EQ(field.placeholder.ToStdString(), "id");
        EXPECT_TRUE(field.tooltip);
        EXPECT_EQ(field.spellCheck, 1);
        ASSERT_NE(field.dragDrop, nullptr);
        EXPECT_EQ(field.dragDrop->fDraggable, 1);
        ASSERT_NE(field.entryAttributes, nullptr);
        const groupobj& box = *ObjRecord<groupobj>(chain[9]);
        EXPECT_EQ(box.title.ToStdString(), "Box");
        EXPECT_EQ(std::vector<int>({box.bounds.top, box.bounds.left, box.bounds.bottom, box.bounds.right}),
                  std::vector<int>({10, 130, 90, 230}));
    }
}

namespace {

// The formula of a variable as a "Calc" chunk holds it, written by a
// machine of that byte order; and its text.
calcrec** TestFormula() { return wTokenize(nullptr, VString("vEntry+vOther"), nullptr, false, false); }

std::vector<uint8_t> FormulaBytes(bool inBig)
{
    calcrec** formula = TestFormula();
    EXPECT_NE(formula, nullptr);
    VPtrStream stream;
    EXPECT_EQ(stream.OpenWriting(), VE_OK);
    stream.SetNeedSwap(inBig != (std::endian::native == std::endian::big));
    EXPECT_EQ(wWriteCalcToStream(&stream, formula), VE_OK);
    EXPECT_EQ(stream.CloseWriting(), VE_OK);
    effhandle(reinterpret_cast<char**>(formula));
    const auto* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
    return std::vector<uint8_t>(bytes + 4, bytes + stream.GetDataSize());   // without its size
}

std::string FormulaText()
{
    calcrec** formula = TestFormula();
    VString text;
    (void)wDetokenize(nullptr, formula, text, false);
    effhandle(reinterpret_cast<char**>(formula));
    return text.ToStdString();
}

// A subform chunk: its fixed fields, then as much of the rest as asked
// (0: up to the names, 1: up to the row byte, 2: everything).
Writer SubformChunk(bool inBig, int inFlags, int inHow, int32_t inMethod = 0)
{
    Writer w{inBig, {}};
    Bounds(w, 50, 0, 150, 200);
    PString(w, "sub");
    w.N(0, 4);   // look
    w.N(1, 2);   // appearance
    w.N(uint16_t(inFlags), 2);
    w.N(uint16_t(-1), 2);   // the related table 1
    PString(w, "Detail");
    PString(w, "List");
    if (inHow == 0)
        return w;
    for (int i = 0; i < 4; ++i)
        w.N(0, 1);   // resizing, automatic size, layer, row display
    if (inHow == 1)
        return w;
    w.N(12, 1);   // double-click in a row edits
    w.N(14, 1);   // in the empty area adds
    w.N(2, 1);    // several rows selectable
    w.N(0, 1);
    w.N(0, 1);
    w.N(0, 1);   // no vertical scroll bar
    w.N(uint32_t(inMethod), 4);
    w.Str("vSub");
    w.N(8, 4);
    w.N(0x4u, 4);
    w.N(0, 4);
    w.N(38, 1);
    return w;
}

// A form of variable objects, subforms and pictures: a button, two radio
// buttons in a named group and one in a group without name, a check box of
// an older form, a drop-down list with its values, a plug-in area, two
// subforms, a kept picture, a library picture, a list box, a web area and a
// matrix.
std::vector<uint8_t> ControlsForm(bool inBig)
{
    Writer layo{inBig, {}};
    layo.Id("LAYO");
    Vers(layo, 6, 15);
    Writer pages{inBig, {}};
    pages.N(1, 2);
    layo.Chunk("PAG#", pages);
    Writer page{inBig, {}};
    page.N(0, 2);
    layo.Chunk("PAGE", page);

    VarSpec button;
    button.method = 55;
    button.format = "OK";
    button.action = "cancel";
    button.shortcut = "k";
    layo.Chunk("VAR ", VarChunk(inBig, button));
    for (const char* groupName : {"choices", ""}) {
        Writer group{inBig, {}};
        Bounds(group, 0, 0, 100, 100);
        ShapeTail(group, groupName, 0, 0, 0, 0);
        layo.Chunk("GRUP", group);
        Writer members{inBig, {}};
        members.Id("OBJG");
        for (int i = 0; i < (*groupName != 0 ? 2 : 1); ++i) {
            VarSpec radio;
            radio.subtype = 3;
            radio.command = 5;   // ignored: radio buttons run no action
            radio.name = std::string(*groupName != 0 ? "r" : "lone") + std::to_string(i);
            radio.variable = radio.name;
            members.Chunk("VAR ", VarChunk(inBig, radio));
        }
        layo.Chunk("FORM", members);
    }
    VarSpec check;
    check.subtype = 4;
    check.variable = "\xD7old";   // the legacy interprocess mark
    check.full = false;
    check.legacyKey = 'K';
    check.legacyKeyCode = 0x28;
    check.legacyModifiers = 0x0100 | 0x0200;
    layo.Chunk("VAR ", VarChunk(inBig, check));
    VarSpec popup;
    popup.name = "colours";
    popup.variable = "aColours";
    popup.subtype = 5;
    popup.command = 3;
    layo.Chunk("VAR ", VarChunk(inBig, popup));
    Writer values{inBig, {}};
    for (char c : std::string("STR#"))
        values.N(uint8_t(c), 1);
    values.b.push_back(0);
    values.b.push_back(2);   // the count, big-endian whatever the order
    PString(values, "Red");
    PString(values, "Blue");
    layo.Chunk("DfSt", values);
    VarSpec area;
    area.name = "area";
    area.variable = "vArea";
    area.subtype = 11;
    area.format = "!chart";
    area.method = 66;
    layo.Chunk("VAR ", VarChunk(inBig, area));
    layo.Chunk("MULT", SubformChunk(inBig, 0x1000 | 0x0100, 2, 77));
    Writer oldSub = SubformChunk(inBig, 0x1800, 1);
    oldSub.b[8 + 2] = 'o';   // another name: "sob"
    layo.Chunk("MULT", oldSub);

    Writer kept{inBig, {}};
    Bounds(kept, 0, 0, 40, 40);
    kept.N(6, 4);   // six bytes no codec reads: an older picture format
    kept.b.insert(kept.b.end(), {0, 10, 0, 0, 0, 0});
    PString(kept, "kept");
    kept.N(1, 1);   // transparent
    kept.N(0, 1);
    kept.N(2, 1);   // tiled
    layo.Chunk("PICT", kept);
    Writer library{inBig, {}};
    Bounds(library, 0, 50, 40, 90);
    library.N(uint16_t(-1), 2);
    PString(library, "");
    PString(library, "logo");
    layo.Chunk("SPIC", library);

    // A list box whose settings hold its method and a column's method.
    Writer grid{inBig, {}};
    Bounds(grid, 160, 0, 260, 200);
    PString(grid, "list");
    grid.N(0, 2);   // look
    grid.N(1, 2);   // appearance
    grid.N(8, 1);   // grows vertically
    grid.N(0, 1);
    grid.Str("aList");
    grid.N(2, 1);   // interprocess
    layo.Chunk("GDTL", grid);
    VValueBag settings;
    EXPECT_TRUE(settings.SetLong(VValueBag::StKey("data_kind"), 0));
    VRefPtr<VValueBag> language = AdoptRef(new VValueBag());
    EXPECT_TRUE(language->SetLong(VValueBag::StKey("script"), 88));
    EXPECT_TRUE(language->SetString(VValueBag::StKey("script_flags"), VString("0101")));
    EXPECT_TRUE(settings.AddElement(VValueBag::StKey("language"), language.Get()));
    VRefPtr<VValueBag> view = AdoptRef(new VValueBag()), columns = AdoptRef(new VValueBag()),
                       column = AdoptRef(new VValueBag()), columnLanguage = AdoptRef(new VValueBag());
    EXPECT_TRUE(columnLanguage->SetLong(VValueBag::StKey("script"), 99));
    EXPECT_TRUE(column->AddElement(VValueBag::StKey("language"), columnLanguage.Get()));
    EXPECT_TRUE(columns->AddElement(VValueBag::StKey("column"), column.Get()));
    EXPECT_TRUE(view->AddElement(VValueBag::StKey("columns"), columns.Get()));
    EXPECT_TRUE(settings.AddElement(VValueBag::StKey("view"), view.Get()));
    BagChunk(layo, "LBOX", settings);
    // A web area of the embedded engine.
    Writer web{inBig, {}};
    Bounds(web, 270, 0, 370, 200);
    PString(web, "browser");
    web.N(0, 1);
    web.Str("vPage");
    web.Str("vURL");
    web.N(0, 1);   // shown
    web.N(1, 1);   // context menu
    web.N(3, 2);   // appearance
    layo.Chunk("WEBV", web);
    VValueBag webSettings;
    EXPECT_TRUE(webSettings.SetString(VValueBag::StKey("url"), VString("vURL")));
    EXPECT_TRUE(webSettings.SetLong(VValueBag::StKey("numProc"), 44));
    EXPECT_TRUE(webSettings.SetLong(VValueBag::StKey("useIntegratedWebkit"), 1));
    EXPECT_TRUE(webSettings.SetString(VValueBag::StKey("scriptFlags"), VString("001")));
    BagChunk(layo, "WBVW", webSettings);
    // An entry with its entry attributes: choice list 3, excluded values of
    // list 7, bounds 1.5 and 1 February 2000, not enterable, a default value
    // and a filter.
    Writer satt{inBig, {}};
    satt.N(3, 2);
    satt.N(1, 1);   // has a choice list
    satt.N(0, 1);
    satt.N(uint16_t(-1), 2);
    satt.N(0, 2);
    satt.N(7, 2);
    satt.N(1, 1);   // a real
    satt.N(0, 1);
    for (uint16_t word : {0x3FFF, 0xC000, 0, 0, 0})   // 1.5 in five words
        satt.N(word, 2);
    satt.N(4, 1);   // a date
    satt.N(0, 1);
    for (int v : {1, 2, 2000})
        satt.N(uint16_t(v), 2);
    satt.N(0, 4);
    satt.N(0, 1);   // not enterable
    satt.N(0, 1);
    PString(satt, "Hi");
    PString(satt, "&9");
    satt.N(1, 1);   // several values may be chosen
    satt.N(0, 1);
    satt.N(2, 2);   // the choice list's save mode
    layo.Chunk("SATT", satt);
    VarSpec entry;
    entry.name = "entry";
    entry.variable = "vEntry";
    entry.subtype = 0;
    layo.Chunk("VAR ", VarChunk(inBig, entry));
    // Its variable as a formula, in the form's byte order.
    Writer formula{inBig, {}};
    formula.b = FormulaBytes(inBig);
    layo.Chunk("Calc", formula);
    // A styled-document area, not enterable, with its method.
    Writer write{inBig, {}};
    Bounds(write, 380, 0, 480, 200);
    PString(write, "doc");
    write.N(0, 2);
    write.N(0, 2);
    write.N(0, 1);
    write.N(0, 1);
    write.Str("vDoc");
    write.N(1, 1);
    layo.Chunk("WRIT", write);
    VValueBag docSettings;
    VRefPtr<VValueBag> docLanguage = AdoptRef(new VValueBag()), docEntry = AdoptRef(new VValueBag());
    EXPECT_TRUE(docLanguage->SetLong(VValueBag::StKey("script"), 33));
    EXPECT_TRUE(docEntry->SetBool(VValueBag::StKey("enterable"), false));
    EXPECT_TRUE(docSettings.AddElement(VValueBag::StKey("language"), docLanguage.Get()));
    EXPECT_TRUE(docSettings.AddElement(VValueBag::StKey("enterability"), docEntry.Get()));
    BagChunk(layo, "WRIP", docSettings);
    // A matrix of two rows and three columns with a dashed border.
    Writer matrix{inBig, {}};
    Bounds(matrix, 0, 150, 40, 190);
    PString(matrix, "matrix");
    matrix.N(0, 4);
    matrix.N(2, 2);   // dashed
    matrix.N(0, 1);
    matrix.N(2, 2);
    matrix.N(3, 2);
    layo.Chunk("GRID", matrix);
    layo.Chunk("PAGE", page);
    Writer doc{inBig, {}};
    doc.Chunk("FORM", layo);
    return doc.b;
}

}   // namespace

TEST(BinaryFormReader, VariableObjectsSubformsAndPicturesRead)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const std::vector<uint8_t> bytes = ControlsForm(big);
        int32_t error = 1;
        FormHolder holder{Read(bytes, &error)};
        ASSERT_NE(holder.form, nullptr) << error;
        const std::vector<obj**> chain = Chain(holder.form, 1);
        std::vector<std::string> names;
        for (obj** r : chain)
            names.push_back((*r)->name.ToStdString());
        ASSERT_EQ(names,
                  (std::vector<std::string>{"button", "choices", "r0", "r1", "", "lone0", "", "colours", "area", "sub",
                                            "sob", "kept", "logo", "list", "browser", "entry", "doc", "matrix"}));
        const grillobj& matrix = *ObjRecord<grillobj>(chain[17]);
        EXPECT_EQ(matrix.type, kObjType_Matrix);
        EXPECT_EQ(matrix.rows, 2);
        EXPECT_EQ(matrix.columns, 3);
        EXPECT_EQ(matrix.drawing.GetLineMode(), VLayoutObjectDrawingSpec::kLine_Dashed);
        EXPECT_EQ(matrix.drawing.GetDashIndex(), 1);   // the description's own dash; none would give 7

        const lienobj& ok = *ObjRecord<lienobj>(chain[0]);
        EXPECT_EQ(ok.type, kObjType_Active);
        EXPECT_EQ(ok.controlKind, 2);
        EXPECT_EQ(ok.dataSource.ToStdString(), "bOK");
        EXPECT_EQ(ok.methodID, 55);
        EXPECT_EQ(ok.action.ToStdString(), "cancel");
        EXPECT_EQ(ok.shortcutText.ToStdString(), "k");
        EXPECT_EQ(ok.shortcutModifiers, 1);
        EXPECT_EQ(ok.borderStyle, 2);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ok.format + 1), ok.format[0]), "OK");
        EXPECT_TRUE(ok.events.IsSet(1) && ok.events.IsSet(3));
        EXPECT_EQ(ok.focusable, 1);

        // Radio buttons of a group share its name, or one name made for a
        // group that has none; their stored command runs nothing.
        const lienobj& r0 = *ObjRecord<lienobj>(chain[2]);
        const lienobj& r1 = *ObjRecord<lienobj>(chain[3]);
        const lienobj& lone = *ObjRecord<lienobj>(chain[5]);
        EXPECT_EQ(r0.radioGroup.ToStdString(), "choices");
        EXPECT_EQ(r1.radioGroup.ToStdString(), "choices");
        // The nameless group is the form's second: link group 2.
        EXPECT_EQ(lone.radioGroup.ToStdString(), "group2");
        EXPECT_TRUE(r0.action.IsEmpty());

        // A check box of an older form: the default events, the legacy
        // shortcut converted, the interprocess mark rewritten.
        const lienobj& check = *ObjRecord<lienobj>(chain[6]);
        EXPECT_EQ(check.controlKind, 4);
        EXPECT_EQ(check.dataSource.ToStdString(), "<>old");
        EXPECT_EQ(check.borderStyle, 0);
        EXPECT_EQ(check.valueKind, 9);   // a check box without its stored type holds a number
        EXPECT_EQ(check.shortcutText.ToStdString(), "K");
        EXPECT_EQ(check.shortcutModifiers, 1 | 2);
        EXPECT_EQ(check.shortcutKey, int32_t(MacKeyCodeToKeyCode(0x28)));
        for (size_t i = 0; i < 32; ++i)
            EXPECT_EQ(check.events.IsSet(i), ((0x9801F0u >> i) & 1u) != 0) << i;

        // The pop-up menu of older forms is a drop-down list with its values.
        const lienobj& colours = *ObjRecord<lienobj>(chain[7]);
        EXPECT_EQ(colours.controlKind, 26);
        EXPECT_EQ(colours.defaultValues.ToStdString(), "Red\rBlue");

        const pcplugin& area = *ObjRecord<pcplugin>(chain[8]);
        EXPECT_EQ(area.type, kObjType_PluginArea24);
        EXPECT_EQ(area.areaKind.ToStdString(), "!chart");
        EXPECT_EQ(area.methodID, 66);
        EXPECT_EQ(area.dataSource.ToStdString(), "vArea");

        const multi& sub = *ObjRecord<multi>(chain[9]);
        EXPECT_EQ(sub.type, kObjType_Subform);
        EXPECT_EQ(sub.detailForm.ToStdString(), "Detail");
        EXPECT_EQ(sub.listForm.ToStdString(), "List");
        EXPECT_EQ(sub.table, -1);
        EXPECT_EQ(sub.subformFlags, 0x1000 | 0x0100);   // the stored 0 clears the vertical scroll bar
        EXPECT_EQ(sub.selectionMode, 2);
        EXPECT_EQ(sub.doubleClickInRowAction, 12);
        EXPECT_EQ(sub.doubleClickInEmptyAreaAction, 14);
        EXPECT_EQ(sub.methodID, 77);
        EXPECT_EQ(sub.dataSource.ToStdString(), "vSub");
        EXPECT_TRUE(sub.events.IsSet(2));
        EXPECT_EQ(sub.valueKind, 38);
        EXPECT_EQ(sub.borderStyle, 1);
        // An older subform's flags in their legacy layout.
        const multi& old = *ObjRecord<multi>(chain[10]);
        EXPECT_EQ(old.subformFlags, 0x1A00);
        EXPECT_EQ(old.selectionMode, 0);
        EXPECT_EQ(old.doubleClickInRowAction, 12);
        EXPECT_EQ(old.doubleClickInEmptyAreaAction, 14);

        const pict& kept = *ObjRecord<pict>(chain[11]);
        EXPECT_EQ(kept.type, kObjType_Picture);
        EXPECT_EQ(kept.picture, nullptr);
        EXPECT_EQ(kept.pictFlag, 1);
        EXPECT_EQ(kept.displayMode, 2);
        EXPECT_TRUE(kept.missing) << "it draws the missing-picture placeholder";
        const pict& logo = *ObjRecord<pict>(chain[12]);
        EXPECT_EQ(logo.type, kObjType_LibraryPicture);
        EXPECT_EQ(logo.pictureNumber, -1);
        EXPECT_EQ(logo.pictureName.ToStdString(), "");
        EXPECT_EQ(logo.name.ToStdString(), "logo");
        EXPECT_EQ(logo.picture, nullptr);   // picture -1: none
        EXPECT_FALSE(logo.missing);
        EXPECT_NE(kept.signature, logo.signature);

        const listboxobj& list = *ObjRecord<listboxobj>(chain[13]);
        EXPECT_EQ(list.type, kObjType_Listbox);
        EXPECT_EQ(list.dataSource.ToStdString(), "<>aList");
        EXPECT_EQ(list.methodID, 88);
        EXPECT_TRUE(list.events.IsSet(1) && list.events.IsSet(3) && !list.events.IsSet(2));
        EXPECT_EQ(list.variant, 34);
        EXPECT_EQ(list.borderStyle, 1);
        EXPECT_EQ(list.resizeFlags, 8);
        ASSERT_NE(list.gridBag, nullptr);
        EXPECT_NE(list.gridBag->GetUniqueElement(VValueBag::StKey("view")), nullptr);
        const pcplugin& browser = *ObjRecord<pcplugin>(chain[14]);
        EXPECT_EQ(browser.type, kObjType_PluginArea);
        // The area asks for the embedded engine, which this machine does
        // not have: it shows in the system viewer.
        EXPECT_EQ(browser.areaKind.ToStdString(), "!webv");
        EXPECT_EQ(browser.dataSource.ToStdString(), "vPage");
        EXPECT_EQ(browser.methodID, 44);
        EXPECT_EQ(browser.contextMenu, 1);
        EXPECT_EQ(browser.borderStyle, 3);
        EXPECT_TRUE(browser.events.IsSet(2));
        ASSERT_NE(browser.areaBag, nullptr);
        VString url;
        EXPECT_TRUE(browser.areaBag->GetString(VValueBag::StKey("url"), url));
        EXPECT_EQ(url.ToStdString(), "vURL");

        const lienobj& entry = *ObjRecord<lienobj>(chain[15]);
        ASSERT_NE(entry.entryAttributes, nullptr);
        const saisieatt& attributes = **entry.entryAttributes;
        EXPECT_EQ(attributes.choiceList, 3);
        EXPECT_EQ(attributes.requiredList, -1);
        EXPECT_EQ(attributes.excludedList, 7);
        EXPECT_EQ(attributes.enterable, 0);
        EXPECT_EQ(attributes.multipleSelection, 1);
        EXPECT_EQ(attributes.choiceSaveMode & 0xFFFF, 2);
        const auto* raw = reinterpret_cast<const uint8_t*>(&attributes);
        double low = 0;
        std::memcpy(&low, raw + 12, sizeof low);
        EXPECT_EQ(low, 1.5);
        int16_t date[3];
        std::memcpy(date, raw + 24, sizeof date);
        EXPECT_EQ(std::vector<int>({date[0], date[1], date[2]}), std::vector<int>({1, 2, 2000}));
        EXPECT_EQ(entry.defaultValue.ToStdString(), "Hi");
        // The formula of its variable replaces the name of its chunk.
        EXPECT_NE(FormulaText().find("vOther"), std::string::npos);
        EXPECT_EQ(entry.dataSource.ToStdString(), FormulaText());

        const writeobj& document = *ObjRecord<writeobj>(chain[16]);
        EXPECT_EQ(document.type, kObjType_StyledArea);
        EXPECT_EQ(document.dataSource.ToStdString(), "vDoc");
        EXPECT_EQ(document.methodID, 33);
        ASSERT_NE(document.entryAttributes, nullptr);
        EXPECT_EQ((*document.entryAttributes)->enterable, 0);
        EXPECT_EQ(document.contextMenu, 1);   // the default of what the settings leave out
        EXPECT_EQ(entry.entryFilter.ToStdString(), "&9");

        // What the structure check sees of them.
        std::vector<VBinaryFormObject> objects;
        bool complete = false;
        ASSERT_TRUE(ReadBinaryFormObjects(bytes.data(), bytes.size(), nullptr, nullptr, objects, complete));
        EXPECT_TRUE(complete);
        ASSERT_EQ(objects.size(), 18u);
        EXPECT_EQ(objects[16].methodID, 33);
        EXPECT_EQ(objects[15].choiceList, 3);
        EXPECT_EQ(objects[15].excludedList, 7);
        ASSERT_GE(objects[15].attributesOffset, 0);
        EXPECT_EQ(bytes[size_t(objects[15].attributesOffset) + (big ? 1 : 0)], 3);
        EXPECT_EQ(objects[13].kind, 37);
        EXPECT_EQ(objects[13].methodID, 88);
        EXPECT_EQ(objects[13].columnMethods, std::vector<int32_t>{99});
        EXPECT_EQ(objects[14].methodID, 44);
        EXPECT_EQ(objects[17].kind, 9);
        EXPECT_EQ(objects[17].name.ToStdString(), "matrix");
        EXPECT_EQ(objects[0].kind, 14);
        EXPECT_EQ(objects[0].variable.ToStdString(), "bOK");
        EXPECT_EQ(objects[0].methodID, 55);
        ASSERT_GE(objects[0].methodOffset, 0);
        const uint8_t* at = bytes.data() + objects[0].methodOffset;
        EXPECT_EQ(big ? at[3] : at[0], 55);
        EXPECT_EQ(objects[8].kind, 100);
        EXPECT_EQ(objects[8].methodID, 66);
        EXPECT_EQ(objects[9].kind, 11);
        EXPECT_EQ(objects[9].methodID, 77);
        ASSERT_GE(objects[9].methodOffset, 0);
        at = bytes.data() + objects[9].methodOffset;
        EXPECT_EQ(big ? at[3] : at[0], 77);
        EXPECT_EQ(objects[11].kind, 5);
        EXPECT_TRUE(objects[11].pictureKept);
        EXPECT_EQ(objects[12].kind, 6);
        EXPECT_EQ(objects[12].pictureNumber, -1);
        EXPECT_EQ(objects[12].pictureURL.ToStdString(), "");
    }
}

// The font chunk of older forms sets the font of the objects after it: a
// chunk of 8 bytes names no style sheet, justification 10 reads as 0 and a
// size of 0 as 12.
TEST(BinaryFormReader, OlderFontChunksGiveTheFontOfTheObjectsAfterThem)
{
    struct Case {
        std::vector<int> words;
        int size, justification, face, sheet, height;
    } const cases[] = {
        {{3, 14, 10, 1 | 8, -1, 16}, 14, 0, 1, -1, 16},
        {{3, 0, 1, 2}, 12, 1, 2, -1, 0},
        {{3, 9, 2, 0, 5}, 9, 2, 0, 5, 0},
    };
    for (const Case& c : cases) {
        for (bool big : {false, true}) {
            Writer layo{big, {}};
            layo.Id("LAYO");
            Writer pages{big, {}};
            pages.N(1, 2);
            layo.Chunk("PAG#", pages);
            Writer font{big, {}};
            for (int word : c.words)
                font.N(uint16_t(int16_t(word)), 2);
            layo.Chunk("FONT", font);
            Writer text{big, {}};
            Bounds(text, 0, 0, 10, 10);
            text.b.insert(text.b.end(), 9, 0);
            text.N(0, 4);
            layo.Chunk("TEXT", text);
            Writer doc{big, {}};
            doc.Chunk("FORM", layo);
            FormHolder holder{Read(doc.b)};
            ASSERT_NE(holder.form, nullptr);
            const std::vector<obj**> chain = Chain(holder.form, 0);
            ASSERT_EQ(chain.size(), 1u);
            const VLayoutObjectFontSpec& spec = ObjRecord<texte>(chain[0])->font;
            EXPECT_EQ(std::vector<int>({spec.GetSize(), int(spec.GetJustification()), spec.GetFace(),
                                        int(spec.GetStyleSheetID()), spec.GetHeight()}),
                      std::vector<int>({c.size, c.justification, c.face, c.sheet, c.height}))
                << c.words.size() << " words, " << (big ? "big" : "little");
        }
    }
}

// Damaged variable objects, subforms and pictures are refused.
// The default values of a list in the toolbox's stream form (a count and
// UTF-16 units) are read in the form's byte order.
TEST(BinaryFormReader, DefaultValuesOfTheStreamFormReadInEitherByteOrder)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        Writer layo = LayoutOfOnePage(big);
        VarSpec list;
        list.name = "colours";
        list.variable = "aColours";
        list.subtype = 26;
        layo.Chunk("VAR ", VarChunk(big, list));
        Writer values{big, {}};
        const std::u16string text = u"Red\rBl\u00e9";
        values.N(uint32_t(text.size()), 4);
        for (char16_t c : text)
            values.N(uint16_t(c), 2);
        layo.Chunk("DfSt", values);
        int32_t error = 1;
        FormHolder holder{Read(StoredLayout(layo), &error)};
        ASSERT_NE(holder.form, nullptr) << error;
        const std::vector<obj**> chain = Chain(holder.form, 1);
        ASSERT_EQ(chain.size(), 1u);
        EXPECT_EQ(ObjRecord<lienobj>(chain[0])->defaultValues.ToStdString(), "Red\rBl\xc3\xa9");
    }
}

TEST(BinaryFormReader, DamagedVariablesSubformsAndPicturesAreRefused)
{
    auto form = [](const char(&inTag)[5], const Writer& inChunk) {
        Writer layo{false, {}};
        layo.Id("LAYO");
        Writer pages{false, {}};
        pages.N(1, 2);
        layo.Chunk("PAG#", pages);
        layo.Chunk(inTag, inChunk);
        Writer doc{false, {}};
        doc.Chunk("FORM", layo);
        return doc.b;
    };
    Writer nameBlock = VarChunk(false, VarSpec());
    nameBlock.b[8 + 2 + 6 + 2] = 200;   // a name block past the chunk
    nameBlock.b.resize(8 + 2 + 6 + 2 + 1 + 20);
    Writer cutBlock = VarChunk(false, VarSpec());
    cutBlock.b.resize(8 + 2 + 6 + 2 + 1 + 8 + 10);   // inside the fixed block
    Writer cutSubform = SubformChunk(false, 0, 0);
    cutSubform.b.resize(cutSubform.b.size() - 2);   // inside the list form name
    Writer picture{false, {}};
    Bounds(picture, 0, 0, 1, 1);
    picture.N(0x7FFFFFF0u, 4);
    Writer library{false, {}};
    Bounds(library, 0, 0, 1, 1);
    library.N(1, 2);
    library.N(9, 1);   // a name of 9 bytes with 2
    library.N('a', 1);
    library.N('b', 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t error;
    } const cases[] = {
        {"a variable name block past its chunk", form("VAR ", nameBlock), kIFFShortChunk},
        {"a variable cut in its fixed block", form("VAR ", cutBlock), kIFFShortChunk},
        {"a subform cut in a form name", form("MULT", cutSubform), kIFFShortChunk},
        {"a picture longer than its chunk", form("PICT", picture), kIFFShortChunk},
        {"a library picture name past its chunk", form("SPIC", library), kIFFShortChunk},
    };
    for (const Case& c : cases) {
        int32_t error = 0;
        FormHolder holder{Read(c.bytes, &error)};
        EXPECT_EQ(holder.form, nullptr) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

// A settings chunk that ends after the event flags leaves the run-time
// defaults; a settings chunk before a version of 1 or less keeps only the
// default events.
TEST(BinaryFormReader, StringFlagsReadAsAWordInEitherByteOrder)
{
    // Flags 15 say every text is UTF-8, as a word in the form's own order.
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        Writer layo{big, {}};
        layo.Id("LAYO");
        Vers(layo, 6, 15);
        Writer flags{big, {}};
        flags.N(0, 1);
        flags.N(0, 4);
        for (int v : {0, 100, 0, 100, 0, 0})
            flags.N(uint16_t(v), 2);
        flags.N(3, 1);
        flags.N(0, 2);
        PString(flags, "");
        PString(flags, "Fen\xc3\xaatre");
        layo.Chunk("FLAG", flags);
        Writer pages{big, {}};
        pages.N(1, 2);
        layo.Chunk("PAG#", pages);
        Writer rect{big, {}};
        Bounds(rect, 0, 0, 10, 10);
        ShapeTail(rect, "Badge\xc3\xa9", 0, 0, 0, 0);
        layo.Chunk("RECT", rect);
        Writer doc{big, {}};
        doc.Chunk("FORM", layo);
        FormHolder holder{Read(doc.b)};
        ASSERT_NE(holder.form, nullptr);
        EXPECT_EQ(ObjRecord<debut>(holder.form)->windowTitle.ToStdString(), "Fen\xc3\xaatre");
        const std::vector<obj**> chain = Chain(holder.form, 0);
        ASSERT_EQ(chain.size(), 1u);
        EXPECT_EQ((*chain[0])->name.ToStdString(), "Badge\xc3\xa9");
    }
}

TEST(BinaryFormReader, ShortSettingsChunkGivesTheRunTimeDefaults)
{
    Writer layo{false, {}};
    layo.Id("LAYO");
    Writer flags{false, {}};
    flags.N(0, 1);
    flags.N(0x2u, 4);
    layo.Chunk("FLAG", flags);
    Writer pages{false, {}};
    pages.N(1, 2);
    layo.Chunk("PAG#", pages);
    Writer doc{false, {}};
    doc.Chunk("FORM", layo);
    FormHolder holder{Read(doc.b)};
    ASSERT_NE(holder.form, nullptr);
    const debut& header = *ObjRecord<debut>(holder.form);
    EXPECT_EQ(std::vector<int>(
                  {header.minWidth, header.maxWidth, header.minHeight, header.maxHeight, header.sizeX, header.sizeY}),
              std::vector<int>({-5, 32767, -5, 32767, -5, -5}));
    EXPECT_TRUE(header.windowTitle.IsEmpty());
    EXPECT_FALSE(header.inheritedFormName.has_value());
    EXPECT_EQ(header.events.IsSet(1), (DfltLayoutScriptFlags() & 2u) != 0);

    // The empty form a repair makes reads as pages 0 and 1, empty.
    const std::vector<uint8_t> made = MakeEmptyBinaryForm();
    ASSERT_GE(made.size(), 4u);
    EXPECT_EQ(std::string(made.begin(), made.begin() + 4), "MROF");
    FormHolder empty{Read(made)};
    ASSERT_NE(empty.form, nullptr);
    EXPECT_EQ(ObjRecord<debut>(empty.form)->lastPage, 1);
    EXPECT_TRUE(Chain(empty.form, 0).empty() && Chain(empty.form, 1).empty());

    // Without a page table, and with a table of page 0 only, the form
    // still has its pages 0 and 1, empty.
    for (int last : {-1, 0}) {
        Writer bare{false, {}};
        bare.Id("LAYO");
        if (last == 0) {
            Writer table{false, {}};
            table.N(0, 2);
            bare.Chunk("PAG#", table);
        }
        Writer empty{false, {}};
        empty.Chunk("FORM", bare);
        FormHolder none{Read(empty.b)};
        ASSERT_NE(none.form, nullptr) << last;
        EXPECT_EQ(ObjRecord<debut>(none.form)->lastPage, 1);
        EXPECT_TRUE(Chain(none.form, 1).empty());
    }
}

// Each damage is refused with its code and nothing is read past the bytes.
TEST(BinaryFormReader, DamagedFormsAreRefused)
{
    using Edit = std::function<void(Writer&)>;
    auto form = [](const Edit& inBody, const char(&inKind)[5] = "LAYO") {
        Writer layo{false, {}};
        layo.Id(inKind);
        inBody(layo);
        Writer doc{false, {}};
        doc.Chunk("FORM", layo);
        return doc.b;
    };
    auto pages = [](Writer& ioForm, int inLast) {
        Writer w{false, {}};
        w.N(uint16_t(inLast), 2);
        ioForm.Chunk("PAG#", w);
    };
    auto rect = [](Writer& ioForm) {
        Writer w{false, {}};
        Bounds(w, 0, 0, 10, 10);
        ioForm.Chunk("RECT", w);
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t error;
    };
    std::vector<uint8_t> truncated = form([&](Writer& f) {
        pages(f, 1);
        rect(f);
    });
    truncated.resize(truncated.size() - 3);
    std::vector<uint8_t> deep = form([&](Writer& f) {
        pages(f, 1);
        Writer inner{false, {}};
        inner.Id("OBJG");
        for (int i = 0; i < 40; ++i) {
            Writer outer{false, {}};
            outer.Id("OBJG");
            outer.Chunk("FORM", inner);
            inner = outer;
        }
        f.Chunk("FORM", inner);
    });
    const Case cases[] = {
        {"seven bytes", {'M', 'R', 'O', 'F', 0, 0, 0}, kIFFNotIFF},
        {"not a chunk file", {'J', 'U', 'N', 'K', 4, 0, 0, 0, 'L', 'A', 'Y', 'O'}, kIFFNotIFF},
        {"another kind of document", form([&](Writer& f) { pages(f, 1); }, "LBOX"), kIFFBadForm},
        {"an object before the page table", form([&](Writer& f) {
             rect(f);
             pages(f, 1);
         }),
         kIFFBadForm},
        {"a page table of a negative count", form([&](Writer& f) { pages(f, -1); }), kIFFBadForm},
        {"a second page table", form([&](Writer& f) {
             pages(f, 1);
             pages(f, 1);
         }),
         kIFFBadForm},
        {"objects past the last page", form([&](Writer& f) {
             pages(f, 1);
             Writer end{false, {}};
             end.N(0, 2);
             f.Chunk("PAGE", end);
             f.Chunk("PAGE", end);
             rect(f);
         }),
         kIFFBadForm},
        {"a cut object", form([&](Writer& f) {
             pages(f, 1);
             Writer w{false, {}};
             w.N(0, 2);
             f.Chunk("RECT", w);
         }),
         kIFFShortChunk},
        {"a text longer than its chunk", form([&](Writer& f) {
             pages(f, 1);
             Writer w{false, {}};
             Bounds(w, 0, 0, 1, 1);
             w.b.insert(w.b.end(), 9, 0);
             w.N(0x7FFFFFF0u, 4);
             f.Chunk("TEXT", w);
         }),
         kIFFShortChunk},
        {"a description bag longer than its chunk", form([&](Writer& f) {
             Writer w{false, {}};
             w.N(1000, 4);
             f.Chunk("draw", w);
             pages(f, 1);
         }),
         kIFFShortChunk},
        {"event flags longer than their chunk", form([&](Writer& f) {
             Writer w = FullFlags(false);
             w.b.resize(1 + 4 + 12 + 3 + 7 + 12 + 4 + 2 + 5);   // up to the length of the event flags
             w.N(400, 4);
             f.Chunk("FLAG", w);
             pages(f, 1);
         }),
         kIFFBadIFF},
        {"a field whose help tip runs past its chunk", form([&](Writer& f) {
             pages(f, 1);
             Writer w = FieldChunk(false);
             // Cut the chunk inside the tip's text, after its count.
             const std::vector<uint8_t> tip = {0xFF, 0xFF, 3, 0, 'T', 0};
             auto at = std::search(w.b.begin(), w.b.end(), tip.begin(), tip.end());
             w.b.erase(at + 6, w.b.end());
             f.Chunk("FILD", w);
         }),
         kIFFShortChunk},
        {"a document cut short", truncated, kIFFBadIFF},
        {"groups nested too deep", deep, kIFFBadForm},
    };
    for (const Case& c : cases) {
        int32_t error = 0;
        FormHolder holder{Read(c.bytes, &error)};
        EXPECT_EQ(holder.form, nullptr) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

// ---------------------------------------------------------------------------
// A form of a binary structure, opened by name and run

namespace {

class BinaryDatabaseForms : public ::testing::Test {
protected:
    // The screen handler draws the group box, as in the application.
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        fRoot = fs::temp_directory_path() / ("binary_forms_" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        fs::create_directories(fRoot / "home");
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::setenv(name, (fRoot / "home").c_str(), 1);
        std::ofstream(fRoot / "def.xml") << "<base name=\"Bin\"><table name=\"Person\"><field name=\"ID\" type=\"4\"/>"
                                            "</table></base>";
        fStructure = AdoptRef(new VFile(VFilePath(VString((fRoot / "Bin.8ZB").c_str()))));
        fData = AdoptRef(new VFile(VFilePath(VString((fRoot / "Bin.8ZD").c_str()))));
        auto definition = AdoptRef(new VFile(VFilePath(VString((fRoot / "def.xml").c_str()))));
        ASSERT_TRUE(CreateDatabaseStructureFromDefinition(fStructure.Get(), definition.Get(), nullptr, false));
        VErrorContext::Current().Clear();
        InstallBinaryFormModel();
    }
    void TearDown() override
    {
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
        fs::remove_all(fRoot);
    }
    V8ZDatabase_application* Open()
    {
        SetHostDatabase(nullptr);
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetStructureFileToOpen(fStructure.Get(), false);
        params->SetDataFileToOpen(fData.Get(), true);
        return V8ZDatabase_application_impl::Open(params.Get(), false, true);
    }
    fs::path fRoot;
    VRefPtr<VFile> fStructure, fData;
};

}   // namespace

TEST_F(BinaryDatabaseForms, AFormOfTheProjectListOpensByNameRunsAndDraws)
{
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    const std::vector<uint8_t> stored = FixtureForm(true);   // saved on a machine of the other byte order
    CPseudoResContainer* store = db->GetFirstResourceContainer();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(
        store->AddResData(stored.data(), int32_t(stored.size()), kFormResourceTypeFO8Z, 301, nullptr, nullptr, true),
        0);
    auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
    ASSERT_NE(project, nullptr);
    rform record{};
    VFormList_resource::SetLegacyName(record, VString("Card"));
    record.formKind = 1;
    ASSERT_TRUE(project->AddFormWithLegacyInfo(301, record, nullptr));

    EXPECT_EQ(VJSONFormLoader::CreateFormInfo(db, nullptr, nullptr, VString("Missing")), nullptr);
    VRefPtr<VFormInfo> info = AdoptRef(VJSONFormLoader::CreateFormInfo(db, nullptr, nullptr, VString("Card")));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetFormID(), 301);
    EXPECT_EQ(info->GetType(), 1);
    auto* form = const_cast<VJSONForm*>(info->GetJSONForm());
    ASSERT_NE(form, nullptr);

    VFormContext_runtime context(db, nullptr, nullptr);
    ASSERT_TRUE(context.LoadForm(form));
    EXPECT_EQ(context.GetPageCount(), 1);
    for (const char* name :
         {"frame", "slash", "greeting", "idField", "sheet", "bareSheet", "cluster", "disc", "framebox"})
        EXPECT_NE(context.FindObjectByName(VString(name)), nullptr) << name;
    // The field object names its field through the database.
    VFormObject_runtime* field = context.FindObjectByName(VString("idField"));
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->GetActiveRecord(), nullptr);
    EXPECT_EQ(field->GetActiveRecord()->dataSource.ToStdString(), "[Person]ID");
    EXPECT_EQ(context.GetHeader()->windowTitle.ToStdString(), "Card window");

    // The static text and the group box title are drawn.
    VRecordingGraphicContext log;
    context.DrawRegion(&log, VRegion(VRect{0, 0, 400, 300}));
    std::string texts;
    for (const std::string& line : log.GetLines())
        if (line.rfind("text", 0) == 0)
            texts += line + "\n";
    EXPECT_NE(texts.find("Hello"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Box"), std::string::npos) << texts;

    // A stored form that does not read leaves its form unloadable.
    ASSERT_EQ(store->AddResData("MROF\4\0\0\0LAYO", 12, kFormResourceTypeFO8Z, 302, nullptr, nullptr, true), 0);
    VFormList_resource::SetLegacyName(record, VString("Broken"));
    ASSERT_TRUE(project->AddFormWithLegacyInfo(302, record, nullptr));
    VRefPtr<VFormInfo> broken = AdoptRef(VJSONFormLoader::CreateFormInfo(db, nullptr, nullptr, VString("Broken")));
    ASSERT_TRUE(broken);
    VFormContext_runtime unloaded(db, nullptr, nullptr);
    EXPECT_FALSE(unloaded.LoadForm(const_cast<VJSONForm*>(broken->GetJSONForm())));
    VErrorContext::Current().Clear();
}

// A static text whose older font names a style sheet of the database's
// "StlN" resource draws in the sheet's font and size, not in the font its
// chunk gives, in either byte order of the form.
TEST_F(BinaryDatabaseForms, ATextOfAStyleSheetDrawsInTheSheetsFont)
{
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    CPseudoResContainer* store = db->GetFirstResourceContainer();
    ASSERT_NE(store, nullptr);
    // The style sheets as the store keeps them: sheet 4, "Caption", in
    // DejaVu Serif 16 bold on this platform.
    VValueBag sheets;
    VRefPtr<VValueBag> sheet = AdoptRef(new VValueBag);
    (void)sheet->SetLong(VValueBag::StKey("id"), 4);
    (void)sheet->SetString(VValueBag::StKey("name"), VString("Caption"));
    VRefPtr<VValueBag> info = AdoptRef(new VValueBag);
    (void)info->SetString(VValueBag::StKey("fontname"), VString("DejaVu Serif"));
    (void)info->SetLong(VValueBag::StKey("size"), 16);
    (void)info->SetLong(VValueBag::StKey("face"), 1);
    (void)sheet->AddElement(VValueBag::StKey("info_OSX"), info.Get());
    (void)sheets.AddElement(VValueBag::StKey("stylesheet"), sheet.Get());
    VPtrStream stream;
    ASSERT_EQ(stream.OpenWriting(), VE_OK);
    ASSERT_EQ(sheets.WriteToStream(&stream), VE_OK);
    ASSERT_EQ(stream.CloseWriting(), VE_OK);
    ASSERT_EQ(store->AddResData(stream.GetDataPtr(), int32_t(stream.GetDataSize()),
                                VStyleSheetManager_resource::kResourceType, 128, nullptr, nullptr, true),
              0);
    InitDesignManagers(db);

    auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
    ASSERT_NE(project, nullptr);
    int32_t id = 400;
    for (bool bagForm : {false, true})
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::string(big ? "big-endian" : "little-endian") + (bagForm ? ", font bag" : ", older font"));
            Writer layo{big, {}};
            layo.Id("LAYO");
            Writer pages{big, {}};
            pages.N(1, 2);
            layo.Chunk("PAG#", pages);
            Writer page{big, {}};
            page.N(0, 2);
            layo.Chunk("PAGE", page);
            if (bagForm) {
                VValueBag bag;
                (void)bag.SetString(VValueBag::StKey("font_name"), VString("DejaVu Sans"));
                (void)bag.SetLong(VValueBag::StKey("font_size"), 9);
                (void)bag.SetLong(VValueBag::StKey("font_stylesheet"), 4);
                BagChunk(layo, "font", bag);
            } else {
                Writer font{big, {}};
                for (int word : {3, 9, 0, 0, 4, 0})   // font 3 in 9 points, sheet 4
                    font.N(uint16_t(int16_t(word)), 2);
                layo.Chunk("FONT", font);
            }
            Writer text{big, {}};
            Bounds(text, 10, 10, 60, 200);
            text.b.insert(text.b.end(), 8, 0);
            text.N(0, 1);
            text.N(7, 4);
            for (char c : std::string("Sheeted"))
                text.N(uint8_t(c), 1);
            PString(text, "caption");
            text.N(0, 1);
            layo.Chunk("TEXT", text);
            Writer doc{big, {}};
            doc.Chunk("FORM", layo);
            ++id;
            ASSERT_EQ(store->AddResData(doc.b.data(), int32_t(doc.b.size()), kFormResourceTypeFO8Z, id, nullptr,
                                        nullptr, true),
                      0);
            rform record{};
            const VString name(("Sheet" + std::to_string(id)).c_str());
            VFormList_resource::SetLegacyName(record, name);
            record.formKind = 1;
            ASSERT_TRUE(project->AddFormWithLegacyInfo(id, record, nullptr));
            VRefPtr<VFormInfo> formInfo = AdoptRef(VJSONFormLoader::CreateFormInfo(db, nullptr, nullptr, name));
            ASSERT_TRUE(formInfo);
            VFormContext_runtime context(db, nullptr, nullptr);
            ASSERT_TRUE(context.LoadForm(const_cast<VJSONForm*>(formInfo->GetJSONForm())));
            VRecordingGraphicContext log;
            context.DrawRegion(&log, VRegion(VRect{0, 0, 400, 300}));
            std::string fonts;
            for (const std::string& line : log.GetLines())
                if (line.rfind("font", 0) == 0 || line.rfind("text", 0) == 0)
                    fonts += line + "\n";
            EXPECT_NE(fonts.find("font=\"DejaVu Serif\"/16/" + std::to_string(kFontFaceBold)), std::string::npos)
                << fonts;
            EXPECT_NE(fonts.find("Sheeted"), std::string::npos) << fonts;
        }
    DropDesignLists(db);
}

// Objects built from the records of a binary form, which have no JSON
// definition, describe themselves to the language: their "type" comes from
// their kind of object, shapes describe neither appearance nor events, and
// the rectangle comes first.
TEST_F(BinaryDatabaseForms, ObjectsOfABinaryFormDescribeThemselvesByTheirKind)
{
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    const std::vector<uint8_t> stored = FixtureForm(false);
    CPseudoResContainer* store = db->GetFirstResourceContainer();
    ASSERT_EQ(
        store->AddResData(stored.data(), int32_t(stored.size()), kFormResourceTypeFO8Z, 301, nullptr, nullptr, true),
        0);
    auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
    ASSERT_NE(project, nullptr);
    rform record{};
    VFormList_resource::SetLegacyName(record, VString("Card"));
    ASSERT_TRUE(project->AddFormWithLegacyInfo(301, record, nullptr));
    VRefPtr<VFormInfo> info = AdoptRef(VJSONFormLoader::CreateFormInfo(db, nullptr, nullptr, VString("Card")));
    ASSERT_TRUE(info);
    InstallFormRuntimeCommands();
    interp_test::Harness harness;
    VFormContext_runtime context(db, nullptr, &harness.Context());
    ASSERT_TRUE(context.LoadForm(const_cast<VJSONForm*>(info->GetJSONForm())));
    struct Case {
        const char* fName;
        const char* fType;
        bool fAppearance;   // a "borderStyle" key
    } kCases[] = {
        {"frame", "rectangle", false},   {"slash", "line", false},   {"disc", "oval", false},
        {"framebox", "groupBox", false}, {"greeting", "text", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fName);
        context.PushFormEvent(1, nullptr);
        const int error =
            harness.Run(std::string("vJSON:=Json stringify(_8Z OBJECT Get description(\"") + c.fName + "\"))");
        context.PopFormEvent();
        ASSERT_EQ(error, 0);
        const std::string json = harness.Text("vJSON");
        VJSONValue described;
        ASSERT_EQ(VJSONImporter::ParseString(VString(json.c_str()), described), VE_OK) << json;
        ASSERT_NE(described.GetObject(), nullptr) << json;
        EXPECT_EQ(json.rfind("{\"left\":", 0), 0u) << json;
        VString type;
        EXPECT_TRUE(described.GetObject()->GetPropertyAsString(VString("type"), type)) << json;
        EXPECT_EQ(type.ToStdString(), c.fType);
        EXPECT_EQ(described.GetObject()->HasProperty(VString("borderStyle")), c.fAppearance) << json;
        EXPECT_FALSE(described.GetObject()->HasProperty(VString("events"))) << json;
    }
}

// The form method and the field's method are the database's methods of the
// numbers their records give: they are registered under the form's method
// paths; an object without a method gets none.
TEST_F(BinaryDatabaseForms, MethodsOfTheFormAndItsObjectsComeByNumber)
{
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    auto* repository = dynamic_cast<V8ZRepository_resource*>(db->GetRepository());
    ASSERT_NE(repository, nullptr);
    int32_t formMethod = 0, fieldMethod = 0;
    ASSERT_EQ(repository->CreateCommentMethod(VString("card form"), formMethod), 0);
    ASSERT_EQ(repository->CreateCommentMethod(VString("card field"), fieldMethod), 0);
    const std::vector<uint8_t> stored = FixtureForm(false, fieldMethod);
    CPseudoResContainer* store = db->GetFirstResourceContainer();
    ASSERT_EQ(
        store->AddResData(stored.data(), int32_t(stored.size()), kFormResourceTypeFO8Z, 301, nullptr, nullptr, true),
        0);
    auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
    ASSERT_NE(project, nullptr);
    rform record{};
    VFormList_resource::SetLegacyName(record, VString("Card"));
    record.methodID = formMethod;
    ASSERT_TRUE(project->AddFormWithLegacyInfo(301, record, nullptr));
    VRefPtr<VFormInfo> info = AdoptRef(VJSONFormLoader::CreateFormInfo(db, nullptr, nullptr, VString("Card")));
    ASSERT_TRUE(info);

    interp_test::Harness harness;
    VFormContext_runtime context(db, nullptr, &harness.Context());
    ASSERT_TRUE(context.LoadForm(const_cast<VJSONForm*>(info->GetJSONForm())));
    VDBLanguageRoot* root = VDBLanguageRoot::GetRootOf(&harness.Context());
    ASSERT_NE(root, nullptr);
    ASSERT_NE(context.GetFormMethod(), nullptr);
    EXPECT_TRUE(AdoptRef(root->RetainMethod(context.GetFormMethod()->GetPath())));
    VFormObject_runtime* field = context.FindObjectByName(VString("idField"));
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->GetScript(), nullptr);
    EXPECT_TRUE(AdoptRef(root->RetainMethod(field->GetScript()->GetPath())));
    EXPECT_NE(field->GetScript()->GetPath(), context.GetFormMethod()->GetPath());
    EXPECT_EQ(context.FindObjectByName(VString("frame"))->GetScript(), nullptr);
}

// A form of variable objects runs: its button, lists, subform and pictures
// become objects of the running form, and the button's method is the
// database's method of its number.
TEST_F(BinaryDatabaseForms, VariableObjectsRunWithTheirMethods)
{
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    auto* repository = dynamic_cast<V8ZRepository_resource*>(db->GetRepository());
    ASSERT_NE(repository, nullptr);
    int32_t buttonMethod = 0;
    ASSERT_EQ(repository->CreateCommentMethod(VString("the button"), buttonMethod), 0);
    std::vector<uint8_t> stored = ControlsForm(true);
    // The button's method number is the one just made (the first object's
    // method field holds 55).
    std::vector<VBinaryFormObject> objects;
    bool complete = false;
    ASSERT_TRUE(ReadBinaryFormObjects(stored.data(), stored.size(), nullptr, nullptr, objects, complete));
    for (int i = 0; i < 4; ++i)
        stored[size_t(objects[0].methodOffset) + size_t(i)] = uint8_t(uint32_t(buttonMethod) >> (8 * (3 - i)));
    CPseudoResContainer* store = db->GetFirstResourceContainer();
    ASSERT_EQ(
        store->AddResData(stored.data(), int32_t(stored.size()), kFormResourceTypeFO8Z, 311, nullptr, nullptr, true),
        0);
    auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
    ASSERT_NE(project, nullptr);
    rform record{};
    VFormList_resource::SetLegacyName(record, VString("Controls"));
    ASSERT_TRUE(project->AddFormWithLegacyInfo(311, record, nullptr));
    VRefPtr<VFormInfo> info = AdoptRef(VJSONFormLoader::CreateFormInfo(db, nullptr, nullptr, VString("Controls")));
    ASSERT_TRUE(info);

    interp_test::Harness harness;
    VFormContext_runtime context(db, nullptr, &harness.Context());
    ASSERT_TRUE(context.LoadForm(const_cast<VJSONForm*>(info->GetJSONForm())));
    for (const char* name : {"button", "r0", "r1", "lone0", "colours", "area", "sub", "kept", "logo", "list", "browser",
                             "entry", "doc", "matrix"})
        EXPECT_NE(context.FindObjectByName(VString(name)), nullptr) << name;
    // The picture no codec reads shows the placeholder: framed white, its
    // message in red.
    {
        VRecordingGraphicContext log;
        context.DrawRegion(&log, VRegion(VRect{0, 0, 40, 40}));
        std::string lines;
        for (const std::string& line : log.GetLines())
            lines += line + "\n";
        EXPECT_NE(lines.find("color=#FF0000FF"), std::string::npos) << lines;
        EXPECT_NE(lines.find("fill-color #FFFFFFFF"), std::string::npos) << lines;
    }
    VFormObject_runtime* button = context.FindObjectByName(VString("button"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetScript(), nullptr);
    VDBLanguageRoot* root = VDBLanguageRoot::GetRootOf(&harness.Context());
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(AdoptRef(root->RetainMethod(button->GetScript()->GetPath())));
    ASSERT_NE(button->GetActiveRecord(), nullptr);
    EXPECT_EQ(button->GetActiveRecord()->dataSource.ToStdString(), "bOK");
    VErrorContext::Current().Clear();
}

// A form with list boxes of the older layout runs: the list box becomes a
// running list box over its arrays and draws their values under its
// column headers.
TEST_F(BinaryDatabaseForms, OlderListBoxesRunAndShowTheirArrays)
{
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    const std::vector<uint8_t> stored = OlderListBoxForm(true);
    CPseudoResContainer* store = db->GetFirstResourceContainer();
    ASSERT_EQ(
        store->AddResData(stored.data(), int32_t(stored.size()), kFormResourceTypeFO8Z, 321, nullptr, nullptr, true),
        0);
    auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
    ASSERT_NE(project, nullptr);
    rform record{};
    VFormList_resource::SetLegacyName(record, VString("People"));
    ASSERT_TRUE(project->AddFormWithLegacyInfo(321, record, nullptr));
    VRefPtr<VFormInfo> info = AdoptRef(VJSONFormLoader::CreateFormInfo(db, nullptr, nullptr, VString("People")));
    ASSERT_TRUE(info);

    interp_test::Harness harness;
    ASSERT_EQ(harness.Run("Declare text array(aNames;3)\naNames{1}:=\"Cleo\"\naNames{2}:=\"Abe\"\naNames{3}:=\"Dan\"\n"
                          "Declare longint array(aAges;3)\naAges{1}:=31\naAges{2}:=42\naAges{3}:=53"),
              0);
    VFormContext_runtime context(db, nullptr, &harness.Context());
    ASSERT_TRUE(context.LoadForm(const_cast<VJSONForm*>(info->GetJSONForm())));
    auto* grid = dynamic_cast<VFormListBox*>(context.FindObjectByName(VString("people")));
    ASSERT_NE(grid, nullptr);
    for (const char* name : {"after", "short", "caption", "bare", "ring"})
        EXPECT_NE(context.FindObjectByName(VString(name)), nullptr) << name;
    context.Synchronize();
    ASSERT_EQ(grid->GetColumnCount(), 2);
    ASSERT_NE(grid->GetGridView(), nullptr);
    EXPECT_EQ(grid->GetGridView()->GetRowCount(), 3);

    VRecordingGraphicContext log;
    context.DrawRegion(&log, VRegion(VRect{0, 0, 400, 300}));
    std::string texts;
    for (const std::string& line : log.GetLines())
        if (line.rfind("text", 0) == 0)
            texts += line + "\n";
    for (const char* shown : {"Name", "Cleo", "Dan", "42"})
        EXPECT_NE(texts.find(shown), std::string::npos) << shown << "\n" << texts;
    VErrorContext::Current().Clear();
}
