// fuzz-libs: clientserver coreruntime security opening interpreter platform_network platform_ipc platform_core toolbox
// A server's answer of any bytes to one request: the request must end (the
// peer closes after its bytes) with a result, reading no more than came and
// allocating no more than the reply limit.
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <thread>

#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZRequest.h"
#include "platform/core/VError.h"
#include "platform/network/VTCPEndPoint.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StErrorDrop drop;
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    V8ZRequest_SetMaxReplySize(1u << 20);
    auto* connection = new V8ZConnection(new VTCPEndPoint(fds[0], nullptr));
    VTCPEndPoint peer(fds[1], nullptr);
    std::thread answer([&] {
        (void)peer.Write(data, size, 10000);
        peer.Close();
    });
    {
        St8ZRequest request(nullptr, connection, kRequest_ServerTime, false, false);
        (void)request->Send();
    }
    answer.join();
    connection->Release();
    return 0;
}
