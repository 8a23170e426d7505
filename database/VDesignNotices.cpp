// The design notices: the installed implementation, called through the
// entry points the savers of design objects use.
#include "database/VDesignNotices.h"

namespace ovak {

namespace {

// Holds the one table of design notices and calls through it. The table is a function-local
// static, built on first use with null pointers, so it is ready even for a call made during static
// initialisation. Each entry point tests its own pointer, so a table may be filled in part.
VDesignNotices& Notices()
{
    static VDesignNotices sNotices;
    return sNotices;
}

}   // namespace

// Replaces the whole table: a member left null in inNotices silences a notice installed earlier.
// To change one, copy the current table, edit the copy and set it.
void db_SetDesignNotices(const VDesignNotices& inNotices) { Notices() = inNotices; }

const VDesignNotices& db_GetDesignNotices() { return Notices(); }

void UpdateFormInList(VDB8ZTableProxy* inTable, int inFormID, unsigned char inKeepSelection, unsigned char inSelectNext,
                      unsigned char inNotifyServer)
{
    // Any nonzero flag byte becomes true, so 2 counts the same as 1.
    if (Notices().fUpdateFormInList != nullptr)
        Notices().fUpdateFormInList(inTable, inFormID, inKeepSelection != 0, inSelectNext != 0, inNotifyServer != 0);
}

void UpdateProcInList(int inMethodID, unsigned char inKeepSelection, unsigned char inSelectNext,
                      unsigned char inNotifyServer)
{
    if (Notices().fUpdateProcInList != nullptr)
        Notices().fUpdateProcInList(inMethodID, inKeepSelection != 0, inSelectNext != 0, inNotifyServer != 0);
}

void UpdateListsInList(int inListID, bool)
{
    if (Notices().fUpdateListsInList != nullptr)
        Notices().fUpdateListsInList(inListID);
}

void UpdateFieldInList(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable)
{
    if (Notices().fUpdateFieldInList != nullptr)
        Notices().fUpdateFieldInList(inDatabase, inTable);
}

void SetTrashIcon()
{
    if (Notices().fSetTrashIcon != nullptr)
        Notices().fSetTrashIcon();
}

void RedrawListInExplorer()
{
    if (Notices().fRedrawListInExplorer != nullptr)
        Notices().fRedrawListInExplorer();
}

}   // namespace ovak
