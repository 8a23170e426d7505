// The form wizard's services that the language uses: a form made for a
// table from a sample and a list of fields, and the sample a template name
// finds in the sample catalogue (formeditor/wizard, which makes them).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace ovak {
class VDB8ZTableProxy;
class VString;

// The fields of a generated form: (table, field) pairs; table 0 is the
// form's own table, another number a table reached through a relation.
using AFieldDescArray = std::vector<std::pair<int16_t, int16_t>>;

// Sample kinds: 1 page form and 2 list form for the screen, 3 page form and
// 4 list form for printing.
constexpr int16_t kFormSampleKind_First = 1;
constexpr int16_t kFormSampleKind_Last = 4;

// The sample of that kind whose name matches the template name by the
// like-comparison of texts; -1 when none or without a catalogue.
int16_t GetFormTemplateID(int16_t inSampleKind, const VString& inTemplateName);

// Makes a form of the table from the sample and the fields; the new form's
// resource ID, 0 when no sample is obtained or the form cannot be made.
int32_t CreateForm(int16_t inTable, const AFieldDescArray& inFields, int16_t inSampleKind, int16_t inSampleID,
                   const VString& inFormName);

// The form wizard on a table of the host database: the page form sample
// shaped in the wizard's dialog (fields, options, buttons, subform), then
// built and saved as a new form of the table. The new form's ID; 0 when
// the dialog was cancelled, the database's design may not change or the
// form could not be made.
int32_t RunFormWizard(VDB8ZTableProxy* inTable);

// Registers the language's table form command.
void InstallFormWizardCommands();
// The folder's install at start-up: the wizard's commands and the sample
// catalogue (without it the samples have no buttons).
void wizard_Install();

}   // namespace ovak
