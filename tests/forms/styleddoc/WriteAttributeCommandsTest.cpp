// The attribute commands on styled-document objects, run as method text:
// values set by name are read back into variables of each kind, with the
// conversions of the write-back rules (numbers rounded half up, pictures,
// "#" picture ids as data URIs, date-times into times, dates and texts,
// arrays), and the errors that stop a command. One table per command.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VBase64Coder.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VValueBag.h"
#include "platform/text/VDocBox.h"
#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"
#include "values/ChampVar.h"
#include "values/detail/CellSlots.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;

namespace {

// A 1 by 1 PNG, kept by the documents of these tests as "#1".
const char kTinyPNG[] = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR42mNgAAIAAAUAAen63NgAAAAASUVORK5CYII=";

class WriteAttributeCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(true);
        InstallFormRuntimeCommands();
    }

    // "Hello world" with an inline picture ("#1") after "Hello " in vDoc;
    // vRange covers "Hello", vPicture the picture.
    // Each case runs in a harness of its own, so that its variables start
    // undefined.
    void SetUp() override
    {
        fDoc = nullptr;
        fIntf = nullptr;
        fHarness.reset();
        fHarness = std::make_unique<interp_test::Harness>();
        h = fHarness.get();
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        doc->ReplaceText(0, doc->GetLength(), VString("Hello world"));
        std::string png;
        ASSERT_TRUE(vBase64Decode(kTinyPNG, png));
        const VString id = doc->AddPictureData(png);
        ASSERT_EQ(id.ToStdString(), "#1");
        VRefPtr<VDocImage> image(doc->InsertInlinePicture(6, 6, id), false);
        fDoc = doc;
        fIntf.Adopt(IWriteIntf::CreateDocument(doc.Get(), nullptr));
        Bind("vDoc", fIntf.Get());
        VRefPtr<IWriteIntf> range(fIntf->RetainNewRange(0, 5, kWriteRange_Text), false);
        Bind("vRange", range.Get());
        VRefPtr<IWriteIntf> picture(fIntf->RetainNewRange(6, 7, kWriteRange_Text), false);
        Bind("vPicture", picture.Get());
    }
    void Bind(const char* inName, IWriteIntf* inIntf)
    {
        VRefPtr<VJSONObject> object(IWriteIntf::NewObject(inIntf), false);
        ASSERT_TRUE(h->SetJSONValue(inName, VJSONValue(object.Get())));
    }
    // The size of the bytes of a picture variable.
    VSize PictureSize(const char* inName)
    {
        const champvar_template<256>* cell = h->Cell(inName);
        if (cell == nullptr || cell->fKind != CV_Picture)
            return 0;
        const VPicture* picture = cvdetail::CellPtr<VPicture>(*cell);
        return picture == nullptr ? 0 : picture->GetDataSize();
    }
    // The "v" parameter of the last error on the task's stack.
    static std::string LastErrorName()
    {
        VErrorBase* error = VErrorContext::Current().GetLast();
        VString name;
        if (error == nullptr || error->GetBagIfAny() == nullptr ||
            !error->GetBagIfAny()->GetString(VValueBag::StKey("v"), name))
            return "";
        return name.ToStdString();
    }

    std::unique_ptr<interp_test::Harness> fHarness;
    interp_test::Harness* h = nullptr;
    VRefPtr<VDocText> fDoc;
    VRefPtr<IWriteIntf> fIntf;
};

int WriteError(VError inCode) { return int(ErrorNumber(inCode)); }

}   // namespace

// Set, then get into variables of each kind: what each receives.
TEST_F(WriteAttributeCommands, ValuesComeBackByTheKindOfTheVariable)
{
    struct Case {
        const char* fSet;       // the pairs after the target
        const char* fDeclare;   // declares vOut (empty: undefined)
        const char* fName;      // the attribute read into vOut
        const char* fRead;      // method text computing the value checked into vText
        const char* fExpected;
    };
    const Case cases[] = {
        // Numbers into integer variables round half up, not half to even.
        {"\"fontSize\";2.5", "Declare longint(vOut)", "fontSize", "vText:=Value to text(vOut)", "3"},
        {"\"fontSize\";0.5", "Declare longint(vOut)", "fontSize", "vText:=Value to text(vOut)", "1"},
        {"\"fontSize\";3.5", "Declare longint(vOut)", "fontSize", "vText:=Value to text(vOut)", "4"},
        {"\"fontSize\";12.25", "Declare real(vOut)", "fontSize", "vText:=Value to text(vOut)", "12.25"},
        {"\"fontSize\";12.25", "", "fontSize", "vText:=Value to text(Value type(vOut))+\" \"+Value to text(vOut)",
         "1 12.25"},
        {"\"fontSize\";\"9pt\"", "Declare text(vOut)", "fontSize", "vText:=vOut", "9pt"},
        // Booleans are numbers 0 and 1: a boolean for an undefined variable.
        {"\"fontBold\";True", "", "fontBold", "vText:=Value to text(Value type(vOut))+\" \"+Value to text(vOut)",
         "6 True"},
        {"\"fontBold\";True", "Declare longint(vOut)", "fontBold", "vText:=Value to text(vOut)", "1"},
        {"\"fontItalic\";1", "Declare boolean(vOut)", "fontItalic", "vText:=Value to text(vOut)", "True"},
        {"\"fontBold\";False", "Declare text(vOut)", "fontBold", "vText:=vOut", "false"},
        // Colours and alignment read as text or as numbers.
        {"\"color\";\"#F00\"", "Declare text(vOut)", "color", "vText:=vOut", "#FF0000"},
        {"\"color\";255", "Declare longint(vOut)", "color", "vText:=Value to text(vOut)", "255"},
        {"\"textAlign\";\"center\"", "Declare longint(vOut)", "textAlign", "vText:=Value to text(vOut)", "3"},
        {"\"textAlign\";5", "", "textAlign", "vText:=vOut", "justify"},
        // The measurement unit: centimetres (3) when the document states none.
        {"\"userUnit\";4", "Declare longint(vOut)", "userUnit", "vText:=Value to text(vOut)", "4"},
        {"", "Declare longint(vOut)", "userUnit", "vText:=Value to text(vOut)", "3"},
        // "width" is the page width on a whole document.
        {"\"width\";400", "Declare real(vOut)", "pageWidth", "vText:=Value to text(vOut)", "400"},
        {"\"pageHeight\";\"10in\"", "Declare real(vOut)", "pageHeight", "vText:=Value to text(vOut)", "720"},
        // Date-times: a date is midnight, a time is today; read as a time
        // of day in seconds, as a date, or as the XML text.
        {"\"dateCreation\";!2020-01-05!", "Declare date(vOut)", "dateCreation",
         "vText:=Value to text(Year of a date(vOut))+\"-\"+Value to text(Month of a date(vOut))+\"-\"+Value to "
         "text(Day of a date(vOut))",
         "2020-1-5"},
        {"\"dateCreation\";!2020-01-05!", "Declare time(vOut)", "dateCreation", "vText:=Value to text(vOut+0)", "0"},
        {"\"dateCreation\";!2020-01-05!", "", "dateCreation", "vText:=Value to text(Value type(vOut))", "4"},
        {"\"dateModification\";?01:02:03?", "Declare time(vOut)", "dateModification", "vText:=Value to text(vOut+0)",
         "3723"},
        {"\"dateCreation\";\"2021-03-04T05:06:07Z\"", "Declare text(vOut)", "dateCreation", "vText:=vOut",
         "2021-03-04T05:06:07.000Z"},
        // Arrays into numeric and text arrays; an undefined variable takes
        // a real array.
        {"\"pageSize\";aSize", "Declare longint array(vOut;0)", "pageSize",
         "vText:=Value to text(Array length(vOut))+\" \"+Value to text(vOut{1})+\" \"+Value to text(vOut{2})",
         "2 500 701"},
        {"\"pageSize\";aSize", "Declare text array(vOut;0)", "pageSize", "vText:=vOut{1}+\" \"+vOut{2}", "500 700.5"},
        {"\"pageSize\";aSize", "", "pageSize", "vText:=Value to text(Value type(vOut))+\" \"+Value to text(vOut{2})",
         "14 700.5"},
        {"\"pageSize\";aSize", "Declare text(vOut)", "pageSize", "vText:=vOut", "500pt 700.5pt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fSet) + " -> " + c.fName + " " + c.fDeclare);
        SetUp();
        const std::string text = std::string("Declare real array(aSize;2)\naSize{1}:=500\naSize{2}:=700.5\n") +
                                 c.fDeclare + "\nDocument area set attributes(vDoc" + (*c.fSet != 0 ? ";" : "") +
                                 c.fSet + ")\nDocument area get attributes(vDoc;\"" + c.fName + "\";vOut)\n" + c.fRead;
        ASSERT_EQ(h->Run(text), 0);
        EXPECT_EQ(h->Text("vText"), c.fExpected);
    }
}

// Picture attributes: the picture of a range read into an undefined or a
// picture variable, its "#" id as a data URI into a text variable, a URL
// kept as it is; a picture set from a variable becomes the document's.
TEST_F(WriteAttributeCommands, PicturesTravelAsPicturesOrDataURIs)
{
    const std::string dataURI = std::string("data:image/png;base64,") + kTinyPNG;
    ASSERT_EQ(h->Run("Document area get attributes(vPicture;\"image\";vAny;\"imageURL\";vURL)\n"
                     "Declare text(vText)\nDocument area get attributes(vPicture;\"image\";vText)"),
              0);
    ASSERT_EQ(h->Kind("vAny"), CV_Picture);
    EXPECT_GT(PictureSize("vAny"), 0u);
    EXPECT_EQ(h->Text("vURL"), dataURI);
    EXPECT_EQ(h->Text("vText"), dataURI);

    // The same picture set back from a picture variable is kept as new
    // bytes of the document.
    ASSERT_EQ(h->Run("Document area set attributes(vPicture;\"image\";vAny)"), 0);
    EXPECT_EQ(fDoc->GetPictureDataIDs().size(), 2u);
    ASSERT_EQ(h->Run("Document area get attributes(vPicture;\"imageURL\";vURL)"), 0);
    EXPECT_EQ(h->Text("vURL"), dataURI);

    // A URL reads back as text; as a picture it gives an empty one, and a
    // "#" id the document does not keep gives the transparent image.
    ASSERT_EQ(h->Run("Document area set attributes(vPicture;\"imageURL\";\"http://example.invalid/a.png\")\n"
                     "Document area get attributes(vPicture;\"imageURL\";vURL;\"image\";vAny)\n"
                     "Document area set attributes(vPicture;\"imageURL\";\"#9\")\n"
                     "Document area get attributes(vPicture;\"imageURL\";vMissing)"),
              0);
    EXPECT_EQ(h->Text("vURL"), "http://example.invalid/a.png");
    EXPECT_EQ(PictureSize("vAny"), 0u);
    EXPECT_EQ(h->Text("vMissing"), VDocImagePictureDataManager::GetTransparentDataURI().ToStdString());

    // Picture sizes belong to the picture of a range.
    ASSERT_EQ(h->Run("Document area set attributes(vPicture;\"width\";\"2cm\";\"height\";30)\n"
                     "Document area get attributes(vPicture;\"width\";vW;\"height\";vH)"),
              0);
    EXPECT_NEAR(h->Real("vW"), 56.693, 0.001);
    EXPECT_EQ(h->Real("vH"), 30);
}

// Refused pairs of the set command: the error, its name parameter, and a
// target left as it was (no pair is applied when one is refused).
TEST_F(WriteAttributeCommands, SetAppliesEveryPairOrNone)
{
    struct Case {
        const char* fCall;
        int fError;
        const char* fName;   // the error's "v", when it has one
    };
    const Case cases[] = {
        {"Document area set attributes(vDoc;\"fontSize\";20;\"fontSizes\";3)", WriteError(VE_WRITE_UNKNOWN_ATTRIBUTE),
         "fontSizes"},
        {"Document area set attributes(vDoc;\"fontSize\";20;\"fontBold\";\"maybe\")",
         WriteError(VE_WRITE_BAD_ATTRIBUTE_TYPE), "fontBold"},
        {"Document area set attributes(vDoc;\"fontSize\";20;\"fontFamily\";!2020-01-01!)",
         WriteError(VE_WRITE_BAD_ATTRIBUTE_TYPE), "fontFamily"},
        {"Document area set attributes(vDoc;\"fontSize\";20;\"image\";vPlain)", WriteError(VE_WRITE_BAD_ATTRIBUTE_TYPE),
         "image"},
        {"Document area set attributes(vDoc;\"fontSize\";20;\"styleSheet\";\"Nope\")",
         WriteError(VE_WRITE_BAD_STYLE_SHEET), "styleSheet"},
        {"Document area set attributes(vRange;\"fontSize\";20;\"width\";50)", WriteError(VE_WRITE_BAD_ATTRIBUTE_TYPE),
         "width"},   // a range without a picture has no width
        {"Document area set attributes(vDoc;\"fontSize\";20;\"pageSize\";aBools)",
         WriteError(VE_WRITE_BAD_ATTRIBUTE_TYPE), "pageSize"},
        {"Document area set attributes(vPlain;\"fontSize\";20)", WriteError(VE_WRITE_NOT_A_DOCUMENT), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCall);
        SetUp();
        ASSERT_TRUE(h->SetJSON("vPlain", "{\"a\":1}"));
        ASSERT_EQ(h->Run("Declare boolean array(aBools;1)"), 0);
        const uint32_t stamp = fDoc->GetDocStamp();
        EXPECT_EQ(h->Run(c.fCall), c.fError);
        EXPECT_EQ(fDoc->GetDocStamp(), stamp);
        VRefPtr<VTreeTextStyle> styles(fDoc->RetainStyles(0, 5), false);
        EXPECT_FALSE(styles->fUniform.Has(VTextStyle::kSize));
    }
    // Only the target, or a trailing name without a value: nothing to apply.
    SetUp();
    EXPECT_EQ(h->Run("Document area set attributes(vDoc)"), 0);
    EXPECT_EQ(h->Run("Document area set attributes(vRange;\"fontSize\";20;\"fontBold\")"), 0);
    VRefPtr<VTreeTextStyle> styles(fDoc->RetainStyles(0, 5), false);
    EXPECT_EQ(styles->fUniform.fSize, 20);
    EXPECT_FALSE(styles->fUniform.Has(VTextStyle::kBold));
}

// Get: undefined values leave their variable and the next pair is still
// read; the first error stops the writing, earlier variables keep their
// values; refused variables are found before anything is written.
TEST_F(WriteAttributeCommands, GetStopsAtTheFirstError)
{
    struct Case {
        const char* fDeclare;
        const char* fCall;
        int fError;
        const char* fA;   // vA, vB, vC afterwards
        const char* fB;
        const char* fC;
    };
    const std::string setup = "Document area set attributes(vRange;\"fontSize\";14;\"fontFamily\";\"DejaVu Sans\")\n"
                              "vA:=\"-\"\nvC:=\"-\"\nIf (Value type(vB)=5)\nvB:=\"-\"\nEnd if\n";
    const Case cases[] = {
        // fontBold is not given on the range: vB is left, vC still written.
        {"", "Document area get attributes(vRange;\"fontSize\";vA;\"fontBold\";vB;\"fontFamily\";vC)", 0, "14pt", "-",
         "DejaVu Sans"},
        // A text into a longint variable: 203, vA written, vC not.
        {"Declare longint(vB)",
         "Document area get attributes(vRange;\"fontSize\";vA;\"fontFamily\";vB;\"fontSize\";vC)",
         WriteError(VE_WRITE_BAD_ATTRIBUTE_TYPE), "14pt", "0", "-"},
        // An array for a variable that is not an array: 201.
        {"Declare longint(vB)", "Document area get attributes(vDoc;\"fontSize\";vA;\"pageSize\";vB;\"fontSize\";vC)",
         WriteError(VE_WRITE_ARRAY_FOR_SCALAR), "-", "0", "-"},
        // A boolean array holds neither numbers nor texts: nothing written.
        {"Declare boolean array(vB;0)", "Document area get attributes(vRange;\"fontSize\";vA;\"pageSize\";vB)",
         WriteError(VE_WRITE_BAD_ATTRIBUTE_TYPE), "-", "", "-"},
        {"", "Document area get attributes(vRange;\"fontSize\";vA;\"nothing\";vB)",
         WriteError(VE_WRITE_UNKNOWN_ATTRIBUTE), "-", "-", "-"},
        // A trailing name is ignored.
        {"", "Document area get attributes(vRange;\"fontSize\";vA;\"fontFamily\")", 0, "14pt", "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCall);
        SetUp();
        ASSERT_EQ(h->Run(std::string(c.fDeclare) + "\n" + setup), 0);
        EXPECT_EQ(h->Run(c.fCall), c.fError);
        EXPECT_EQ(h->Text("vA"), c.fA);
        if (h->Kind("vB") == CV_Long) {
            EXPECT_EQ(h->Real("vB"), std::stod(c.fB));
        } else if (!IsArrayKind(h->Kind("vB"))) {
            EXPECT_EQ(h->Text("vB"), c.fB);
        }
        EXPECT_EQ(h->Text("vC"), c.fC);
    }
}

// Remove: every name is mapped first; the removed attributes read back
// undefined (the variable unchanged), the others stay.
TEST_F(WriteAttributeCommands, RemoveTakesAllNamesOrNone)
{
    ASSERT_EQ(h->Run("Document area set attributes(vRange;\"fontSize\";14;\"fontBold\";True;\"textAlign\";\"right\")"),
              0);
    EXPECT_EQ(h->Run("Document area remove attributes(vRange;\"fontSize\";\"nothing\")"),
              WriteError(VE_WRITE_UNKNOWN_ATTRIBUTE));
    EXPECT_EQ(h->Run("Document area remove attributes(vRange)"), 0);
    ASSERT_EQ(h->Run("Document area remove attributes(vRange;\"fontSize\";\"textAlign\")\nvSize:=-1\nvAlign:=\"-\"\n"
                     "Document area get attributes(vRange;\"fontSize\";vSize;\"fontBold\";vBold;\"textAlign\";vAlign)"),
              0);
    EXPECT_EQ(h->Real("vSize"), -1);
    EXPECT_EQ(h->Text("vAlign"), "-");
    EXPECT_TRUE(h->Bool("vBold"));
    // "width" on the document is the page width: removing it gives the
    // default page back.
    ASSERT_EQ(
        h->Run("Document area set attributes(vDoc;\"pageWidth\";300)\nDocument area remove attributes(vDoc;\"width\")\n"
               "Document area get attributes(vDoc;\"pageWidth\";vWidth)"),
        0);
    EXPECT_NEAR(h->Real("vWidth"), 595.276, 0.001);
}

// Whether a target supports an attribute: any name of the vocabulary; an
// unknown name raises 205 and gives false.
TEST_F(WriteAttributeCommands, FontStyleSupportFollowsTheVocabulary)
{
    ASSERT_EQ(h->Run("vBold:=Document area is font style supported(vRange;\"fontBold\")"), 0);
    EXPECT_TRUE(h->Bool("vBold"));
    EXPECT_EQ(h->Run("vOther:=Document area is font style supported(vRange;\"fontBlink\")"),
              WriteError(VE_WRITE_UNKNOWN_ATTRIBUTE));
    EXPECT_FALSE(h->Bool("vOther"));
}

// The vocabulary: ids within 1 to 137, names unique, and the ids that the
// commands treat as pictures, picture URLs and date-times typed so.
TEST(WriteAttributeVocabulary, IdsAndTypesHoldTogether)
{
    size_t count = 0;
    const sWriteAttribute* table = GetWriteAttributes(count);
    ASSERT_GT(count, 0u);
    VRefPtr<IWriteIntf> doc(IWriteIntf::CreateDocument(nullptr, nullptr), false);
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(table[i].fName);
        EXPECT_GE(table[i].fID, 1);
        EXPECT_LE(table[i].fID, 137);
        EXPECT_EQ(doc->GetAttributeID(VString(table[i].fName)), table[i].fID);
        if (i > 0) {
            EXPECT_LT(table[i - 1].fID, table[i].fID);
        }
        if (table[i].fID == 112 || table[i].fID == 113) {
            EXPECT_EQ(table[i].fType, IWriteIntf::kPropValue_DateTime);
        }
        if (table[i].fID == 18 || table[i].fID == 61 || table[i].fID == 118) {
            EXPECT_EQ(table[i].fType, IWriteIntf::kPropValue_Object);
        }
        if (table[i].fID == 19 || table[i].fID == 62 || table[i].fID == 119) {
            EXPECT_EQ(table[i].fType, IWriteIntf::kPropValue_Text);
        }
    }
    EXPECT_EQ(doc->GetAttributeID(VString("fontsize")), 0);   // names are exact
}

// The guide names every attribute of the vocabulary (a side's attribute
// by its four-sided one), so that a new attribute is documented.
TEST(WriteAttributeVocabulary, TheGuideNamesEveryAttribute)
{
    std::ifstream in(std::string(OVAK_SOURCE_DIR) + "/docs/guide.md");
    const std::string guide((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(guide.empty());
    size_t count = 0;
    const sWriteAttribute* table = GetWriteAttributes(count);
    for (size_t i = 0; i < count; ++i) {
        std::string name = table[i].fName;
        for (const std::string side : {"Left", "Top", "Right", "Bottom"})
            if (name.size() > side.size() && name.ends_with(side))
                name.resize(name.size() - side.size());
        EXPECT_NE(guide.find("`" + name + "`"), std::string::npos) << table[i].fName;
    }
}

// A refused value names its attribute in the error's "v" parameter, and
// the interface applies nothing of the list.
TEST_F(WriteAttributeCommands, RefusedValuesNameTheirAttribute)
{
    VErrorContext::Current().Clear();
    const uint32_t stamp = fDoc->GetDocStamp();
    EXPECT_FALSE(fIntf->SetAttributes({3, 4}, {VJSONValue(20.0), VJSONValue(VString("maybe"))}, true));
    EXPECT_EQ(VErrorContext::Current().GetLastErrorCode(), VE_WRITE_BAD_ATTRIBUTE_TYPE);
    EXPECT_EQ(LastErrorName(), "fontBold");
    EXPECT_EQ(fDoc->GetDocStamp(), stamp);
    VErrorContext::Current().Clear();
}

// The box, paragraph, section and decoration attributes: set on each kind
// of target (the document, a range's paragraphs, a picture, a section, a
// table, a style sheet) and read back in their natural type or the one
// asked for.
TEST_F(WriteAttributeCommands, BoxAttributesReachEveryTarget)
{
    struct Case {
        const char* fTarget;     // the variable of the target set and read
        const char* fSet;        // the pairs after the target
        const char* fRead;       // the target read (empty: fTarget)
        const char* fName;       // the attribute read into vOut
        const char* fDeclare;    // declares vOut
        const char* fExpected;   // Value to text(vOut), or vOut for a text
    };
    const Case cases[] = {
        // Lengths in points, from CSS texts too; texts as "<n>pt".
        {"vRange", "\"marginLeft\";\"1cm\"", "", "marginLeft", "Declare text(vOut)", "28.35pt"},
        {"vRange", "\"margin\";12", "", "marginTop", "Declare real(vOut)", "12"},
        // Sides that differ have no common value: the variable is left.
        {"vRange", "\"marginLeft\";5;\"marginRight\";6", "", "margin", "Declare real(vOut)\nvOut:=-1", "-1"},
        {"vRange", "\"textIndent\";-10", "", "textIndent", "Declare real(vOut)", "-10"},
        {"vRange", "\"lineHeight\";\"150%\"", "", "lineHeight", "Declare text(vOut)", "150%"},
        {"vRange", "\"paddingBottom\";\"0.5in\"", "", "paddingBottom", "Declare real(vOut)", "36"},
        // Words, also as the numbers they stand for.
        {"vRange", "\"borderStyle\";\"dashed\"", "", "borderStyleTop", "Declare text(vOut)", "dashed"},
        {"vRange", "\"borderStyleLeft\";\"double\"", "", "borderStyleLeft", "Declare longint(vOut)", "5"},
        {"vRange", "\"borderColorLeft\";\"#0F0\"", "", "borderColorLeft", "Declare text(vOut)", "#00FF00"},
        {"vRange", "\"borderWidth\";2", "", "borderWidthRight", "Declare real(vOut)", "2"},
        {"vRange", "\"direction\";\"rtl\"", "", "direction", "Declare text(vOut)", "rtl"},
        {"vRange", "\"listStyleType\";\"upper-roman\"", "", "listStyleType", "Declare longint(vOut)", "13"},
        {"vRange", "\"listStyleType\";8", "", "listStyleType", "Declare text(vOut)", "decimal"},
        {"vRange", "\"listStartNumber\";3", "", "listStartNumber", "Declare longint(vOut)", "3"},
        {"vRange", "\"verticalAlign\";\"middle\"", "", "verticalAlign", "Declare text(vOut)", "center"},
        {"vRange", "\"avoidPageBreakInsideEnabled\";True", "", "avoidPageBreakInsideEnabled", "Declare boolean(vOut)",
         "True"},
        {"vRange", "\"backgroundRepeat\";\"no-repeat\";\"backgroundPositionV\";\"bottom\"", "", "backgroundRepeat",
         "Declare text(vOut)", "no-repeat"},
        {"vRange", "\"minHeight\";40", "", "minHeight", "Declare real(vOut)", "40"},
        {"vRange", "\"tabStopOffset\";\"2cm\";\"tabStopType\";\"decimal\"", "", "tabStopType", "Declare text(vOut)",
         "decimal"},
        // Decorations, the case and the shadow of the characters.
        {"vRange", "\"textTransform\";\"uppercase\"", "", "textTransform", "Declare text(vOut)", "uppercase"},
        {"vRange", "\"textUnderlineStyle\";\"dotted\"", "", "textUnderlineStyle", "Declare text(vOut)", "dotted"},
        {"vRange", "\"textLinethroughColor\";\"#123456\"", "", "textLinethroughColor", "Declare text(vOut)", "#123456"},
        {"vRange", "\"textShadowColor\";\"#808080\";\"textShadowOffset\";2", "", "textShadowColor",
         "Declare text(vOut)", "#808080"},
        {"vRange", "\"textShadowOffset\";2;\"textShadowColor\";\"#808080\"", "", "textShadowOffset",
         "Declare real(vOut)", "2"},
        // A picture's box and alignment, with a picture's words.
        {"vPictures", "\"paddingTop\";2", "", "paddingTop", "Declare real(vOut)", "2"},
        {"vPictures", "\"verticalAlign\";\"super\"", "", "verticalAlign", "Declare text(vOut)", "super"},
        // The document: its page margins and columns are those of all its
        // sections; its paragraph properties go to its paragraphs.
        {"vDoc", "\"pageMarginLeft\";\"1in\"", "", "pageMarginLeft", "Declare real(vOut)", "72"},
        {"vDoc", "\"columnCount\";2", "", "columnCount", "Declare longint(vOut)", "2"},
        {"vDoc", "\"lineHeight\";\"200%\"", "vRange", "lineHeight", "Declare text(vOut)", "200%"},
        {"vDoc", "\"borderStyle\";\"solid\"", "", "borderStyle", "Declare text(vOut)", "solid"},
        // A section: its margins are its pages'.
        {"vSection", "\"marginTop\";20", "", "pageMarginTop", "Declare real(vOut)", "20"},
        {"vSection", "\"columnCount\";3;\"columnRuleStyle\";\"dotted\"", "", "columnRuleStyle", "Declare text(vOut)",
         "dotted"},
        {"vSection", "\"columnSpacing\";\"1cm\"", "vRange", "columnSpacing", "Declare real(vOut)", "28.35"},
        // A table and a style sheet hold box attributes of their own.
        {"vTable", "\"borderWidth\";1.5", "", "borderWidthTop", "Declare real(vOut)", "1.5"},
        {"vSheet", "\"paddingLeft\";4", "", "paddingLeft", "Declare real(vOut)", "4"},
        {"vSheet", "\"borderStyle\";\"ridge\"", "vRange", "borderStyleBottom", "Declare text(vOut)", "ridge"},
        // A floating picture's place.
        {"vFloat", "\"anchorLayout\";\"front\"", "", "anchorLayout", "Declare text(vOut)", "front"},
        {"vFloat", "\"anchorOrigin\";\"paper-box\";\"anchorHorizontalAlign\";\"right\"", "", "anchorHorizontalAlign",
         "Declare text(vOut)", "right"},
        {"vFloat", "\"anchorVerticalAlign\";3", "", "anchorVerticalAlign", "Declare text(vOut)", "center"},
        {"vFloat", "\"anchorSection\";\"all\"", "", "anchorSection", "Declare longint(vOut)", "-1"},
        {"vFloat", "\"anchorPage\";2", "", "anchorPage", "Declare longint(vOut)", "2"},
        // A background picture: its "#" id comes back as a data URI.
        {"vRange", "\"backgroundImageURL\";\"#1\"", "", "backgroundImageURL", "Declare text(vOut)",
         "data:image/"
         "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR42mNgAAIAAAUAAen63NgAAAAASUVORK5CYII="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fTarget) + " " + c.fSet + " -> " + c.fName);
        SetUp();
        // A table before the last paragraph, the picture range, the first
        // section and the default paragraph sheet.
        VRefPtr<VDocTable> table(fDoc->InsertTable(fDoc->GetLength(), 1, 1), false);
        ASSERT_TRUE(table);
        VRefPtr<IWriteIntf> element(fIntf->RetainNodeByID(table->GetID(), kWriteElement_Table, 0, 0, 1, 1), false);
        Bind("vTable", element.Get());
        VRefPtr<IWriteIntf> pictures(fIntf->RetainNewRange(0, 11, kWriteRange_Pictures), false);
        Bind("vPictures", pictures.Get());
        VRefPtr<IWriteIntf> section(fIntf->RetainClassStyleObject(VDocText::GetClassPageSection(kPageSection_All, 1)),
                                    false);
        ASSERT_TRUE(section);
        Bind("vSection", section.Get());
        VRefPtr<IWriteIntf> sheet(fIntf->RetainStyleSheetObject(VString("Normal"), kWriteElement_ParagraphStyle),
                                  false);
        ASSERT_TRUE(sheet);
        Bind("vSheet", sheet.Get());
        VRefPtr<VDocImage> floating(fDoc->AddFloatingPicture(VString("#1"), true), false);
        VRefPtr<IWriteIntf> fixed(fIntf->RetainNodeByID(floating->GetID(), kWriteElement_Table, 0, 0, 1, 1), false);
        ASSERT_TRUE(fixed && fixed->IsFixedNode());
        Bind("vFloat", fixed.Get());
        const std::string read = *c.fRead != 0 ? c.fRead : c.fTarget;
        const std::string text =
            std::string(c.fDeclare) + "\nDocument area set attributes(" + c.fTarget + ";" + c.fSet +
            ")\nDocument area get attributes(" + read + ";\"" + c.fName + "\";vOut)\nvText:=" +
            (std::string(c.fDeclare).find("text(") != std::string::npos ? "vOut" : "Value to text(vOut)");
        ASSERT_EQ(h->Run(text), 0);
        EXPECT_EQ(h->Text("vText"), c.fExpected);
    }
}

// The values reach the model the layout and the exports read: a range's
// paragraph box, the page margins of all sections, a section's columns;
// removing one side leaves the others.
TEST_F(WriteAttributeCommands, BoxAttributesChangeTheModel)
{
    ASSERT_EQ(h->Run("Document area set attributes(vRange;\"marginLeft\";\"1cm\";\"borderStyleTop\";\"solid\";"
                     "\"marginRight\";6)\n"
                     "Document area set attributes(vDoc;\"pageMarginTop\";36;\"columnCount\";2)"),
              0);
    const VDocParagraphBox box = VDocBox::ResolveParagraph(*fDoc, *fDoc->GetParagraphAt(0).fParagraph);
    EXPECT_NEAR(box.fMargin[0], 28.346, 0.01);
    EXPECT_EQ(box.fBorderStyle[1], kDocBorder_Solid);
    EXPECT_NE(box.fBorderStyle[0], kDocBorder_Solid);
    VRefPtr<VDocClassStyle> all(fDoc->RetainSection(0, kPageSection_All, false), false);
    ASSERT_TRUE(all);
    VDimensionCSS sides[4];
    ASSERT_TRUE(VDocBox::GetSides(*all, kDOC_PROP_PAGE_MARGIN, sides));
    EXPECT_NEAR(VDocBox::ToPoints(sides[1]), 36, 0.001);
    EXPECT_EQ(sides[0].GetUnit(), kCSSUNIT_NONE);
    double columns = 0;
    EXPECT_TRUE(VDocBox::GetNumber(*all, kDOC_PROP_COLUMN_COUNT, columns));
    EXPECT_EQ(columns, 2);

    ASSERT_EQ(h->Run("Document area remove attributes(vRange;\"marginLeft\")\nvLeft:=-1\n"
                     "Document area get attributes(vRange;\"marginLeft\";vLeft;\"marginRight\";vRight)"),
              0);
    EXPECT_EQ(h->Real("vLeft"), -1);
    EXPECT_EQ(h->Real("vRight"), 6);
}

// Values an attribute cannot take, and attributes a target cannot take,
// raise 203 and change nothing of the list.
TEST_F(WriteAttributeCommands, BoxAttributesRefuseWhatTheyCannotHold)
{
    VRefPtr<IWriteIntf> sheet(fIntf->RetainStyleSheetObject(VString("Normal"), kWriteElement_ParagraphStyle), false);
    ASSERT_TRUE(sheet);
    Bind("vSheet", sheet.Get());
    VRefPtr<VDocImage> floating(fDoc->AddFloatingPicture(VString("#1"), true), false);
    VRefPtr<IWriteIntf> fixed(fIntf->RetainNodeByID(floating->GetID(), kWriteElement_Table, 0, 0, 1, 1), false);
    Bind("vFloat", fixed.Get());
    const char* const refused[] = {
        "vFloat;\"anchorPage\";0",
        "vFloat;\"anchorLayout\";\"inline\"",
        "vPicture;\"anchorLayout\";\"front\"",
        "vSheet;\"anchorOrigin\";\"paper-box\"",
        "vRange;\"borderStyle\";\"wavy\"",
        "vRange;\"columnCount\";0",
        "vRange;\"columnCount\";2.5",
        "vRange;\"marginLeft\";\"1em\"",
        "vRange;\"paddingTop\";-1",
        "vRange;\"listStyleType\";\"stars\"",
        "vSheet;\"columnCount\";2",
        "vRange;\"textTransform\";\"x\"",
        "vRange;\"borderColor\";\"red\"",
        "vRange;\"marginTop\";3;\"direction\";\"up\"",
    };
    for (const char* pairs : refused) {
        SCOPED_TRACE(pairs);
        const uint32_t stamp = fDoc->GetDocStamp();
        EXPECT_EQ(h->Run(std::string("Document area set attributes(") + pairs + ")"),
                  WriteError(VE_WRITE_BAD_ATTRIBUTE_TYPE));
        EXPECT_EQ(fDoc->GetDocStamp(), stamp);
    }
}
