// Loading the resource form lists of a binary database, for the host and
// for a library database.
#include "opening/host/detail/V8ZResourceFormLists.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseParameters.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"

namespace ovak {

bool opening_LoadResourceFormLists(V8ZDatabase& ioDatabase, bool inWritable, bool& outStored)
{
    outStored = false;
    std::vector<std::pair<size_t, int32_t>> stored;
    const int32_t projectID = db_GetParamLong(ioDatabase.GetParamBlock(), kParamOffset_ProjectFormList);
    VFormList_resource* project = projectID != 0 ? VFormList_resource::LoadProjectFormList(&ioDatabase, projectID)
                                  : inWritable   ? VFormList_resource::CreateNewProjectFormList(&ioDatabase)
                                                 : new VFormList_resource();
    if (project == nullptr)
        return false;
    ioDatabase.SetProjectFormList(project);
    if (projectID == 0 && inWritable)
        stored.emplace_back(kParamOffset_ProjectFormList, project->GetResourceID());
    bool passed = true;
    for (int16_t n = 1; n <= ioDatabase.GetLastTableNo(); ++n) {
        VDB8ZTableProxy* proxy = ioDatabase.GetCritHandle(n);
        const size_t entry = db_GetParamTableEntryOffset(ioDatabase.GetParamBlock(), n);
        if (proxy == nullptr || entry == 0)
            continue;
        const int32_t id = db_GetParamLong(ioDatabase.GetParamBlock(), entry + kParamEntryOffset_FormList);
        VFormList_resource* list = id != 0      ? VFormList_resource::LoadTableFormList(&ioDatabase, proxy, id)
                                   : inWritable ? VFormList_resource::CreateNewTableFormList(&ioDatabase, proxy)
                                                : new VFormList_resource();
        if (list == nullptr) {
            passed = false;
            break;
        }
        proxy->_SetFormList(list);
        if (id == 0 && inWritable)
            stored.emplace_back(entry + kParamEntryOffset_FormList, list->GetResourceID());
    }
    if (stored.empty())
        return passed;
    StParamEdit edit(&ioDatabase);
    if (std::vector<uint8_t>* block = edit.GetBlock()) {
        for (const auto& [offset, id] : stored)
            (void)db_SetParamLong(*block, offset, id);
        (void)edit.Flush(true);
        outStored = true;
    }
    return passed;
}

}   // namespace ovak
