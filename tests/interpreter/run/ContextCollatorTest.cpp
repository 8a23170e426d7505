// The collator a new process's context compares names and texts with:
// the current international rules, except for the four languages whose
// case rules would split or merge spellings of one variable name, which
// get the English ones.
#include <gtest/gtest.h>

#include <string>

#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/run/V8ZTaskLanguageBridge.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VRefPtr.h"
#include "../support/InterpreterHarness.h"

namespace {

using ovak::VIntlMgr;

struct CurrentIntl {
    explicit CurrentIntl(const char* inLocale) : fSaved(VIntlMgr::GetDefaultMgr())
    {
        fSaved->Retain();
        VIntlMgr* mgr = VIntlMgr::Create(inLocale);
        VIntlMgr::SetDefaultMgr(mgr);
        mgr->Release();
    }
    ~CurrentIntl()
    {
        VIntlMgr::SetDefaultMgr(fSaved);
        fSaved->Release();
    }
    VIntlMgr* fSaved;
};

TEST(ContextCollator, NewHostContextComparesNamesWithEnglishRulesWhereTheLanguageWouldSplitThem)
{
    struct Case {
        const char* fLocale;
        bool fEnglish;
    } cases[] = {
        {"cs_CZ", true},  {"tr_TR", true},  {"et_EE", true},  {"lt_LT", true},
        {"fr_FR", false}, {"de_DE", false}, {"en_US", false},
    };
    interp_test::Harness h;
    ovak::InstallInterpretedLanguageBridge();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fLocale);
        CurrentIntl intl(c.fLocale);
        const VIntlMgr* chosen = VDBLanguageRoot::ChooseVariableNameCollator(VIntlMgr::GetDefaultMgr());
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->GetLocaleName() == "en_US", c.fEnglish || std::string(c.fLocale) == "en_US");
        EXPECT_EQ(chosen == VIntlMgr::GetDefaultMgr(), !c.fEnglish);

        auto options = ovak::AdoptRef(new ovak::VTaskStartupOptions(ovak::kTaskOpt_CreateLanguageContexts, nullptr));
        options->SetLanguageRoot(&h.Root());
        VDBLanguageContext* context = ovak::GetLanguageBridge()->CreateContexts(nullptr, options.Get());
        ASSERT_NE(context, nullptr);
        const VIntlMgr* used = context->GetCollator() != nullptr ? context->GetCollator() : VIntlMgr::GetDefaultMgr();
        // Dotted and dotless I: one name in English, two in Turkish.
        EXPECT_TRUE(used->EqualString(ovak::VString("vINDEX"), ovak::VString("vindex")));
        EXPECT_EQ(used, chosen);
        ovak::GetLanguageBridge()->ReleaseContexts(nullptr, context);
    }
    EXPECT_EQ(VDBLanguageRoot::ChooseVariableNameCollator(nullptr), nullptr);
}

}   // namespace
