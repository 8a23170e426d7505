// The notices that keep the design environment's shared lists and its
// Explorer current: the code that saves a form, a method or a choice list,
// that applies a structure change received from a server or that empties
// the trash calls these entry points. The design environment stands above
// every such caller, so it installs what the notices do; until it does,
// each notice does nothing.
// Thread rule: installed once at start-up; called from the task that made
// the change (form updates are routed to the Design process by the
// installed implementation).
#pragma once

#include <cstdint>

namespace ovak {

class V8ZDatabase;
class VDB8ZTableProxy;

struct VDesignNotices {
    void (*fUpdateFormInList)(VDB8ZTableProxy* inTable, int32_t inFormID, bool inKeepSelection, bool inSelectNext,
                              bool inNotifyServer) = nullptr;
    void (*fUpdateProcInList)(int32_t inMethodID, bool inKeepSelection, bool inSelectNext,
                              bool inNotifyServer) = nullptr;
    void (*fUpdateListsInList)(int32_t inListID) = nullptr;
    void (*fUpdateFieldInList)(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable) = nullptr;
    void (*fSetTrashIcon)() = nullptr;
    void (*fRedrawListInExplorer)() = nullptr;
};

void db_SetDesignNotices(const VDesignNotices& inNotices);
const VDesignNotices& db_GetDesignNotices();

// A form was created, saved, renamed or deleted (table none for a project
// form).
void UpdateFormInList(VDB8ZTableProxy* inTable, int inFormID, unsigned char inKeepSelection, unsigned char inSelectNext,
                      unsigned char inNotifyServer);
// A project method was saved or its attributes changed.
void UpdateProcInList(int inMethodID, unsigned char inKeepSelection, unsigned char inSelectNext,
                      unsigned char inNotifyServer);
// A choice list was saved (the second argument is not used).
void UpdateListsInList(int inListID, bool inUnused);
// The structure of a remote client's database changed on its server.
void UpdateFieldInList(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable);
// The trash was emptied.
void SetTrashIcon();
// The forms of a table were replaced: the Explorer shows its lists again.
void RedrawListInExplorer();

}   // namespace ovak
