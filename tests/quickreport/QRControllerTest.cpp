// Quick report controllers: their numbers, the factory kept by the root
// language context, the output kinds, the area options and the selection
// that relays the document's notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "quickreport/detail/VQRController.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"

using ovak::VString;

namespace {

// Logs the notifications the selection relays.
class LoggingListener : public IQRDocumentListener {
public:
    // Keeps the caller's pointer rather than a copy, so a test can clear the vector between steps
    // and read just what the next step caused.
    explicit LoggingListener(std::vector<std::string>* outLog) : fLog(outLog) {}
    void DocumentUpdated() override { fLog->push_back("updated"); }
    void ColumnInserted(int32_t c) override { fLog->push_back("inserted " + std::to_string(c)); }
    void ColumnDeleted(int32_t c) override { fLog->push_back("deleted " + std::to_string(c)); }
    void ColumnSwaped(int32_t f, int32_t t) override
    {
        fLog->push_back("swaped " + std::to_string(f) + std::to_string(t));
    }
    void ColumnMoved(int32_t f, int32_t t) override
    {
        // The two indexes are joined without a separator: a move from 0 to 2 logs "moved 02". This
        // reads unambiguously only while both are single digits.
        fLog->push_back("moved " + std::to_string(f) + std::to_string(t));
    }
    void SortsChanged() override { fLog->push_back("sorts"); }

private:
    std::vector<std::string>* fLog;
};

class QRControllerTest : public datatest::DataFixture {
protected:
    // Writes the column range, then the row range, as four numbers, and adds " selected" when
    // IsSelected agrees, so one string comparison covers both the bounds and the state.
    std::string Rect(const VQRControllerSelection& inSelection)
    {
        int32_t a, b, c, d;
        inSelection.GetSelectedRect(&a, &b, &c, &d);
        return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d) +
               (inSelection.IsSelected() ? " selected" : "");
    }
};

TEST_F(QRControllerTest, NumbersRunUpwardsAndSkipThoseInUse)
{
    VQRControllerFactory factory;
    // The counter is set through the class, not this factory, so the test gives it a known value
    // first. From 0 the next number is 0x70000000 + 1.
    VQRControllerFactory::SetLastIdForTest(0);
    const int32_t first = factory.CreateController();
    EXPECT_EQ(first, 0x70000001);
    EXPECT_EQ(factory.CreateController(), 0x70000002);
    // After the largest 27-bit value comes 0x70000000 itself, then numbers
    // in use are skipped.
    VQRControllerFactory::SetLastIdForTest(0x77FFFFFF);
    EXPECT_EQ(factory.GenerateNewId(), 0x70000000);
    // The two controllers created above hold 0x70000001 and 0x70000002, so the generator steps
    // over both.
    EXPECT_EQ(factory.GenerateNewId(), 0x70000003);

    ASSERT_NE(factory.GetControllerById(first), nullptr);
    factory.ReleaseController(first);
    factory.ReleaseController(12345);   // unknown: harmless
    EXPECT_EQ(factory.GetControllerById(first), nullptr);
    // Two controllers were made and one released. GenerateNewId only hands out numbers, so its two
    // calls add nothing to the count.
    EXPECT_EQ(factory.CountControllers(), 1);
}

TEST_F(QRControllerTest, TheFactoryLivesOnTheRootContext)
{
    VDBLanguageContext& root = fHarness->Context();
    VQRControllerFactory* factory = VQRControllerFactory::Get(&root);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(VQRControllerFactory::Get(&root), factory);
    VDBLanguageContext child(&root);
    // A context built with the root as its parent yields the root's own factory, not a second one.
    EXPECT_EQ(VQRControllerFactory::Get(&child), factory);
}

TEST_F(QRControllerTest, OutputKinds)
{
    VQRController controller(1, nullptr);
    VQRDocument& doc = *controller.GetDocument();
    // Set before any output is chosen: the text settings created further down must pick these
    // delimiters up from the document.
    doc.SetDelimiters(';', 10);
    struct Case {
        int32_t kind;
        const char* name;
        bool accepted;
        int32_t command;   // of the settings afterwards
    };
    const Case cases[] = {
        {2, "out.txt", true, 2501}, {3, "out.html", true, 2504}, {1, "x", false, 2504},
        {4, "target", false, 2504}, {7, "", false, 2504},        {0, "*", true, 2500},
    };
    // The cases share one controller and depend on their order. A refused kind leaves the settings
    // in place, so the three refusals still answer 2504 from the HTML case before them.
    for (const Case& c : cases) {
        EXPECT_EQ(controller.SetOutput(c.kind, VString(c.name)), c.accepted) << c.kind;
        EXPECT_EQ(doc.GetOutputSettings()->GetMenuCommand(), c.command) << c.kind;
    }
    // The last case left printer settings, and its name "*" is what turned the print dialog off.
    EXPECT_TRUE(dynamic_cast<VQROutput_Printer::Settings*>(doc.GetOutputSettings())->noPrintDialog);
    ASSERT_TRUE(controller.SetOutput(2, VString("out.txt")));
    auto* text = dynamic_cast<VQROutput_TextFile::Settings*>(doc.GetOutputSettings());
    EXPECT_EQ(text->fieldDelimiter, ';');
    EXPECT_EQ(text->recordDelimiter, 10);
    EXPECT_EQ(text->GetFileName().ToStdString(), "out.txt");
    // A template only for HTML settings.
    controller.SetHtmlTemplate(VString("<p/>"));
    ASSERT_TRUE(controller.SetOutput(3, VString("page.html")));
    controller.SetHtmlTemplate(VString("<p/>"));
    EXPECT_EQ(dynamic_cast<VQROutput_HtmlFile::Settings*>(doc.GetOutputSettings())->GetHTMLTemplate().ToStdString(),
              "<p/>");
}

TEST_F(QRControllerTest, TheSelectionFollowsTheColumns)
{
    VQRController controller(1, nullptr);
    std::vector<std::string> log;
    controller.RegisterDocumentListener(new LoggingListener(&log));
    VQRControllerSelection& selection = *controller.GetSelection();
    for (const char* source : {"[Clients]Name", "[Clients]Code", "[Clients]Amount"})
        ASSERT_TRUE(controller.InsertColumn(9, VString(source)));
    // Index 9 is past the end, so each column is appended, and each insertion selects the new one.
    // Columns count from 1 here: the third gives 3,3. With one break the rows run from 0 to 3.
    EXPECT_EQ(Rect(selection), "3,3,0,3 selected");
    controller.GetDocument()->SetSorts({1});
    EXPECT_FALSE(selection.IsSelected());
    // All columns, all rows: 3 columns, 2 breaks + 2 rows.
    selection.SetSelectedRect(0, 5, 0, 9);
    // The ends are clamped to the grid: 5 becomes 3 and 9 becomes 4.
    EXPECT_EQ(Rect(selection), "0,3,0,4 selected");
    // This range also passes the last column, but it starts inside the grid and ends up selecting
    // nothing.
    selection.SetSelectedRect(2, 4, 1, 1);
    EXPECT_FALSE(selection.IsSelected());

    log.clear();
    controller.GetDocument()->MoveColumn(0, 2);
    // The moved column is selected at its new place: document index 2 is selection column 3.
    EXPECT_EQ(Rect(selection), "3,3,0,4 selected");
    EXPECT_EQ(log, std::vector<std::string>({"moved 02", "updated", "updated"}));
    log.clear();
    controller.GetDocument()->DeleteColumn(1);
    EXPECT_FALSE(selection.IsSelected());
    EXPECT_EQ(log.front(), "deleted 1");

    // The last drop never refreshes the view; the other options do when
    // they change.
    log.clear();
    controller.SetAreaProperty(7, 5);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(controller.GetAreaProperty(7), 5);
    controller.SetAreaProperty(0, 1);   // unchanged
    EXPECT_TRUE(log.empty());
    controller.SetAreaProperty(0, 0);
    EXPECT_EQ(log, std::vector<std::string>({"updated"}));
    // Neither of these two options was set in this test, so they show their initial values.
    EXPECT_EQ(controller.GetAreaProperty(6), 0);
    EXPECT_EQ(controller.GetAreaProperty(5), 1);
}

}   // namespace
