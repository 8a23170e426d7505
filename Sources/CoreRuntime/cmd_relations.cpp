// The relation commands of the language that the process's contexts serve
// so far: the forced automatic-relation switches of the process (read and
// set), and loading the automatic relations of a table's current record.
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/DataCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "language/definition/VCommandRegistration.h"
#include "values/calling/VCommandParams.h"

namespace ovak::coreruntime {

namespace {

void do_GetAutomaticRelation(runtime8zLink* inLink)
{
    VDBBaseContext* base = datacmds::BaseContext(inLink);
    if (base == nullptr)
        return;
    if (inLink->fParameterCount >= 1)
        SetBoolParam(inLink, 1, base->IsForcedManyToOneAuto());
    if (inLink->fParameterCount >= 2)
        SetBoolParam(inLink, 2, base->IsForcedOneToManyAuto());
}

void do_SetLinkAutoLoad(runtime8zLink* inLink)
{
    VDBBaseContext* base = datacmds::BaseContext(inLink);
    if (base == nullptr)
        return;
    const bool manyToOne = GetBoolParam(inLink, 1);
    bool oneToMany = base->IsForcedOneToManyAuto();
    (void)GetBoolOptParam(inLink, 2, oneToMany);
    base->SetForcedLinksAuto(manyToOne, oneToMany);
}

// Only the table form: the field forms need the relation destinations of
// the table contexts.
void do_charge(runtime8zLink* inLink)
{
    int16_t table = 0;
    if (inLink->fParameterCount == 0)
        table = datacmds::GetDefaultTable(inLink);
    else if (!datacmds::IsTableParam(inLink, 1, &table))
        table = 0;
    VDBTableContext* t = datacmds::TableContext(inLink, table);
    if (t == nullptr) {
        datacmds::RaiseError(inLink, 5);
        valuecmds::SetOK(inLink, false);
        return;
    }
    t->ActivateAutomaticLinks(true, false, true);
    valuecmds::SetOK(inLink, true);
}

}  // namespace

void InstallCommands_relations()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {899, &do_GetAutomaticRelation},
        {310, &do_SetLinkAutoLoad},
        {42, &do_charge},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace ovak::coreruntime
