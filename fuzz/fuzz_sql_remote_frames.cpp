// fuzz-libs: sql platform_network platform_core toolbox
// Bytes from a peer of the SQL service, either end: frames read with the
// cap (a claimed length beyond it is refused unread), then each payload
// read as an execution (text, parameters, toolbox arrays) and as a block of
// result rows; nothing is read past the payload and nothing is allocated
// ahead of the bytes that are there.
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/network/VTCPEndPoint.h"
#include "sql/remote/detail/VSQLRemoteProtocol.h"

using namespace ovak;
using namespace sqlremote;

namespace {

void ReadAsExecute(const std::string& inPayload)
{
    Reader r(inPayload);
    VString text;
    uint32_t count = 0;
    if (!r.Text(text) || !r.U32(count))
        return;
    for (uint32_t i = 0; i < count; ++i) {
        Parameter p;
        if (!ReadParameter(r, p))
            return;
    }
}

void ReadAsRows(const std::string& inPayload, uint32_t inColumns)
{
    Reader r(inPayload);
    uint32_t rows = 0;
    if (!r.U32(rows))
        return;
    for (uint32_t i = 0; i < rows; ++i)
        for (uint32_t c = 0; c < inColumns; ++c) {
            std::unique_ptr<VValueSingle> v;
            if (!r.Value(v))
                return;
        }
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    VTCPEndPoint reader(fds[0], nullptr);
    VTCPEndPoint peer(fds[1], nullptr);
    std::thread send([&] {
        (void)peer.Write(data, size, 10000);
        peer.Close();
    });
    for (;;) {
        EFrame type;
        std::string payload;
        if (ReadFrame(reader, type, payload, 1u << 20, 10000) != VE_OK)
            break;
        ReadAsExecute(payload);
        ReadAsRows(payload, 3);
    }
    send.join();
    return 0;
}
