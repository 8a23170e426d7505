// Document nodes: identifiers and types of new nodes, the change stamp,
// counted children (retained, refused and detached), finding nodes through
// their document, class styles and their copies, the class styles of a
// document, picture identifiers, dimensions and property values, and span
// references.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/VValues.h"
#include "platform/text/detail/VDocClassStyleManager.h"
#include "platform/text/VDocNode.h"
#include "platform/text/VDocProperty.h"
#include "platform/text/VDocText.h"
#include "platform/text/VSpanTextRef.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
namespace {

// Each unit of the string is narrowed to one char, so the result is right for ASCII text only. Use
// another conversion when a test compares accented text.
std::string Utf8(const VString& inString)
{
    std::string out;
    for (VIndex i = 0; i < inString.GetLength(); ++i)
        out += char(inString[i]);
    return out;
}

// A new node adopted by its holder.
template <class T>
VRefPtr<T> Make()
{
    // The count that the new object starts with becomes the holder's own. Adding another here
    // would put every count checked below one too high and keep the nodes alive after their
    // holders.
    return VRefPtr<T>(new T(), false);
}

TEST(DocNode, NewNodesHaveCountOneTypeNineAndIdentifiersOfTheirOwn)
{
    auto a = Make<VDocNode>();
    auto b = Make<VDocNode>();
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(a->GetType(), kDOC_NODE_TYPE_UNKNOWN);
    EXPECT_EQ(a->GetTextLength(), 0u);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->GetDocument(), nullptr);
    const std::string idA = Utf8(a->GetID());
    const std::string idB = Utf8(b->GetID());
    // rfind with position 0 looks at the start of the string only, which makes it a prefix test.
    ASSERT_EQ(idA.rfind("Z8ID_", 0), 0u) << idA;
    ASSERT_EQ(idB.rfind("Z8ID_", 0), 0u) << idB;
    // The five characters of "Z8ID_" are cut off and the rest compared as numbers, since as text
    // "10" would sort before "9". The later node only has to have the greater number, not the next
    // one.
    EXPECT_GT(std::stoul(idB.substr(5)), std::stoul(idA.substr(5)));

    EXPECT_EQ(Make<VDocParagraph>()->GetType(), kDOC_NODE_TYPE_PARAGRAPH);
    EXPECT_EQ(Make<VDocParagraph>()->GetTextLength(), 0u);
    EXPECT_EQ(Make<VDocImage>()->GetType(), kDOC_NODE_TYPE_IMAGE);
    EXPECT_EQ(Make<VDocText>()->GetType(), kDOC_NODE_TYPE_DOCUMENT);
}

TEST(DocNode, EverySetClassIncreasesTheChangeStamp)
{
    auto node = Make<VDocParagraph>();
    const uint32_t stamp = node->GetChangeStamp();
    node->SetClass(VString("title"));
    node->SetClass(VString("title"));
    // The second call sets the class that is already there and still counts, so the stamp tells of
    // calls and not of real changes.
    EXPECT_EQ(node->GetChangeStamp(), stamp + 2);
    EXPECT_EQ(Utf8(node->GetClass()), "title");
}

TEST(DocNode, RetainChildOutsideTheRangeIsNullAndTouchesNoCount)
{
    auto parent = Make<VDocNode>();
    auto first = Make<VDocParagraph>();
    auto second = Make<VDocParagraph>();
    ASSERT_TRUE(parent->AddChild(first.Get()));
    ASSERT_TRUE(parent->AddChild(second.Get()));
    ASSERT_EQ(first->GetRefCount(), 2);   // ours and the parent's

    struct Case {
        int32_t index;
        VDocNode* expected;
    };
    // With two children, -1 and 2 lie just outside the valid range, and the two extreme values
    // catch an index that is converted or added to before it is checked.
    const Case cases[] = {{-1, nullptr}, {INT32_MIN, nullptr}, {2, nullptr}, {INT32_MAX, nullptr},
                          {0, first.Get()}, {1, second.Get()}};
    for (const Case& c : cases) {
        // RetainChild adds a count for its caller. The holder adopts it and gives it back at the
        // end of each round, so the next case starts from 2 again.
        VRefPtr<VDocNode> child(parent->RetainChild(c.index), false);
        EXPECT_EQ(child.Get(), c.expected) << c.index;
        // Three counts are ours, the parent's and the one just retained. The child that was not
        // asked for has to stay at 2, and so do both when the index is refused.
        EXPECT_EQ(first->GetRefCount(), c.expected == first.Get() ? 3 : 2) << c.index;
        EXPECT_EQ(second->GetRefCount(), c.expected == second.Get() ? 3 : 2) << c.index;
        EXPECT_EQ(parent->GetRefCount(), 1) << c.index;
    }
    EXPECT_EQ(first->GetRefCount(), 2);
}

TEST(DocNode, AddChildRefusesNullParentedAndCyclicNodes)
{
    auto root = Make<VDocNode>();
    auto child = Make<VDocNode>();
    auto grandchild = Make<VDocNode>();
    // The chain is root, child, grandchild; the refusals below depend on these links.
    ASSERT_TRUE(root->AddChild(child.Get()));
    ASSERT_TRUE(child->AddChild(grandchild.Get()));

    EXPECT_FALSE(root->AddChild(nullptr));
    EXPECT_FALSE(root->AddChild(grandchild.Get()));   // it has a parent
    // The root has no parent, so it is the cycle alone that refuses it here: grandchild already
    // sits below it.
    EXPECT_FALSE(grandchild->AddChild(root.Get()));   // an ancestor
    EXPECT_FALSE(root->AddChild(root.Get()));         // itself
    // The temporary document goes at the end of this statement, so the root must not have kept a
    // pointer to it.
    EXPECT_FALSE(root->AddChild(Make<VDocText>().Get()));   // a document is a root
    // After five refusals the root still has its one child, and grandchild neither gained a child
    // nor changed its parent.
    EXPECT_EQ(root->GetChildCount(), 1u);
    EXPECT_EQ(grandchild->GetChildCount(), 0u);
    EXPECT_EQ(grandchild->GetParent(), child.Get());
}

TEST(DocNode, RemoveNthChildDetachesAndReleasesOnlyTheParentsCount)
{
    auto doc = Make<VDocText>();
    auto a = Make<VDocParagraph>();
    auto b = Make<VDocParagraph>();
    auto inner = Make<VDocImage>();
    // The image is added while its parent is still outside the document. It finds the document
    // once the parent has joined, without being added to it itself.
    ASSERT_TRUE(b->AddChild(inner.Get()));
    ASSERT_TRUE(doc->AddChild(a.Get()));
    ASSERT_TRUE(doc->AddChild(b.Get()));
    EXPECT_EQ(inner->GetDocument(), doc.Get());

    // The document has two children, so 2 is the first index past the end. A bad index removes
    // nothing and reports nothing.
    for (int32_t bad : {-1, 2, 7}) {
        doc->RemoveNthChild(bad);
        EXPECT_EQ(doc->GetChildCount(), 2u) << bad;
    }

    // Removing the paragraph gives back the parent's count and clears its parent link. The image
    // stays its child, so the whole subtree loses the document together.
    doc->RemoveNthChild(1);
    EXPECT_EQ(doc->GetChildCount(), 1u);
    EXPECT_EQ(b->GetRefCount(), 1);   // ours alone
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(b->GetDocument(), nullptr);
    EXPECT_EQ(inner->GetDocument(), nullptr);   // the detached subtree left with it
    EXPECT_EQ(inner->GetParent(), b.Get());
    VRefPtr<VDocNode> left(doc->RetainChild(0), false);
    EXPECT_EQ(left.Get(), a.Get());

    // The parent's count is the last one: the child lives until it is fully
    // detached (a sanitizer build sees any use after it went).
    auto last = new VDocParagraph();
    ASSERT_TRUE(a->AddChild(last));
    // The new object starts with one count and AddChild adds a second. Giving ours back leaves the
    // parent's alone, so the removal below destroys the paragraph and its pointer must not be used
    // after that.
    last->Release();
    ASSERT_EQ(last->GetRefCount(), 1);
    a->RemoveNthChild(0);
    EXPECT_EQ(a->GetChildCount(), 0u);
}

// A child's index stays right as children come and go before and after
// it, and a node that is not a child has none.
TEST(DocNode, IndexOfChildFollowsInsertionsAndRemovals)
{
    auto root = Make<VDocNode>();
    std::vector<VRefPtr<VDocNode>> kids;
    for (int i = 0; i < 5; ++i) {
        kids.push_back(Make<VDocNode>());
        ASSERT_TRUE(root->AddChild(kids.back().Get()));
    }
    EXPECT_EQ(root->IndexOfChild(kids[4].Get()), 4);
    auto front = Make<VDocNode>();
    // Inserting at 0 moves every child one place on, so the last goes from 4 to 5.
    ASSERT_TRUE(root->InsertChild(0, front.Get()));
    EXPECT_EQ(root->IndexOfChild(kids[4].Get()), 5);
    EXPECT_EQ(root->IndexOfChild(front.Get()), 0);
    // The order before this is front, kids[0], kids[1], kids[2], kids[3], kids[4]. Taking out
    // index 2 removes kids[1]; kids[2] goes from 3 to 2 and kids[4] from 5 to 4.
    root->RemoveNthChild(2);   // kids[1]
    EXPECT_EQ(root->IndexOfChild(kids[1].Get()), -1);
    EXPECT_EQ(root->IndexOfChild(kids[2].Get()), 2);
    EXPECT_EQ(root->IndexOfChild(kids[4].Get()), 4);
    auto other = Make<VDocNode>();
    // The vector still holds the removed node, so it is alive and can join another parent. Its
    // index is then found there, while the old parent keeps answering -1.
    ASSERT_TRUE(other->AddChild(kids[1].Get()));
    EXPECT_EQ(root->IndexOfChild(kids[1].Get()), -1);
    EXPECT_EQ(other->IndexOfChild(kids[1].Get()), 0);
    EXPECT_EQ(root->IndexOfChild(nullptr), -1);
    EXPECT_FALSE(root->InsertChild(99, kids[1].Get()));   // it has a parent
    // Five children, one inserted, one removed and one refused leave five.
    EXPECT_EQ(root->GetChildCount(), 5u);
}

TEST(DocNode, RetainNodeAsksTheDocumentAndIsNullOutsideOne)
{
    auto doc = Make<VDocText>();
    auto para = Make<VDocParagraph>();
    auto image = Make<VDocImage>();
    auto loose = Make<VDocParagraph>();
    ASSERT_TRUE(para->AddChild(image.Get()));   // joins the document with its parent
    ASSERT_TRUE(doc->AddChild(para.Get()));

    struct Case {
        const VDocNode* asker;
        VString id;
        const VDocNode* expected;
    };
    // The cases ask upwards, downwards and for the document itself: whichever node is asked, the
    // search covers the asker's whole document and not just the nodes below it.
    const Case cases[] = {
        {para.Get(), image->GetID(), image.Get()},
        {image.Get(), para->GetID(), para.Get()},
        {image.Get(), doc->GetID(), doc.Get()},
        {doc.Get(), image->GetID(), image.Get()},
        {para.Get(), loose->GetID(), nullptr},       // not in the document
        {para.Get(), VString("Z8ID_0"), nullptr},    // no such node
        {loose.Get(), para->GetID(), nullptr},       // the asker has no document
    };
    for (const Case& c : cases) {
        // The nodes do not start with the same count (the document has one holder, its descendants
        // also have their parent), so each case compares with the count just before the call.
        const int32_t before = c.expected != nullptr ? c.expected->GetRefCount() : 0;
        // RetainNode hands over a count of its own, which the holder adopts. That is the one extra
        // count checked below, and it is gone before the next case.
        VRefPtr<VDocNode> found(c.asker->RetainNode(c.id), false);
        EXPECT_EQ(found.Get(), c.expected) << Utf8(c.id);
        if (c.expected != nullptr) {
            EXPECT_EQ(c.expected->GetRefCount(), before + 1);
        }
    }

    // The paragraph takes the image with it. The document no longer finds the image, and neither
    // does the paragraph, though it is the image's parent: without a document there is nobody to
    // ask.
    doc->RemoveNthChild(0);
    EXPECT_EQ(VRefPtr<VDocNode>(doc->RetainNode(image->GetID()), false).Get(), nullptr);
    EXPECT_EQ(VRefPtr<VDocNode>(para->RetainNode(image->GetID()), false).Get(), nullptr);
}

TEST(DocNode, InitBuildsTheSharedTablesOnceFromManyTasks)
{
    std::vector<std::thread> tasks;
    // The vector has its full size before the first task starts, so no element moves and each task
    // writes only its own; no lock is needed. The starting value 0 stands for no property, so a
    // failed lookup shows.
    std::vector<eDocProperty> found(8, eDocProperty(0));
    for (size_t i = 0; i < found.size(); ++i) {
        // The index is captured by value because the loop goes on changing it while the tasks run.
        tasks.emplace_back([&found, i] {
            VDocNode::Init();
            // The name is written with capitals to show that the lookup ignores case.
            found[i] = VDocNode::GetPropertyFromName(VString("Font-Size"));
        });
    }
    // All tasks are joined before the results are read; reading earlier would race with the
    // writes.
    for (auto& t : tasks)
        t.join();
    for (eDocProperty prop : found)
        EXPECT_EQ(prop, kDOC_PROP_FONT_SIZE);
    EXPECT_EQ(Utf8(VDocNode::GetPropertyName(kDOC_PROP_BACKGROUND_COLOR)), "background-color");
    // Property 0 means none in both directions: it has an empty name, and an unknown name gives 0.
    EXPECT_EQ(Utf8(VDocNode::GetPropertyName(eDocProperty(0))), "");
    EXPECT_EQ(VDocNode::GetPropertyFromName(VString("no-such-property")), eDocProperty(0));
}

TEST(DocClassStyle, CopiesAndClonesKeepTheStyleButNotTheNode)
{
    auto empty = Make<VDocClassStyle>();
    EXPECT_EQ(empty->GetType(), kDOC_NODE_TYPE_CLASS_STYLE);
    EXPECT_EQ(empty->GetTargetType(), kDOC_NODE_TYPE_PARAGRAPH);
    EXPECT_TRUE(empty->GetElementName().IsEmpty());
    EXPECT_TRUE(empty->GetProperties().empty());

    auto source = Make<VDocClassStyle>();
    source->SetElementName(VString("img"));
    source->SetTargetType(kDOC_NODE_TYPE_IMAGE);
    source->SetClass(VString("framed"));
    // The index operator creates the property when the map has none, so this adds the one entry
    // that the copies are checked for.
    source->GetProperties()[kDOC_PROP_MARGIN].GetDimension(0).Set(3, kCSSUNIT_PT);
    auto holder = Make<VDocNode>();
    // The source gets a parent, so that the copies' null parent shows that the link is not copied.
    ASSERT_TRUE(holder->AddChild(source.Get()));

    VRefPtr<VDocClassStyle> copied(new VDocClassStyle(source.Get()), false);
    VRefPtr<VDocClassStyle> cloned(source->Clone(), false);
    // The list in braces copies both holders, which is why each style has two counts inside the
    // loop.
    for (const auto& copy : {copied, cloned}) {
        EXPECT_EQ(copy->GetRefCount(), 2);   // the list's and the holder's
        EXPECT_EQ(copy->GetType(), kDOC_NODE_TYPE_CLASS_STYLE);
        EXPECT_EQ(Utf8(copy->GetElementName()), "img");
        EXPECT_EQ(copy->GetTargetType(), kDOC_NODE_TYPE_IMAGE);
        EXPECT_EQ(Utf8(copy->GetClass()), "framed");
        ASSERT_EQ(copy->GetProperties().count(kDOC_PROP_MARGIN), 1u);
        EXPECT_EQ(copy->GetProperties().at(kDOC_PROP_MARGIN).GetDimension(0).GetValue(), 3);
        // A copy is a node of its own and gets a new identifier; style, class, target and
        // properties come from the source.
        EXPECT_FALSE(copy->GetID().EqualToStringRaw(source->GetID()));
        EXPECT_EQ(copy->GetParent(), nullptr);
    }
    // The copies are their own: changing one leaves the source alone.
    cloned->SetElementName(VString("p"));
    // Clearing the clone's map leaves the source's entry in place, so the two do not share it.
    cloned->GetProperties().clear();
    EXPECT_EQ(Utf8(source->GetElementName()), "img");
    EXPECT_EQ(source->GetProperties().size(), 1u);

    // Copying from null gives the same defaults as a new style: paragraph target and no class.
    VRefPtr<VDocClassStyle> fromNull(new VDocClassStyle(nullptr), false);
    EXPECT_EQ(fromNull->GetTargetType(), kDOC_NODE_TYPE_PARAGRAPH);
    EXPECT_TRUE(fromNull->GetClass().IsEmpty());
}

TEST(DocClassStyleManager, StartsWithTheNormalParagraphClassAndReplacesByName)
{
    auto doc = Make<VDocText>();
    VRefPtr<VDocClassStyleManager> mgr(new VDocClassStyleManager(doc.Get()), false);
    EXPECT_EQ(mgr->GetRefCount(), 1);
    EXPECT_EQ(mgr->GetDocument(), doc.Get());
    ASSERT_EQ(mgr->GetClassStyleCount(kDOC_NODE_TYPE_PARAGRAPH), 1u);
    // The lookup adds a count for the holder. This keeps the replaced style alive further down,
    // where its count has to fall to 1.
    VRefPtr<VDocClassStyle> normal(mgr->RetainClassStyle(kDOC_NODE_TYPE_PARAGRAPH, VString("normal")), false);
    ASSERT_TRUE(normal);
    EXPECT_EQ(Utf8(normal->GetElementName()), "p");
    EXPECT_EQ(normal->GetTargetType(), kDOC_NODE_TYPE_PARAGRAPH);

    // The target type is left at its default, paragraph. With the name "normal" this style
    // therefore replaces the built-in one, while the next two, for images and cells, are added
    // beside it.
    auto other = Make<VDocClassStyle>();
    other->SetClass(VString("normal"));
    auto image = Make<VDocClassStyle>();
    image->SetTargetType(kDOC_NODE_TYPE_IMAGE);
    image->SetClass(VString("normal"));
    auto cell = Make<VDocClassStyle>();
    cell->SetTargetType(kDOC_NODE_TYPE_TABLECELL);
    cell->SetClass(VString("Normal"));
    // The stamp is read after the set-up, so it counts only the calls below: three that succeed
    // add 3, and the two refused ones add nothing.
    const uint32_t stamp = mgr->GetStamp();
    EXPECT_TRUE(mgr->AddOrReplaceClassStyle(other.Get()));
    EXPECT_TRUE(mgr->AddOrReplaceClassStyle(image.Get()));
    EXPECT_TRUE(mgr->AddOrReplaceClassStyle(cell.Get()));
    EXPECT_FALSE(mgr->AddOrReplaceClassStyle(Make<VDocClassStyle>().Get()));   // no class name
    EXPECT_FALSE(mgr->AddOrReplaceClassStyle(nullptr));
    EXPECT_EQ(mgr->GetStamp(), stamp + 3);

    EXPECT_EQ(mgr->GetClassStyleCount(kDOC_NODE_TYPE_PARAGRAPH), 1u);
    EXPECT_EQ(mgr->GetClassStyleCount(kDOC_NODE_TYPE_IMAGE), 1u);
    EXPECT_EQ(mgr->GetClassStyleCount(kDOC_NODE_TYPE_TABLECELL), 1u);
    EXPECT_EQ(mgr->GetClassStyleCount(kDOC_NODE_TYPE_TABLE), 0u);
    // The size_t argument picks the lookup by position instead of by name. The single paragraph
    // style is now the new one.
    EXPECT_EQ(VRefPtr<VDocClassStyle>(mgr->RetainClassStyle(kDOC_NODE_TYPE_PARAGRAPH, size_t(0)), false).Get(),
              other.Get());
    EXPECT_EQ(VRefPtr<VDocClassStyle>(mgr->RetainClassStyle(kDOC_NODE_TYPE_TABLECELL, VString("normal")), false)
                  .Get(),
              nullptr);   // class names are exact
    EXPECT_EQ(normal->GetRefCount(), 1);   // the manager let the replaced one go

    // The second removal finds nothing and says so. After the first one the manager has given back
    // its count of the image style, leaving ours.
    EXPECT_TRUE(mgr->RemoveClassStyle(kDOC_NODE_TYPE_IMAGE, VString("normal")));
    EXPECT_FALSE(mgr->RemoveClassStyle(kDOC_NODE_TYPE_IMAGE, VString("normal")));
    EXPECT_EQ(image->GetRefCount(), 1);
}

TEST(DocImagePictureDataManager, OnlyALeadingHashNamesAKeptPicture)
{
    // Only the first character counts: "#" alone is enough, while a hash after a space, inside a
    // name or in a web address is not.
    const std::pair<const char*, bool> cases[] = {
        {"#pict1", true}, {"#", true}, {"pict#1", false}, {" #pict", false},
        {"", false},      {"http://host/a.png#top", false},
    };
    for (const auto& [id, expected] : cases)
        EXPECT_EQ(VDocImagePictureDataManager::IsUrlID(VString(id)), expected) << id;
}

// An expression object that tells when it goes.
struct Probe : VObject {
    // Only the pointer is kept, so the flag has to outlive the probe; the test declares it outside
    // the scopes in which the probes die.
    explicit Probe(bool* outGone) : fGone(outGone) {}
    ~Probe() override { *fGone = true; }
    bool* fGone;
};

TEST(DimensionCSS, TheExpressionGoesWithTheLastDimensionHoldingIt)
{
    bool gone = false;
    {
        VDimensionCSS copy;
        {
            VDimensionCSS dim(12, kCSSUNIT_PX);
            dim.SetExpression(std::make_unique<Probe>(&gone));
            // Assigning a dimension shares its expression. When the inner scope ends, the first
            // dimension goes and the probe lives on in the copy.
            copy = dim;
            EXPECT_TRUE(copy.HasExpression());
        }
        EXPECT_FALSE(gone);
        // Setting null lets go of the last hold, so the probe is destroyed at once and not with
        // the dimension.
        copy.SetExpression(nullptr);
        EXPECT_TRUE(gone);
        EXPECT_FALSE(copy.HasExpression());
    }

    // The first half left the flag true; without the reset the check below would pass whatever
    // happened.
    gone = false;
    {
        VDocProperty prop;
        // Dimensions inside a property follow the same rule: the probe goes when the property
        // does.
        prop.GetDimension(4).SetExpression(std::make_unique<Probe>(&gone));
    }
    EXPECT_TRUE(gone);
}

TEST(DimensionCSS, FromRectTWIPSGivesTheFourEdgesInPoints)
{
    sRectDimensionCSS rect;
    // A point is 20 twips, so 30 gives 1.5 and -40 gives -2. Fractions and signs are kept, as a
    // rectangle may have negative edges.
    rect.FromRectTWIPS({20, 30, -40, 0});
    const std::pair<const VDimensionCSS*, double> cases[] = {
        {&rect.left, 1.0}, {&rect.top, 1.5}, {&rect.right, -2.0}, {&rect.bottom, 0.0}};
    for (const auto& [dim, points] : cases) {
        EXPECT_DOUBLE_EQ(dim->GetValue(), points);
        EXPECT_EQ(dim->GetUnit(), kCSSUNIT_PT);
    }
}

TEST(DocProperty, CopiesOwnTheirValue)
{
    VDocProperty prop;
    prop.SetString(VString("DejaVu Sans"));
    prop.SetValue(std::make_unique<VLong>(7));
    prop.GetStrings().push_back(VString("serif"));
    prop.GetNumbers().push_back(1.5);
    VDocProperty copy(prop);
    // The original gets a new value after the copy was made. A copy that shared the old object
    // would now show 8 or point to a destroyed one; it has to stay at 7.
    prop.SetValue(std::make_unique<VLong>(8));
    ASSERT_NE(copy.GetValue(), nullptr);
    EXPECT_NE(copy.GetValue(), prop.GetValue());
    EXPECT_EQ(copy.GetValue()->GetLong(), 7);
    EXPECT_EQ(Utf8(copy.GetString()), "DejaVu Sans");
    EXPECT_EQ(copy.GetStrings().size(), 1u);
    EXPECT_EQ(copy.GetNumbers().size(), 1u);
    // The reference makes the next line assign the property to itself. The value must survive,
    // which it would not if the assignment freed the old value before copying.
    VDocProperty& alias = copy;
    copy = alias;
    EXPECT_EQ(copy.GetValue()->GetLong(), 7);
    // Valid indices end one below kDimensionCount, so the count itself is the first to throw.
    EXPECT_THROW(prop.GetDimension(VDocProperty::kDimensionCount), std::out_of_range);
}

TEST(SpanTextRef, ImageReferencesHoldTheirImage)
{
    auto image = Make<VDocImage>();
    {
        // The reference takes a count of the image for as long as it lives: 2 inside this scope, 1
        // after it.
        VSpanTextRef ref(image.Get());
        EXPECT_EQ(ref.GetType(), kSpanTextRef_Image);
        EXPECT_EQ(ref.GetImage(), image.Get());
        EXPECT_EQ(image->GetRefCount(), 2);
    }
    EXPECT_EQ(image->GetRefCount(), 1);

    VSpanTextRef url(kSpanTextRef_URL, VString("https://example.org"), VString("the site"));
    EXPECT_EQ(url.GetType(), kSpanTextRef_URL);
    EXPECT_EQ(Utf8(url.GetRef()), "https://example.org");
    EXPECT_EQ(Utf8(url.GetDefaultValue()), "the site");
    EXPECT_EQ(url.GetImage(), nullptr);
    EXPECT_EQ(url.GetFlags(), 0u);
}

TEST(SpanTextRef, OnlyURLAndUserReferencesAreClickableByDefault)
{
    // The empty delegate overrides nothing, so the answers below are the interface's own defaults.
    struct Delegate : ISpanTextRefDelegate {
    } delegate;
    // Kinds are given as plain numbers so that 99, which is no known kind, can be tried too; it
    // counts as not clickable.
    const std::pair<uint32_t, bool> cases[] = {{0, false}, {1, true}, {2, true}, {3, false}, {4, false}, {99, false}};
    for (const auto& [kind, clickable] : cases)
        EXPECT_EQ(delegate.IDSTR_IsClickable(eSpanTextRef(kind), VString("ref")), clickable) << kind;
    const VSpanTextRef ref(kSpanTextRef_URL, VString("u"), VString("v"));
    EXPECT_FALSE(delegate.IDSTR_OnMouseEnter(ref));
    EXPECT_FALSE(delegate.IDSTR_OnMouseLeave(ref));
}

}  // namespace
}  // namespace ovak
