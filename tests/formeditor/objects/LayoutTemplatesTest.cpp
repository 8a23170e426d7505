// The object templates of binary forms: a text made the template gives new
// texts its size and font at their own place; the templates kept in the
// preferences decode (base64 -d) to a "Tmpl" form the separate chunk
// walker reads, in the order of their classes; damaged stored templates
// change none; the last object of a class read is its template; a short
// version chunk of format 5 reads names as UTF-8 and texts in the Mac
// character set.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "prefs/V8ZIUPrefsKeys.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/objects/document/detail/VIFFObjectTemplates.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/IFFChunks.h"
#include "tests/importexport/RunProgram.h"
#include "toolbox/tasks/VPreferences.h"

namespace {

using Bytes = std::vector<uint8_t>;

ovak::VRefPtr<ovak::VValueBag> FontBag(const char* inName, int inSize)
{
    auto bag = ovak::AdoptRef(new ovak::VValueBag());
    EXPECT_TRUE(bag->SetString(ovak::VValueBag::StKey("font_name"), ovak::VString(inName)));
    EXPECT_TRUE(bag->SetLong(ovak::VValueBag::StKey("font_size"), inSize));
    return bag;
}

std::string Bounds(const Rect& inRect)
{
    return std::to_string(inRect.top) + ',' + std::to_string(inRect.left) + ',' + std::to_string(inRect.bottom) + ',' +
           std::to_string(inRect.right);
}

// The tags of the chunk walker's lines, indented by depth.
std::string WalkTags(const std::filesystem::path& inFile, const std::filesystem::path& inDir)
{
    std::string out;
    EXPECT_EQ(ietest::RunProgram({"/usr/bin/python3", OVAK_IFF_READER, "dump", inFile.string()}, &out, inDir.string()),
              0);
    std::istringstream lines(out);
    std::string line, tags;
    std::getline(lines, line);   // the byte order
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string tag, size, rest;
        words >> tag >> size >> rest;
        tags += std::string(line.find_first_not_of(' '), ' ') + tag + (tag == "FORM" ? ' ' + rest : "") + '\n';
    }
    return tags;
}

class LayoutTemplates : public ::testing::Test {
protected:
    void SetUp() override { VIFFObjectTemplates::Clear(); }
    void TearDown() override { VIFFObjectTemplates::Clear(); }

    // A text 20 high and 80 wide in DejaVu Serif 18, made the template.
    void MakeTextTemplate(VIFFLayoutContent& ioDoc)
    {
        auto* text = static_cast<TextObject*>(ioDoc.CreateNewObject(7, Point{10, 10}, true, true));
        text->SetBounds(Rect{10, 10, 30, 90});
        text->fDescriptions.font = FontBag("DejaVu Serif", 18);
        text->SetRotation(90);
        ASSERT_TRUE(VIFFObjectTemplates::UseAsTemplate(*text));
    }
};

TEST_F(LayoutTemplates, ANewTextTakesTheTemplatesSizeAndFontAtItsOwnPlace)
{
    VIFFLayoutContent doc;
    MakeTextTemplate(doc);
    LayoutObject* made = doc.CreateNewObject(7, Point{100, 50}, true, true);
    EXPECT_EQ(Bounds(made->GetBounds()), "100,50,120,130");
    EXPECT_EQ(VIFFSizeOf(made), 18);
    EXPECT_EQ(VIFFFontOf(made), ovak::VString("DejaVu Serif"));
    EXPECT_EQ(static_cast<TextObject*>(made)->GetRotation(), 90);
    // The template's name is not taken: the new text has its own.
    EXPECT_FALSE(made->GetName().EqualToString(doc.GetFirstObject(1)->GetName()));

    // Other classes keep their defaults; a group makes no template.
    LayoutObject* rect = doc.CreateNewObject(1, Point{0, 0}, true, true);
    EXPECT_EQ(Bounds(rect->GetBounds()), "0,0,50,100");
    doc.DeselectAll();
    rect->SelectObject();
    made->SelectObject();
    GroupObject* group = doc.Group();
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(VIFFObjectTemplates::UseAsTemplate(*group));
    EXPECT_EQ(VIFFObjectTemplates::GetTemplate(*group), nullptr);
}

TEST_F(LayoutTemplates, StoredTemplatesDecodeToATemplateFormInTheOrderOfTheirClasses)
{
    VIFFLayoutContent doc;
    MakeTextTemplate(doc);
    ASSERT_TRUE(VIFFObjectTemplates::UseAsTemplate(*doc.CreateNewObject(1, Point{0, 0}, true, true)));
    ASSERT_TRUE(VIFFObjectTemplates::UseAsTemplate(*doc.CreateNewObject(9, Point{0, 0}, true, true)));
    ASSERT_TRUE(VIFFObjectTemplates::UseAsTemplate(*doc.CreateNewObject(14, Point{0, 0}, true, true)));

    auto prefs = ovak::AdoptRef(new ovak::VPreferences());
    ASSERT_TRUE(VIFFObjectTemplates::Store(*prefs));
    std::string xml;
    prefs->SaveToXML(xml);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "layout-templates";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "prefs.xml") << xml;

    // The preferences file holds the key where the editor looks for it.
    auto reread = ovak::AdoptRef(new ovak::VPreferences());
    ASSERT_EQ(reread->LoadFromXML(xml.data(), xml.size()), ovak::VE_OK);
    ovak::VString encoded;
    ASSERT_TRUE(reread->GetValue(ovak::IUPrefs::LayoutEditor::objects_template, encoded));
    std::ofstream(dir / "templates.b64") << encoded.ToStdString();
    std::string decoded;
    ASSERT_EQ(ietest::RunProgram({"/usr/bin/base64", "-d", (dir / "templates.b64").string()}, &decoded, dir.string()),
              0);
    std::ofstream(dir / "templates.iff", std::ios::binary) << decoded;
    EXPECT_EQ(WalkTags(dir / "templates.iff", dir),
              "FORM Tmpl\n"
              "  Vers\n"
              "  GRID\n"   // matrix
              "  RECT\n"   // rectangle
              "  font\n"
              "  TEXT\n"     // text
              "  VAR\n"      // variable objects
              "  Calc\n");   // the button's variable, named after it

    // Read back into empty templates: new texts take the stored template.
    VIFFObjectTemplates::Clear();
    ASSERT_TRUE(VIFFObjectTemplates::Load(*reread));
    LayoutObject* made = doc.CreateNewObject(7, Point{200, 20}, true, true);
    EXPECT_EQ(Bounds(made->GetBounds()), "200,20,220,100");
    EXPECT_EQ(VIFFSizeOf(made), 18);
}

TEST_F(LayoutTemplates, DamagedStoredTemplatesChangeNone)
{
    VIFFLayoutContent doc;
    MakeTextTemplate(doc);
    Bytes layout;
    ASSERT_EQ(doc.PackFormat(layout), kIFFOkay);
    Bytes good;
    ASSERT_EQ(VIFFObjectTemplates::Write(good), kIFFOkay);
    Bytes cut(good.begin(), good.end() - 6);
    // The header's size still claims the whole form.
    auto encode = [](const Bytes& inBytes) {
        auto prefs = ovak::AdoptRef(new ovak::VPreferences());
        std::string raw(inBytes.begin(), inBytes.end());
        static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string text;
        for (size_t i = 0; i < raw.size(); i += 3) {
            uint32_t n = uint32_t(uint8_t(raw[i])) << 16;
            if (i + 1 < raw.size())
                n |= uint32_t(uint8_t(raw[i + 1])) << 8;
            if (i + 2 < raw.size())
                n |= uint8_t(raw[i + 2]);
            text += kAlphabet[(n >> 18) & 63];
            text += kAlphabet[(n >> 12) & 63];
            text += i + 1 < raw.size() ? kAlphabet[(n >> 6) & 63] : '=';
            text += i + 2 < raw.size() ? kAlphabet[n & 63] : '=';
        }
        prefs->SetValue(ovak::IUPrefs::LayoutEditor::objects_template, ovak::VString(text.c_str()));
        return prefs;
    };
    struct Case {
        const char* label;
        ovak::VRefPtr<ovak::VPreferences> prefs;
    };
    auto notBase64 = ovak::AdoptRef(new ovak::VPreferences());
    notBase64->SetValue(ovak::IUPrefs::LayoutEditor::objects_template, ovak::VString("not*base64!"));
    const Case cases[] = {
        {"not base64", notBase64},
        {"a form, not templates", encode(layout)},
        {"cut short", encode(cut)},
        {"too short for a chunk", encode(Bytes{'F', 'O', 'R', 'M'})},
        {"nothing stored", ovak::AdoptRef(new ovak::VPreferences())},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(VIFFObjectTemplates::Load(*c.prefs)) << c.label;
        LayoutObject* made = doc.CreateNewObject(7, Point{0, 0}, true, false);
        EXPECT_EQ(VIFFSizeOf(made), 18) << c.label << ": the template was lost";
        delete made;
    }
    // The good bytes through the same encoder read.
    EXPECT_TRUE(VIFFObjectTemplates::Load(*encode(good)));
}

TEST_F(LayoutTemplates, TheLastTextReadIsTheTemplateAndShortVersionChunksGiveOlderEncodings)
{
    TextObject first, second;
    first.SetName(ovak::VString("First"));
    second.SetName(ovak::VString("Caf\xc3\xa9"));
    second._SetText(ovak::VString("\xc3\xa9"));
    second.SetBounds(Rect{0, 0, 10, 40});
    Bytes form;
    ASSERT_EQ(VIFFPackObjectForm({&first, &second}, IFF_MakeID("Tmpl"), form), kIFFOkay);
    ASSERT_EQ(VIFFObjectTemplates::Read(form.data(), form.size()), kIFFOkay);
    TextObject probe;
    ASSERT_NE(VIFFObjectTemplates::GetTemplate(probe), nullptr);
    EXPECT_EQ(VIFFObjectTemplates::GetTemplate(probe)->GetName(), second.GetName());

    // The same form with a version chunk of 2 bytes, format 5: names are
    // read as UTF-8, texts in the Mac character set (the UTF-8 bytes of
    // "é" read as two Mac characters).
    // Header, "Vers" id and size, then the object chunks as they were.
    Bytes shortVers(form.begin(), form.begin() + 20);
    const int32_t two = 2;
    std::memcpy(shortVers.data() + 16, &two, 4);
    const int16_t five = 5;
    shortVers.insert(shortVers.end(), reinterpret_cast<const uint8_t*>(&five),
                     reinterpret_cast<const uint8_t*>(&five) + 2);
    shortVers.insert(shortVers.end(), form.begin() + 24, form.end());
    int32_t size = 0;
    std::memcpy(&size, form.data() + 4, 4);
    size -= 2;
    std::memcpy(shortVers.data() + 4, &size, 4);
    ASSERT_EQ(VIFFObjectTemplates::Read(shortVers.data(), shortVers.size()), kIFFOkay);
    const auto* text = static_cast<const TextObject*>(VIFFObjectTemplates::GetTemplate(probe));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetName(), second.GetName());
    EXPECT_EQ(text->GetText(), ovak::VString("\xe2\x88\x9a\xc2\xa9"));
}

}   // namespace
