// The serial port (see VSerialPort.h): the settings-word table, channel
// numbers to ports and flow control, the device list, termios and the
// receive buffer.
#include "Sources/CoreRuntime/detail/VSerialPort.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/core/VError.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/context/VApplicationDatabases.h"

namespace ovak {

namespace {

constexpr OsType kPOSIX = FourCC("POSX");

// A zero errno puts nothing on the error stack, so callers can pass errno without testing it
// first.
void sp_ThrowErrno(int inErrno)
{
    if (inErrno != 0)
        (void)vThrowError(MakeError(kPOSIX, uint32_t(inErrno)));
}

// The settings word: each matching row sets its field (applied in order).
enum class sp_Field { kSpeed, kDataBits, kParity, kStopBits };
// A row applies when the word masked with fMask equals fValue. The four masks cover separate bits
// of the 16-bit word: 1023 the speed, 3072 the data bits, 12288 the parity, 49152 the stop bits.
// Values under one mask differ, so at most one row sets a field; a new row has to keep that.
struct sp_Row {
    int32_t fMask;
    int32_t fValue;
    sp_Field fField;
    int32_t fSetting;
};
// Worked example: 19466 = 16384 + 3072 + 10 gives 9600 baud, 8 data bits and one stop bit. Its
// parity bits are 0, which no row matches, so fParity keeps its default 0, none.
constexpr sp_Row AnalyseParam[] = {
    {1023, 380, sp_Field::kSpeed, 300},     {1023, 189, sp_Field::kSpeed, 600},
    {1023, 94, sp_Field::kSpeed, 1200},     {1023, 62, sp_Field::kSpeed, 1800},
    {1023, 46, sp_Field::kSpeed, 2400},     {1023, 30, sp_Field::kSpeed, 3600},
    {1023, 22, sp_Field::kSpeed, 4800},     {1023, 14, sp_Field::kSpeed, 7200},
    {1023, 10, sp_Field::kSpeed, 9600},     {1023, 4, sp_Field::kSpeed, 19200},
    {1023, 2, sp_Field::kSpeed, 28800},     {1023, 1, sp_Field::kSpeed, 38400},
    {1023, 0, sp_Field::kSpeed, 57600},     {1023, 1022, sp_Field::kSpeed, 115200},
    {1023, 1021, sp_Field::kSpeed, 230400}, {3072, 2048, sp_Field::kDataBits, 6},
    {3072, 1024, sp_Field::kDataBits, 7},   {3072, 3072, sp_Field::kDataBits, 8},
    {12288, 4096, sp_Field::kParity, 1},    {12288, 12288, sp_Field::kParity, 2},
    {49152, 16384, sp_Field::kStopBits, 0}, {49152, 32768, sp_Field::kStopBits, 1},
    {49152, 49152, sp_Field::kStopBits, 2},
};

// The pseudo-terminal pair of the ports 8 and 9: made once, open until the
// program ends.
std::mutex sPTYMutex;
// -1 means the pair is not made yet. Both are read and written under sPTYMutex, and ports get
// duplicates of them, so closing a port leaves the pair open.
int sMasterPTY = -1;
int sSlavePTY = -1;

// Natural order: "ttyS2" before "ttyS10".
bool sp_NameLess(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            // Two digit runs are compared by value: after the common "ttyS", 2 is below 10
            // although the character '2' is above '1'. Runs of equal value, such as "1" and "01",
            // count as equal and the comparison goes on behind them.
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            const unsigned long na = std::strtoul(a.substr(i, ei - i).c_str(), nullptr, 10);
            const unsigned long nb = std::strtoul(b.substr(j, ej - j).c_str(), nullptr, 10);
            if (na != nb)
                return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // One name ran out without a difference; the one with less left sorts first. Equal names give
    // false, as the strict ordering of std::sort requires.
    return a.size() - i < b.size() - j;
}

// A ttyS device that is a real port: the driver names a UART for it.
bool sp_IsRealPort(const std::string& inPath)
{
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the device from
    // becoming the controlling terminal. A device that cannot be opened, for instance for lack of
    // permission, counts as not real and drops out of the list.
    const int fd = ::open(inPath.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    serial_struct info{};
    const bool real = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return real;
}

std::vector<std::string> sp_ExtraDevices()
{
    static const StBagKeyWithDefault<VString, VString> sKey("kestrune/general/communication", "serial_extra_devices",
                                                            VString());
    std::vector<std::string> out;
    VPreferences* settings = GetApplicationDatabaseSettings(GetApplicationDatabase());
    VString text;
    if (settings == nullptr || !settings->GetValue(sKey, text))
        return out;
    std::string list = text.ToStdString();
    size_t start = 0;
    // The test is <= so that the piece behind the last ";" gets its turn. For "/dev/a; /dev/b" the
    // first end is 6, the next start 7, and the blank is trimmed. An empty setting makes one pass
    // whose empty path is dropped.
    while (start <= list.size()) {
        const size_t end = std::min(list.find(';', start), list.size());
        std::string path = list.substr(start, end - start);
        while (!path.empty() && std::isspace(static_cast<unsigned char>(path.back())))
            path.pop_back();
        while (!path.empty() && std::isspace(static_cast<unsigned char>(path.front())))
            path.erase(0, 1);
        if (!path.empty())
            out.push_back(path);
        start = end + 1;
    }
    return out;
}

speed_t sp_Speed(int32_t inSpeed)
{
    switch (inSpeed) {
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 1800:
            return B1800;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        default:
            return B0;   // 3600, 7200, 28800 and unknown speeds have no termios rate
    }
}

}   // namespace

// A port number is an index into this list, so its order decides which device a channel opens.
// Adding or unplugging a device can shift the numbers behind it.
std::vector<std::string> VSerialPort::ListDevices()
{
    std::vector<std::string> serial, usb, acm;
    if (DIR* dev = ::opendir("/dev")) {
        while (dirent* entry = ::readdir(dev)) {
            const std::string name = entry->d_name;
            if (name.rfind("ttyS", 0) == 0 && name.size() > 4)
                serial.push_back("/dev/" + name);
            else if (name.rfind("ttyUSB", 0) == 0)
                usb.push_back("/dev/" + name);
            else if (name.rfind("ttyACM", 0) == 0)
                acm.push_back("/dev/" + name);
        }
        ::closedir(dev);
    }
    // Only the ttyS names are probed, since Linux can have such nodes without a UART behind them.
    // The USB and ACM names are taken as found.
    serial.erase(std::remove_if(serial.begin(), serial.end(), [](const std::string& p) { return !sp_IsRealPort(p); }),
                 serial.end());
    std::vector<std::string> out;
    for (auto* list : {&serial, &usb, &acm}) {
        std::sort(list->begin(), list->end(), sp_NameLess);
        out.insert(out.end(), list->begin(), list->end());
    }
    // The extra paths come last and keep their order in the setting, so they do not shift the
    // numbers of the detected devices. Whether they exist shows only when one is opened.
    for (const std::string& extra : sp_ExtraDevices())
        out.push_back(extra);
    return out;
}

// Splits a channel number into port and flow control and looks the settings up in AnalyseParam.
// Opens nothing; a field without a matching row stays 0.
void VSerialPort::GetParamPort(int32_t inChannel, int32_t inSettings, TParamPort* outParams)
{
    *outParams = TParamPort();
    const int32_t word = inSettings & 0xFFFF;
    for (const sp_Row& row : AnalyseParam) {
        if ((word & row.fMask) != row.fValue)
            continue;
        switch (row.fField) {
            case sp_Field::kSpeed:
                outParams->fSpeed = row.fSetting;
                break;
            case sp_Field::kDataBits:
                outParams->fDataBits = row.fSetting;
                break;
            case sp_Field::kParity:
                outParams->fParity = row.fSetting;
                break;
            case sp_Field::kStopBits:
                outParams->fStopBits = row.fSetting;
                break;
        }
    }
    int32_t flow = 0;
    // Below 100 the units digit picks the port and the tens digit the flow control: 20 is the
    // first device with software flow, 31 the first device with hardware flow. The digits 2 to 7
    // also lead to index 0.
    if (inChannel < 100) {
        const int32_t digit = inChannel % 10;
        outParams->fPort = digit == 0 ? -2 : digit == 1 ? -1 : digit == 8 ? 8 : digit == 9 ? 9 : 0;
        flow = (inChannel / 10) % 10;
    } else {
        // From 100 on, the last two digits are the port and the hundreds digit the flow control:
        // 205 is port 5 with software flow, 103 is port 3 with none.
        outParams->fPort = inChannel % 100;
        flow = (inChannel / 100) % 10;
        flow = flow == 1 ? 0 : flow;
    }
    outParams->fSoftwareFlow = flow == 2 ? 1 : 0;
    outParams->fHardwareFlow = flow == 3 ? 1 : 0;
}

// Lists the devices afresh on each call, so the index refers to what is present now. Returns
// false, with the buffer untouched, when the index is past the end or the path and its terminating
// zero do not fit.
bool VSerialPort::MAC_GetSerialName(int32_t inPort, char* outBuffer, size_t inSize)
{
    const std::vector<std::string> devices = ListDevices();
    const int32_t index = inPort < 0 ? 0 : inPort;
    if (size_t(index) >= devices.size() || devices[size_t(index)].size() + 1 > inSize)
        return false;
    std::memcpy(outBuffer, devices[size_t(index)].c_str(), devices[size_t(index)].size() + 1);
    return true;
}

// Reads the current terminal settings, changes the listed flags and writes them back; other flags
// stay as they were. The descriptor is left in blocking mode, so Create switches it to
// non-blocking afterwards.
bool VSerialPort::MAC_SetParamPort(int inDescriptor, const TParamPort* inParams)
{
    (void)::fcntl(inDescriptor, F_SETFL, 0);   // blocking while it is configured
    termios t{};
    if (::tcgetattr(inDescriptor, &t) != 0) {
        sp_ThrowErrno(errno);
        return false;
    }
    // Cleared first, so that nothing of the device's previous use remains. CSIZE is a field of
    // several bits: setting CS7 over a leftover CS6 would read as CS8 on Linux.
    t.c_cflag &= ~tcflag_t(CSIZE | CSTOPB | PARENB | PARODD | HUPCL | CLOCAL | CREAD | CRTSCTS);
    // CREAD turns the receiver on, CLOCAL ignores the modem control lines, and HUPCL lowers them
    // when the last descriptor closes.
    t.c_cflag |= CREAD | HUPCL | CLOCAL;
    // A value other than 6, 7 or 8 means five bits, including the 0 left when no row matched.
    t.c_cflag |= inParams->fDataBits == 8 ? CS8 : inParams->fDataBits == 7 ? CS7 : inParams->fDataBits == 6 ? CS6 : CS5;
    if (inParams->fParity == 1)
        t.c_cflag |= PARENB | PARODD;
    else if (inParams->fParity == 2)
        t.c_cflag |= PARENB;
    if (inParams->fStopBits == 2)
        t.c_cflag |= CSTOPB;
    if (inParams->fHardwareFlow != 0)
        t.c_cflag |= CRTSCTS;   // both hardware-flow directions in one flag here
    // Carriage returns and line feeds pass unchanged, as binary data needs. With software flow on,
    // the XON and XOFF characters are taken by the driver and do not arrive as data.
    t.c_iflag &= ~tcflag_t(INLCR | IGNCR | ICRNL | IXON | IXOFF | IMAXBEL);
    t.c_iflag |= IMAXBEL;
    if (inParams->fSoftwareFlow != 0)
        t.c_iflag |= IXON | IXOFF;
    // No output processing: tabs are not expanded (TAB3 is the expansion).
    t.c_oflag &= ~tcflag_t(OPOST | ONLCR | TABDLY);
    // Without ICANON bytes arrive at once rather than at a line end; without ISIG control
    // characters are data and raise no signals.
    t.c_lflag &= ~tcflag_t(ECHO | ECHOE | ISIG | ICANON);
    // A blocking read would return after at most 10 tenths of a second, even with nothing
    // received.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 10;
    const speed_t speed = sp_Speed(inParams->fSpeed);
    (void)::cfsetispeed(&t, speed);
    (void)::cfsetospeed(&t, speed);
    if (::tcsetattr(inDescriptor, TCSANOW, &t) != 0) {
        sp_ThrowErrno(errno);
        return false;
    }
    return true;
}

// Takes over the descriptor and the buffer; the destructor closes the one and releases the other
// with free, so the buffer has to come from malloc or calloc.
VSerialPort::VSerialPort(int32_t inChannel, int32_t inSettings, int inDescriptor, uint8_t* inBuffer)
    : fChannel(inChannel), fSettings(inSettings), fDescriptor(inDescriptor), fBuffer(inBuffer)
{}

VSerialPort::~VSerialPort()
{
    if (fDescriptor >= 0)
        ::close(fDescriptor);
    std::free(fBuffer);
}

// Resolves the channel, opens the device or duplicates a pseudo-terminal end, configures it, then
// allocates and drains. Each failure after the open closes the descriptor before returning null. A
// channel of 11 or a port without a device gives null with no error on the stack.
VSerialPort* VSerialPort::Create(int32_t inChannel, int32_t inSettings)
{
    if (inChannel == 11)
        return nullptr;
    TParamPort params;
    GetParamPort(inChannel, inSettings, &params);
    int fd = -1;
    errno = 0;
    if (params.fPort == 8 || params.fPort == 9) {
        // The lock spans the test and the making, so two processes opening 8 and 9 together get
        // the two ends of the same pair.
        std::lock_guard<std::mutex> lock(sPTYMutex);
        if (sMasterPTY < 0) {
            int master = -1, slave = -1;
            if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
                sp_ThrowErrno(errno);
                return nullptr;
            }
            (void)::fcntl(master, F_SETFD, FD_CLOEXEC);
            (void)::fcntl(slave, F_SETFD, FD_CLOEXEC);
            // Raw from the start: no echo or line editing before either end is configured.
            termios raw{};
            if (::tcgetattr(slave, &raw) == 0) {
                ::cfmakeraw(&raw);
                (void)::tcsetattr(slave, TCSANOW, &raw);
            }
            // Stored only once the pair is open, so after a failed openpty the next call tries
            // again.
            sMasterPTY = master;
            sSlavePTY = slave;
        }
        // The port gets its own descriptor, which its destructor may close while the pair lives
        // on. The duplicate shares its status flags with the original.
        fd = ::fcntl(params.fPort == 8 ? sMasterPTY : sSlavePTY, F_DUPFD_CLOEXEC, 0);
    } else {
        char path[1024];
        if (!MAC_GetSerialName(params.fPort, path, sizeof path))
            return nullptr;
        fd = ::open(path, O_RDWR | O_NONBLOCK | O_NOCTTY | O_TRUNC | O_CLOEXEC);
    }
    if (fd < 0) {
        sp_ThrowErrno(errno);
        return nullptr;
    }
    // Configuring leaves the descriptor blocking. Non-blocking mode has to be set before the drain
    // below, which would otherwise wait for input, and it stays on for all later reads and writes.
    if (!MAC_SetParamPort(fd, &params)) {
        ::close(fd);
        return nullptr;
    }
    (void)::fcntl(fd, F_SETFL, O_NONBLOCK);
    // Zeroed memory makes the count in the first four bytes start at 0.
    auto* buffer = static_cast<uint8_t*>(std::calloc(1, sizeof(int32_t) + kBufferRoom));
    if (buffer == nullptr) {
        ::close(fd);
        sp_ThrowErrno(ENOMEM);
        return nullptr;
    }
    // What waits in the device from before is dropped.
    while (::read(fd, buffer + sizeof(int32_t), kBufferRoom) == kBufferRoom) {
    }
    // The drained bytes went into the buffer without being counted, so the port starts out empty.
    return new VSerialPort(inChannel, inSettings, fd, buffer);
}

// The one place that moves bytes from the device into the buffer. They go behind those not yet
// read, which keeps the order of arrival.
int32_t VSerialPort::CountAvailableBytes()
{
    int32_t count = 0;
    std::memcpy(&count, fBuffer, sizeof count);
    // With a full buffer nothing is fetched; further bytes wait in the driver until Read makes
    // room.
    if (count >= kBufferRoom) {
        (void)!::read(fDescriptor, fBuffer + sizeof(int32_t), 0);
        return count;
    }
    // Asks for no more than the free room: with 10000 bytes buffered, at most 240.
    const ssize_t n = ::read(fDescriptor, fBuffer + sizeof(int32_t) + count, size_t(kBufferRoom - count));
    if (n > 0) {
        count += int32_t(n);
        std::memcpy(fBuffer, &count, sizeof count);
        return count;
    }
    // Nothing new came, which is no error; the bytes already buffered still count.
    if (n == 0 || errno == EAGAIN || errno == EINTR)
        return count;
    // A pseudo-terminal end whose peer has no reader answers EIO: nothing came.
    if (errno == EIO && (fChannel % 10 == 8 || fChannel % 10 == 9))
        return count;
    sp_ThrowErrno(errno);
    return -1;
}

// Takes bytes from the buffer alone and does not touch the device, so CountAvailableBytes has to
// be called first to fill it. With 10 bytes buffered and 4 wanted, 4 are copied out, 6 move to the
// front and the count becomes 6.
int32_t VSerialPort::Read(void* outBytes, int32_t inCount)
{
    int32_t count = 0;
    std::memcpy(&count, fBuffer, sizeof count);
    // A negative inCount becomes 0; as a size_t it would be a huge copy.
    const int32_t n = std::max(0, std::min(inCount, count));
    uint8_t* data = fBuffer + sizeof(int32_t);
    std::memcpy(outBytes, data, size_t(n));
    std::memmove(data, data + n, size_t(count - n));
    count -= n;
    std::memcpy(fBuffer, &count, sizeof count);
    return n;
}

// May send less than asked, so the caller continues behind the returned number: 3000 bytes take at
// least three calls, of 1024, 1024 and 952.
int32_t VSerialPort::Write(const void* inBytes, int32_t inCount)
{
    const ssize_t n = ::write(fDescriptor, inBytes, size_t(std::min(inCount, kMaxWrite)));
    if (n >= 0)
        return int32_t(n);
    if (errno == EAGAIN)
        return 0;   // the line is full for now: the caller loops
    sp_ThrowErrno(errno);
    return -1;
}

}   // namespace ovak
