// What the server tells a client without being asked: each server user
// collects messages (value bags told apart by their "kind", or changes of
// design resources) in a numbered box; the box goes to the client as one
// block (status 32765) and is emptied. The client reads each block back
// into a box, processes its messages in order, and an observer lets client
// code wait until a given box has been processed.
// Block data: box number (int32), message count (int32), then per message a
// tag byte and its payload: 'r' a resource action, 'b' a value bag, '.'
// nothing. Integers in the writer's byte order.
// Thread rule: a box is used by one task at a time (the server user's lock
// guards its own); the observer locks its waiters.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VObject.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "resources/CPseudoResClientServer.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZDatabase_application;
class VSyncEvent;

class VServerMessage {
public:
    VServerMessage() = default;
    explicit VServerMessage(const VValueBag* inBag);
    explicit VServerMessage(VResourceAction* inAction);

    const VValueBag* GetBag() const { return fBag.Get(); }
    VResourceAction* GetAction() const { return fAction.Get(); }
    bool IsEmpty() const { return !fBag && !fAction; }

    [[nodiscard]] VError WriteToStream(VStream* ioStream) const;
    [[nodiscard]] VError ReadFromStream(VStream* ioStream);
    // A bag by its "kind", a resource action in the open stores; an empty
    // message does nothing.
    void ProcessMessage(V8ZDatabase_application* inApp) const;

private:
    static void _ProcessBagMessage(V8ZDatabase_application* inApp, const VValueBag& inBag);
    VRefPtr<const VValueBag> fBag;
    VRefPtr<VResourceAction> fAction;
};

constexpr uint8_t kServerMessageTag_Action = 'r';
constexpr uint8_t kServerMessageTag_Bag = 'b';
constexpr uint8_t kServerMessageTag_Empty = '.';

class VServerMessageBox : public VObject, public IRefCountable {
public:
    explicit VServerMessageBox(int32_t inNumber = 1) : fNumber(inNumber) {}

    int32_t GetNumber() const { return fNumber; }
    const std::vector<VServerMessage>& GetMessages() const { return fMessages; }
    bool IsEmpty() const { return fMessages.empty(); }
    void AddMessage(const VServerMessage& inMessage) { fMessages.push_back(inMessage); }
    void AddMessage(VServerMessage&& inMessage) { fMessages.push_back(std::move(inMessage)); }

    // Writes the box (number, count, messages up to the first that fails),
    // then empties it and advances its number, whether or not the write
    // went through; the first write error or VE_OK.
    [[nodiscard]] VError RetreiveMessages(VStream* ioStream);
    // A box read from a block (retained by the caller): a count that is
    // negative or larger than the remaining bytes could hold reads no
    // message at all; reading stops at the first bad message and keeps
    // those read. Never null.
    static VServerMessageBox* CreateFromStream(VStream* ioStream);
    // Processes the messages in order.
    void ProcessMessages(V8ZDatabase_application* inApp) const;

private:
    int32_t fNumber;
    std::vector<VServerMessage> fMessages;
};

// The boxes a client's host database has processed.
class VServerMessageBoxObserver : public VObject, public IRefCountable {
public:
    VServerMessageBoxObserver() = default;
    ~VServerMessageBoxObserver() override;

    // The observer of a host database (made on first use; retained).
    static VServerMessageBoxObserver* RetainObserver(V8ZDatabase_application* inApp);
    static void ForgetObserver(V8ZDatabase_application* inApp);

    void DidMessageBoxProcessed(uint32_t inNumber);
    [[nodiscard]] bool WaitForMessageBoxProcessed(uint32_t inNumber, int inTimeoutMs);
    uint32_t GetLastProcessed() const;
    // How many box numbers have waiters (for tests).
    size_t CountWaiters() const;

    // Processes a box received for the host database in the order of box
    // numbers: the first box ever received starts the sequence; a box ahead
    // of its turn waits for the ones before it; one already passed is
    // dropped. Tells the waiters the last number processed.
    void ProcessInOrder(V8ZDatabase_application* inApp, VServerMessageBox* inBox);
    size_t CountBoxesAhead() const;

private:
    mutable std::mutex fLock;
    uint32_t fLastProcessed = 0;
    std::map<uint32_t, VSyncEvent*> fWaiters;   // each retained

    mutable std::mutex fSequenceLock;   // held while boxes are processed
    bool fBoxesStarted = false;
    int32_t fLastBoxNumber = 0;
    std::map<int32_t, VRefPtr<VServerMessageBox>> fBoxesAhead;
};

// Reads a block's data, processes it for the host database and tells the
// observer: the client's receiver of message boxes (installed at start-up).
void clientserver_ReceiveMessageBox(V8ZDatabase_application* inApp, const void* inData, uint32_t inLength);

}   // namespace ovak
