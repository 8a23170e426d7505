// Who owns a table of open documents. A cooperative process uses the one
// table of its database's language root (on the root's parent owner), so
// the database's cooperative processes share reference numbers; a
// preemptive process uses a table of its outermost context. The table's
// class belongs to the document commands, which install how one is made
// and released; until then there is no table. A table is installed on
// first use with an atomic compare-and-exchange: of two tasks installing
// one at once, the loser releases the table it made.
#pragma once

#include <atomic>

class VDBLanguageContext_interpreted;
class VDBLanguageRoot;

namespace ovak {
class V8ZFileManager;
}

class V8ZFileManagerHold {
public:
    using CreateFunction = ovak::V8ZFileManager* (*)();
    using ReleaseFunction = void (*)(ovak::V8ZFileManager*);

    V8ZFileManagerHold() = default;
    ~V8ZFileManagerHold();
    V8ZFileManagerHold(const V8ZFileManagerHold&) = delete;
    V8ZFileManagerHold& operator=(const V8ZFileManagerHold&) = delete;

    // The table, made on first use; null while no maker is installed.
    ovak::V8ZFileManager* Get();
    // The table when one was made, else null.
    ovak::V8ZFileManager* Peek() const { return fManager.load(std::memory_order_acquire); }

    // Installed once, before processes run.
    static void SetFunctions(CreateFunction inCreate, ReleaseFunction inRelease);

private:
    std::atomic<ovak::V8ZFileManager*> fManager{nullptr};
};

// The table of the calling code's process (null without a context, or
// while the document commands are not installed).
ovak::V8ZFileManager* Get8ZFileManager(VDBLanguageContext_interpreted* inContext);
// The table that the cooperative processes of a root share.
ovak::V8ZFileManager* Get8ZFileManager(VDBLanguageRoot* inRoot);
// Closes the table of a preemptive process (its outermost context ends).
void Forget8ZFileManagerOfProcess(const VDBLanguageContext_interpreted* inOwner);
