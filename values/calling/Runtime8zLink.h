// The argument of every command handler: the result cell, the execution
// block of the calling code, the parameter cells (parameter n is element
// n-1) and their count, and the number under which the handler was
// registered. The interpreter and compiled code fill it for each call.
// Thread rule: a link belongs to the task of the call that made it.
#pragma once

#include <cstdint>

// The value cell (values/ChampVar.h) and the execution block
// (values/context/VCalcBlock.h) are only named here.
template <int N>
struct champvar_template;
class calcblock;
class VDBTableContext;
class VDBLanguageContext;
struct VBoundVariable;

namespace ovak {

using ::calcblock;
class V8ZDatabase;
class VDB8ZTableProxy;

struct runtime8zLink {
    champvar_template<256>* fResult = nullptr;
    calcblock* fBlock = nullptr;
    champvar_template<256>** fParameters = nullptr;
    int32_t fParameterCount = 0;
    int32_t fCommandNumber = 0;
    // Parameters passed by reference whose variable entry the caller found
    // while binding the call: bit n-1 of the mask for parameter n, with its
    // entry at fBound[n-1] (values/context/VVariableEntry.h).
    const VBoundVariable* fBound = nullptr;
    uint32_t fBoundMask = 0;

    int32_t GetCommandNumber() const { return fCommandNumber; }
    calcblock* GetCalcBlock() const { return fBlock; }

    // The language context of the calling code; null without a block.
    VDBLanguageContext* GetLanguageContext() const;
    // The process's own context that owns it (itself at the top); null
    // without a block.
    VDBLanguageContext* GetOwnerContext() const;
    // The same for a link that may be null.
    static VDBLanguageContext* LanguageContextOf(const runtime8zLink* inLink)
    {
        return inLink != nullptr ? inLink->GetLanguageContext() : nullptr;
    }

    // The host of the calling code's database: the application's database
    // and the built-in dialogs are their own hosts, a component's host is
    // the database that loaded it. Null when there is none.
    V8ZDatabase* GetHostDatabase() const;
    // True on a remote client.
    bool IsHostDatabaseRemote() const;
    // True when the application's remote connection uses the other byte order.
    bool HostDatabaseClientNeedsByteSwap() const;
    // True when the calling code runs in the built-in dialogs.
    bool IsDial8Z() const;
    // The calling process's context of a table, made when missing; null
    // when the block has no database context or the table none.
    VDBTableContext* GetTableContext(VDB8ZTableProxy* inProxy) const;
    VDBTableContext* GetTableContext(int16_t inTable) const;
};

// A command handler: every command of the language is one.
using V8ZCommandHandler = void (*)(runtime8zLink*);

}  // namespace ovak
