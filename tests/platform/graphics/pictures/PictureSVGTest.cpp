// SVG element operations: the element under a point (last in document
// order, or deepest), the elements meeting a rectangle, attributes read and
// changed through a rendering state without touching the picture's bytes,
// drawing with the state's document, bounds, scaling that keeps the
// document, and hostile documents.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PictureTestSupport.h"
#include "platform/core/VError.h"
#include "platform/core/VErrorContextInstaller.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureSVG.h"

using namespace ovak;
using namespace pict_test;

namespace {

// 100 x 80: a white back, a group holding a red rectangle and a blue
// circle, and a green square over the circle, after the group.
const char* kShapes =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"80\">"
    "<rect id=\"back\" x=\"0\" y=\"0\" width=\"100\" height=\"80\" fill=\"white\"/>"
    "<g id=\"group\">"
    "<rect id=\"red\" x=\"10\" y=\"10\" width=\"30\" height=\"20\" fill=\"#ff0000\"/>"
    "<circle id=\"blue\" cx=\"70\" cy=\"50\" r=\"10\" fill=\"#0000ff\"/>"
    "</g>"
    "<rect id=\"top\" x=\"60\" y=\"40\" width=\"30\" height=\"30\" fill=\"#00a000\" fill-opacity=\"0.5\"/>"
    "</svg>";

VRefPtr<VPictureData> Shapes(const char* inText = kShapes)
{
    return MakeData(std::vector<uint8_t>(inText, inText + std::strlen(inText)), "image/svg+xml");
}

VColor Pixel(const VPictureData& inData, const VPictureDrawSettings* inSettings, int inX, int inY)
{
    VImageGraphicContext image(inData.GetWidth(), inData.GetHeight());
    inData.Draw(image, inData.GetBounds(), inSettings);
    return image.GetPixel(inX, inY);
}

TEST(PictureSVG, FindsTheElementUnderAPoint)
{
    VRefPtr<VPictureData> data = Shapes();
    ASSERT_TRUE(data);
    const VPictureDrawSettings settings;
    struct Case {
        double x, y;
        bool deepest;
        const char* id;
    } cases[] = {
        {20, 20, false, "red"},                            // inside the group: the rectangle comes last
        {20, 20, true, "red"},   {65, 45, false, "top"},   // the square follows the circle in the document
        {65, 45, true, "blue"},                            // but the circle lies deeper
        {50, 70, false, "back"}, {150, 150, false, ""},    // outside the picture
        {-1, 5, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VSVGComponent::FindElementIDAtPoint(*data, settings, c.deepest, c.x, c.y).ToStdString(), c.id)
            << c.x << "," << c.y << " deepest " << c.deepest;
    }
}

TEST(PictureSVG, FindsTheElementsMeetingARectangle)
{
    VRefPtr<VPictureData> data = Shapes();
    std::vector<VString> ids;
    VSVGComponent::FindElementIDsInRect(*data, nullptr, VRect{0, 0, 45, 35}, ids);
    std::string joined;
    for (const VString& id : ids)
        joined += id.ToStdString() + " ";
    EXPECT_EQ(joined, "back group red ");
    // A rectangle given from its far corner finds the same.
    VSVGComponent::FindElementIDsInRect(*data, nullptr, VRect{45, 35, -45, -35}, ids);
    EXPECT_EQ(ids.size(), 3u);
    VSVGComponent::FindElementIDsInRect(*data, nullptr, VRect{200, 200, 5, 5}, ids);
    EXPECT_TRUE(ids.empty());
}

TEST(PictureSVG, AStateChangesOnlyItsOwnRendering)
{
    VRefPtr<VPictureData> data = Shapes();
    const auto own = data->GetBytes();
    VRefPtr<VPictureSVGSettings> state = VSVGComponent::MakeSVGSettings(*data, false, nullptr, false);
    ASSERT_TRUE(state);
    VString fill;
    ASSERT_TRUE(VSVGComponent::ReadElementAttribute(VString("red"), VString("fill"), fill, state.Get()));
    EXPECT_EQ(fill.ToStdString(), "#ff0000");

    VRect bounds;
    bool changed = false;
    ASSERT_TRUE(VSVGComponent::SetElementAttributes(
        VString("red"), {{VString("fill"), VString("#0000ff")}, {VString("x"), VString("50")}}, bounds, *data,
        state.Get(), &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(bounds, (VRect{50, 10, 30, 20}));
    ASSERT_TRUE(VSVGComponent::ReadElementAttribute(VString("red"), VString("fill"), fill, state.Get()));
    EXPECT_EQ(fill.ToStdString(), "#0000ff");
    // The picture's own bytes are the same; drawn without the state it is
    // as before, with it the rectangle has moved and turned blue.
    EXPECT_EQ(data->GetBytes(), own);
    EXPECT_TRUE(Near(Pixel(*data, nullptr, 20, 20), kRed, 2));
    VPictureDrawSettings settings;
    settings.SetAndRetainSVGSettings(state.Get());
    EXPECT_TRUE(Near(Pixel(*data, &settings, 20, 20), VColor(255, 255, 255), 2));
    EXPECT_TRUE(Near(Pixel(*data, &settings, 55, 15), kBlue, 2));
    // The point now finds the moved element where it went.
    EXPECT_EQ(VSVGComponent::FindElementIDAtPoint(*data, settings, false, 55, 15).ToStdString(), "red");

    // A state kept for the same picture keeps the changes; a fresh one
    // shows the picture's own document.
    VRefPtr<VPictureSVGSettings> kept = VSVGComponent::MakeSVGSettings(*data, true, state.Get(), true);
    ASSERT_TRUE(VSVGComponent::ReadElementAttribute(VString("red"), VString("x"), fill, kept.Get()));
    EXPECT_EQ(fill.ToStdString(), "50");
    VRefPtr<VPictureSVGSettings> fresh = VSVGComponent::MakeSVGSettings(*data, false, state.Get(), true);
    ASSERT_TRUE(VSVGComponent::ReadElementAttribute(VString("red"), VString("x"), fill, fresh.Get()));
    EXPECT_EQ(fill.ToStdString(), "10");
    // A copy of the same bytes is the same picture; one kept for another
    // picture starts again from that picture.
    EXPECT_TRUE(VSVGComponent::UpdateRenderCache(*Shapes(), state.Get()));
    std::string changedText = kShapes;
    changedText.replace(changedText.find("#00a000"), 7, "#00a001");
    VRefPtr<VPictureData> other = Shapes(changedText.c_str());
    EXPECT_FALSE(VSVGComponent::UpdateRenderCache(*other, state.Get()));
    VRefPtr<VPictureSVGSettings> moved = VSVGComponent::MakeSVGSettings(*other, true, state.Get(), true);
    ASSERT_TRUE(VSVGComponent::ReadElementAttribute(VString("red"), VString("x"), fill, moved.Get()));
    EXPECT_EQ(fill.ToStdString(), "10");
}

TEST(PictureSVG, RefusesWhatItCannotDo)
{
    VRefPtr<VPictureData> data = Shapes();
    VRefPtr<VPictureSVGSettings> state = VSVGComponent::MakeSVGSettings(*data, false, nullptr, false);
    VRect bounds;
    VString value;
    StErrorContextInstaller quiet(false);
    // A missing element, a name that is no XML name (nothing changes, the
    // good pair before it included), a missing attribute.
    EXPECT_FALSE(VSVGComponent::SetElementAttributes(VString("nothing"), {{VString("fill"), VString("red")}}, bounds,
                                                     *data, state.Get(), nullptr));
    EXPECT_FALSE(VSVGComponent::SetElementAttributes(
        VString("red"), {{VString("x"), VString("1")}, {VString("1bad name"), VString("red")}}, bounds, *data,
        state.Get(), nullptr));
    ASSERT_TRUE(VSVGComponent::ReadElementAttribute(VString("red"), VString("x"), value, state.Get()));
    EXPECT_EQ(value.ToStdString(), "10");
    EXPECT_FALSE(VSVGComponent::ReadElementAttribute(VString("red"), VString("stroke"), value, state.Get()));
    EXPECT_FALSE(VSVGComponent::GetElementBounds(VString("nothing"), bounds, *data, state.Get()));
    ASSERT_TRUE(VSVGComponent::GetElementBounds(VString("blue"), bounds, *data, nullptr));
    EXPECT_EQ(bounds, (VRect{60, 40, 20, 20}));
    // A picture that is no SVG has no state and no elements.
    VRefPtr<VPictureData> png = MakeData(EncodeQuarters("image/png"));
    ASSERT_TRUE(png);
    EXPECT_FALSE(VSVGComponent::MakeSVGSettings(*png, false, nullptr, false));
    EXPECT_TRUE(VSVGComponent::FindElementIDAtPoint(*png, VPictureDrawSettings(), false, 1, 1).IsEmpty());
}

TEST(PictureSVG, HostileDocumentsFindNothing)
{
    StErrorContextInstaller quiet(false);
    // An entity bomb stops at the parser's limits; an external entity is
    // never fetched.
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    const char* previous = "a";
    std::vector<std::string> names = {"a"};
    for (char c = 'b'; c <= 'k'; ++c) {
        std::string name(1, c);
        bomb += "<!ENTITY " + name + " \"";
        for (int n = 0; n < 10; ++n)
            bomb += "&" + std::string(previous) + ";";
        bomb += "\">";
        names.push_back(name);
        previous = names.back().c_str();
    }
    bomb += "]><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
            "<rect id=\"r\" width=\"10\" height=\"10\"/><text id=\"t\">&k;</text></svg>";
    const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                                 "<rect id=\"r\" width=\"10\" height=\"10\"/><text id=\"t\">&x;</text></svg>";
    for (const std::string& text : {bomb, external}) {
        VRefPtr<VPictureData> data = Shapes(text.c_str());
        if (!data)
            continue;   // refused by the codec already
        VRefPtr<VPictureSVGSettings> state = VSVGComponent::MakeSVGSettings(*data, false, nullptr, false);
        VString value;
        if (state && VSVGComponent::ReadElementAttribute(VString("t"), VString("id"), value, state.Get())) {
            // Read at all, the entity gave no file's text.
            std::vector<VString> ids;
            VSVGComponent::FindElementIDsInRect(*data, state.Get(), VRect{0, 0, 10, 10}, ids);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(state->fDocument->data()), state->fDocument->size())
                          .find("root:"),
                      std::string::npos);
        }
    }
    // Bytes signed as an in-memory document block never decode.
    const char block[16] = {'8', 'S', 'V', 'G', 1, 2, 3, 4, 5, 6, 7, 8, 1, 0, 0, 0};
    VRefPtr<VPictureData> refused;
    EXPECT_NE(
        VPictureData::Create(reinterpret_cast<const uint8_t*>(block), sizeof block, VString("image/svg+xml"), refused),
        VE_OK);
}

TEST(PictureSVG, ScalingKeepsTheDocument)
{
    VRefPtr<VPictureData> data = Shapes();
    VRefPtr<VPictureData> scaled;
    ASSERT_EQ(VSVGComponent::ScaleSVG(*data, 2, 2, scaled), VE_OK);
    EXPECT_TRUE(VSVGComponent::IsSVG(*scaled));
    EXPECT_EQ(scaled->GetWidth(), 200);
    EXPECT_EQ(scaled->GetHeight(), 160);
    // Points of the scaled space find the elements that are drawn there.
    const VPictureDrawSettings settings;
    EXPECT_EQ(VSVGComponent::FindElementIDAtPoint(*scaled, settings, false, 40, 40).ToStdString(), "red");
    EXPECT_EQ(VSVGComponent::FindElementIDAtPoint(*scaled, settings, true, 130, 90).ToStdString(), "blue");
    EXPECT_TRUE(Near(Pixel(*scaled, nullptr, 75, 55), kRed, 2));
    StErrorContextInstaller quiet(false);
    EXPECT_NE(VSVGComponent::ScaleSVG(*data, 0, 2, scaled), VE_OK);
}

}   // namespace
