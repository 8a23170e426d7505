// The road by which a binary database gets forms without a developer
// drawing them: the default input and output forms of a table, made from
// the built-in samples when missing (CheckDefaultForm, at the start of the
// Application mode), one form from a sample and a list of fields
// (CreateForm, also for the table form command), and unique default form
// names. Whether to create is asked with the built-in dialog "Create
// Default Forms"; headless it is logged and counts as Cancel.
// Noted change: BuildDefaultFormName keeps counting past 998 instead of
// answering a name that is taken.
// Thread rule: runs in the process that asks; the answer spanning several
// tables is the caller's variable.
#pragma once

#include <cstdint>

#include "formeditor/wizard/detail/ADial8Z.h"
#include "formeditor/wizard/VFormWizard.h"
#include "platform/core/VString.h"

namespace ovak {

class VDB8ZTableProxy;

// The samples default forms are made from, by sample kind (index 0 unused).
struct ADialNewForm {
    static int16_t fLastSampleIDs[7];
};

// The developer's answer across tables: 0 ask (or follow the preference),
// 1 create without asking, 2 never create.
enum : int16_t { kDefaultForms_Ask = 0, kDefaultForms_YesForAll = 1, kDefaultForms_NoForAll = 2 };

// Makes the table's missing default forms and makes them the calling
// process's current forms; true when the creation ran. A null answer
// creates without asking; the sample names (null: the built-in samples)
// choose the samples by name.
bool CheckDefaultForm(VDB8ZTableProxy* inTable, void* inParentWindow, int16_t* ioAnswer, const char* inOutputSample,
                      const char* inInputSample);
// One default form of the table from all its usable fields; its resource
// ID, 0 when none was made.
int32_t CreateDefaultForm(VDB8ZTableProxy* inTable, bool inOutput, const char* inSampleName);
// The first name of the base (localized string inList/inIndex) followed by
// 1, 2, 3 ... that the form list (the table's, or the project's for none)
// does not hold.
void BuildDefaultFormName(VDB8ZTableProxy* inTable, int inList, int inIndex, VString& outName);

// The question whether to create a table's default forms: its message
// ("vMessage") names the table; the answer is 1 "bOK", 0 "bCancel" (and
// closing the window), 2 "bYesForAll", 3 "bNoForAll".
class ADialCreateDefaultForms : public ADial8Z {
public:
    explicit ADialCreateDefaultForms(VDB8ZTableProxy* inTable);
    VString GetMessage() const;

protected:
    void _aInitBefore() override;
    int32_t _aCycle(int32_t inPage, const VString& inVariable, bool inCancelled, bool& ioDone) override;

private:
    VDB8ZTableProxy* fTable;
};

// Asks the question modally: the dialog's answer, 0 when it cannot be shown
// or nobody is there to answer (the question is then logged).
int16_t ADialCreateDefaultForms_Ask(VDB8ZTableProxy* inTable);

// Makes the default forms the Application mode needs: the first table's,
// and every visible table's after the answer to create for all.
void CheckDefaultFormsAtApplicationStart(int16_t inFirstTable);

}   // namespace ovak
