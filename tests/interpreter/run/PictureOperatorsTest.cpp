// The picture operators: two pictures side by side, one under the other,
// superimposed or compared, a picture moved or scaled by a number, the
// keyword search, and the errors of the other operators, through do_oper.
#include <gtest/gtest.h>

#include <cairo.h>

#include "interpreter/run/VOperators.h"
#include "platform/core/VError.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/graphics/VPictureData.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/tokens/TokenFormat.h"

using namespace ovak;

namespace {

using Cell = champvar_template<256>;

// A w x h PNG picture of one colour.
VPicture MakePicture(int w, int h, double r, double g, double b)
{
    // Cairo allots the pixels itself; painting without a clip fills the whole surface, at alpha 1.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::vector<uint8_t> bytes;
    (void)VPictureCodecFactory::Get().FindByMimeType(VString("image/png"))->Encode(s, nullptr, bytes);
    // The surface must outlive the Encode call above, which reads its pixels; the context could go
    // earlier because it only held a reference.
    cairo_surface_destroy(s);
    VPicture p;
    (void)p.FromPtr(bytes.data(), bytes.size(), VString("image/png"));
    return p;
}

// Puts a heap copy of the picture in the cell, so the caller's picture is not tied to it. A null
// argument gives a cell of picture kind with a null payload, which differs from a cell holding an
// empty VPicture.
Cell PictureCell(const VPicture* inPicture)
{
    Cell c{};
    c.fKind = CV_Picture;
    cv_Set<void*>(c, kCVOffPayload, inPicture != nullptr ? new VPicture(*inPicture) : nullptr);
    return c;
}

Cell RealCell(double v)
{
    Cell c{};
    c.fKind = CV_Real;
    cv_Set(c, kCVOffPayload, v);
    return c;
}

// The result picture's size and the colour of one pixel (0 alpha: none).
struct Shown {
    // A size of -1 means that Show found nothing to decode, and fPixels is then empty. Pixel
    // checks no bounds, so test the size before calling it.
    int fWidth = -1, fHeight = -1;
    // Rows are packed without padding: in an 8 wide picture, (1, 2) is entry 2 * 8 + 1 = 17.
    uint32_t Pixel(int x, int y) const { return fPixels[size_t(y * fWidth + x)]; }
    std::vector<uint32_t> fPixels;
};

// Decodes the cell's picture into plain pixels. Another kind, a null payload, an empty picture or
// a failed decoding gives the -1 sizes, so a size check fails instead of the test crashing.
Shown Show(const Cell& inCell)
{
    Shown shown;
    const auto* p = cv_Get<const VPicture*>(inCell, kCVOffPayload);
    if (inCell.fKind != CV_Picture || p == nullptr || p->IsPictEmpty())
        return shown;
    VRefPtr<VPictureData> data;
    if (VPictureData::CreateFromPicture(*p, data) != VE_OK)
        return shown;
    shown.fWidth = data->GetWidth();
    shown.fHeight = data->GetHeight();
    // The retained reference keeps the pixel bytes valid until the destroy after the loop.
    cairo_surface_t* s = data->RetainSurface();
    const auto* bytes = cairo_image_surface_get_data(s);
    // Cairo's stride is in bytes and may exceed 4 * width, so each row is found by the stride and
    // copied without its padding.
    for (int y = 0; y < shown.fHeight; ++y)
        for (int x = 0; x < shown.fWidth; ++x)
            shown.fPixels.push_back(
                reinterpret_cast<const uint32_t*>(bytes + y * cairo_image_surface_get_stride(s))[x]);
    cairo_surface_destroy(s);
    return shown;
}

// ARGB32 pixels are native 32-bit words with alpha in the top byte and premultiplied colours, so a
// fully transparent pixel is 0 whatever its colour was.
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kNone = 0;

class PictureOperators : public ::testing::Test {
protected:
    // Runs even after a failed ASSERT, and clears the error context so that no error left by one
    // test reaches the next.
    void TearDown() override
    {
        for (Cell* c : {&fLeft, &fRight, &fOut})
            DisposeCV(c);
        VErrorContext::Current().Clear();
    }
    // Returns do_oper's code, 0 for success. The operands stay in the fixture until the next call
    // or TearDown disposes of them, and a pointer read from fOut is good only until then.
    int Apply(const Cell& inLeft, unsigned char inOp, const Cell& inRight)
    {
        DisposeCV(&fLeft);
        DisposeCV(&fRight);
        DisposeCV(&fOut);
        fLeft = inLeft;
        fRight = inRight;
        return do_oper(&fLeft, &fRight, inOp, &fOut, 0, nullptr);
    }

    // The two sizes differ both ways, so a result's size tells how the pictures were joined: side
    // by side gives 8 + 4 = 12 by max(6, 4) = 6.
    const VPicture fRed = MakePicture(8, 6, 1, 0, 0);
    const VPicture fBlue = MakePicture(4, 4, 0, 0, 1);
    // Zeroed because the first Apply disposes of them before anything was stored.
    Cell fLeft{}, fRight{}, fOut{};
};

}  // namespace

TEST_F(PictureOperators, TwoPicturesCombine)
{
    struct Case {
        unsigned char fOp;
        int fWidth, fHeight;
        // The point is chosen to tell the layouts apart. For stdivise, blue starts at row 6 and
        // fills columns 0 to 3, so (1, 7) is blue and (6, 8) lies to its right, where nothing is
        // drawn.
        int fX, fY;
        uint32_t fPixel;   // at (fX, fY)
    } cases[] = {
        {stplus, 12, 6, 9, 1, kBlue},    {stplus, 12, 6, 9, 5, kNone},     // beside, under the shorter one
        {stdivise, 8, 10, 1, 7, kBlue},  {stdivise, 8, 10, 6, 8, kNone},
        {stet, 8, 6, 1, 1, kBlue},       {stet, 8, 6, 6, 5, kRed},         // the second on top
        {stou, 8, 6, 1, 1, kBlack},      {stou, 8, 6, 6, 5, kBlack},       // all pixels differ
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Apply(PictureCell(&fRed), c.fOp, PictureCell(&fBlue)), 0) << int(c.fOp);
        const Shown s = Show(fOut);
        EXPECT_EQ(s.fWidth, c.fWidth) << int(c.fOp);
        EXPECT_EQ(s.fHeight, c.fHeight) << int(c.fOp);
        // EXPECT_EQ does not stop the test, so this keeps Pixel away from an empty result.
        if (s.fWidth > c.fX) {
            EXPECT_EQ(s.Pixel(c.fX, c.fY), c.fPixel) << int(c.fOp) << " at " << c.fX << "," << c.fY;
        }
    }
    // A picture compared with itself: white everywhere.
    ASSERT_EQ(Apply(PictureCell(&fRed), stou, PictureCell(&fRed)), 0);
    const Shown same = Show(fOut);
    // An ASSERT, since the corner pixels read next exist only if the size is right.
    ASSERT_EQ(same.fWidth, 8);
    EXPECT_EQ(same.Pixel(0, 0), kWhite);
    EXPECT_EQ(same.Pixel(7, 5), kWhite);
}

TEST_F(PictureOperators, ANullSideGivesACopyOfTheOther)
{
    for (unsigned char op : {stplus, stdivise, stet, stou}) {
        ASSERT_EQ(Apply(PictureCell(nullptr), op, PictureCell(&fBlue)), 0);
        const auto* p = cv_Get<const VPicture*>(fOut, kCVOffPayload);
        ASSERT_NE(p, nullptr);
        // Sharing data shows that the result was not decoded and encoded again.
        EXPECT_TRUE(p->SharesDataWith(fBlue));
        const VPicture empty;
        ASSERT_EQ(Apply(PictureCell(&fRed), op, PictureCell(&empty)), 0);
        EXPECT_TRUE(cv_Get<const VPicture*>(fOut, kCVOffPayload)->SharesDataWith(fRed));
    }
}

TEST_F(PictureOperators, ANumberMovesOrScales)
{
    struct Case {
        unsigned char fOp;
        double fNumber;
        int fWidth, fHeight;
        // The points sit on edges. With stplus 10 the red starts at column 10; with stdivise 4,
        // row 3 is the last clear one and row 4 the first red. For the scales it is the last
        // pixel, such as (15, 11) of 16 x 12.
        int fX, fY;
        uint32_t fPixel;
    } cases[] = {
        {stplus, 10, 18, 6, 5, 2, kNone},  {stplus, 10, 18, 6, 10, 2, kRed},   // a transparent margin on the left
        {stmoins, 3, 8, 6, 0, 0, kRed},                                       // moving left keeps the origin
        {stdivise, 4, 8, 10, 1, 3, kNone}, {stdivise, 4, 8, 10, 1, 4, kRed},
        {stmultiplie, 2, 16, 12, 15, 11, kRed}, {stmultiplie, 0.5, 4, 3, 3, 2, kRed},
        {sthomothoriz, 2, 16, 6, 15, 5, kRed},  {sthomotverti, 0.5, 8, 3, 7, 2, kRed},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Apply(PictureCell(&fRed), c.fOp, RealCell(c.fNumber)), 0) << int(c.fOp);
        const Shown s = Show(fOut);
        EXPECT_EQ(s.fWidth, c.fWidth) << int(c.fOp) << " " << c.fNumber;
        EXPECT_EQ(s.fHeight, c.fHeight) << int(c.fOp) << " " << c.fNumber;
        if (s.fWidth > c.fX && s.fHeight > c.fY) {
            EXPECT_EQ(s.Pixel(c.fX, c.fY), c.fPixel) << int(c.fOp) << " " << c.fNumber;
        }
    }
    // The number may come first; a scale of 0 gives an empty picture; an
    // absent picture stays absent.
    ASSERT_EQ(Apply(RealCell(2), stmultiplie, PictureCell(&fRed)), 0);
    EXPECT_EQ(Show(fOut).fWidth, 16);
    ASSERT_EQ(Apply(PictureCell(&fRed), stmultiplie, RealCell(0)), 0);
    ASSERT_EQ(fOut.fKind, CV_Picture);
    // The payload must be an empty picture object, not the null that an absent picture gives
    // below.
    ASSERT_NE(cv_Get<const VPicture*>(fOut, kCVOffPayload), nullptr);
    EXPECT_TRUE(cv_Get<const VPicture*>(fOut, kCVOffPayload)->IsPictEmpty());
    ASSERT_EQ(Apply(PictureCell(nullptr), stplus, RealCell(3)), 0);
    EXPECT_EQ(cv_Get<const VPicture*>(fOut, kCVOffPayload), nullptr);
    // A scale beyond the size limit gives an empty picture, not a huge one.
    ASSERT_EQ(Apply(PictureCell(&fRed), stmultiplie, RealCell(1e6)), 0);
    EXPECT_TRUE(cv_Get<const VPicture*>(fOut, kCVOffPayload)->IsPictEmpty());
}

TEST_F(PictureOperators, OtherOperatorsAreErrors)
{
    // With a number on the right, these two operators succeed; between two pictures they are
    // refused.
    EXPECT_EQ(Apply(PictureCell(&fRed), stmoins, PictureCell(&fBlue)), 70);
    EXPECT_EQ(Apply(PictureCell(&fRed), stmultiplie, PictureCell(&fBlue)), 70);
    EXPECT_EQ(Apply(PictureCell(&fRed), stpower, RealCell(2)), 15);
    Cell text{};
    (void)VStringToCV(VString("sun"), &text);
    // The next Apply disposes of this cell as fRight, so the word is made anew before it is used
    // again.
    EXPECT_EQ(Apply(PictureCell(&fRed), stplus, text), 12);
    (void)VStringToCV(VString("sun"), &text);
    // A picture without keywords does not contain the word.
    ASSERT_EQ(Apply(PictureCell(&fRed), stmodulo, text), 0);
    EXPECT_EQ(fOut.fKind, CV_Bool);
    // The first payload byte holds the Boolean, 0 for false.
    EXPECT_EQ(fOut.fPayload[0], 0);
}
