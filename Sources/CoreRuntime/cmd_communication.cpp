// The communication channel commands: choosing the channel of the process
// (a serial port, the internal pseudo-terminal pair or a document), its
// time-out and character sets, raw packets and buffers, and variables in
// the tagged message form both ends of a line read: a tag byte, a length
// (16-bit or 32-bit, big-endian) and the payload; on a serial line the
// length and payload are transcoded. Every length read is checked against
// what the document still holds, or the serial maximum, before anything
// is allocated. The serial port list (909) closes the theme.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/V8ZFileManager.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/VProcessChannel.h"
#include "Sources/CoreRuntime/detail/VSerialPort.h"
#include "Sources/CoreRuntime/detail/VVariableMessage.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileDesc.h"
#include "platform/core/VJSONBinary.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VTextConverter.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "platform/mac/X80Real.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VDBLanguageServices.h"
#include "values/context/VLanguageErrors.h"
#include "values/datasources/VDataSource.h"

namespace ovak {

namespace coreruntime {

namespace {

// The com_kMsg values go with an error code into each report and tell which operation failed:
// opening a channel, moving bytes, choosing a character set, or sending and receiving a variable.
constexpr int16_t com_kMsgOpen = 27;
constexpr int16_t com_kMsgTransfer = 52;
constexpr int16_t com_kMsgCharSet = 129;
constexpr int16_t com_kMsgVariable = 105;
// Counts bytes after conversion to the Mac encoding, not characters of the source text. It stays
// below 32767, the largest size the 16-bit length in do_envvar can announce.
constexpr int32_t com_kLegacyTextMax = 32000;

// In do_recpack this decides how the second argument is read: a text kind is a stop string,
// anything else is a byte count.
bool com_IsText(uint8_t inKind)
{
    return inKind == CV_StrUnicode || inKind == CV_Text || inKind == CV_Alpha || inKind == CV_StrVar;
}

// Besides the listed numbers, 101 to 499 inclusive name ports, so 9 and 101 are serial while 100
// and 500 are not. 10, 11, 12 and 13 must stay out of the set, because do_regle tests for serial
// numbers before it looks at the document numbers.
bool com_IsSerialChannel(int32_t inNumber)
{
    static const int32_t kTwoDigit[] = {0, 1, 8, 9, 20, 21, 30, 31, 40, 41};
    return std::find(std::begin(kTwoDigit), std::end(kTwoDigit), inNumber) != std::end(kTwoDigit) ||
           (inNumber >= 101 && inNumber <= 499);
}

// A link without a language context or services counts as Unicode, so the character set commands
// are refused just when the services report a non-Unicode mode.
bool com_Unicode(runtime8zLink* inLink)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    VDBLanguageServices* services = context != nullptr ? context->GetServices() : nullptr;
    return services == nullptr || services->IsUnicode();
}

// Takes effect in an interpreted context and does nothing in another one. do_regle passes an empty
// string when no file was chosen.
void com_SetDocument(runtime8zLink* inLink, const VString& inPath)
{
    if (auto* context = VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(inLink)))
        context->SetDocumentVariable(inPath);
}

// Ends the current channel: its document closes, its port goes.
void com_EndChannel(runtime8zLink* inLink, VProcessChannel& ioChannel)
{
    // An fDocument of 0 means that no document is open. The id is reset even when no file manager
    // can be reached, so the channel cannot go on using an old id.
    if (ioChannel.fDocument != 0) {
        if (V8ZFileManager* files = V8ZFileManager::Of(inLink))
            files->RemoveFileByID(ioChannel.fDocument);
        ioChannel.fDocument = 0;
    }
    // Gives up the channel's reference to the port. Document and port are both cleared here, which
    // lets do_regle set just one of them afterwards and keeps the two kinds of channel exclusive.
    ioChannel.fSerialPort = nullptr;
}

// An empty result stands for both an empty text and a failed conversion, so callers cannot tell
// them apart: do_envpack answers either with OK 0, and do_recpack takes either as no stop string.
std::string com_Encode(const VString& inText, CharSet inSet)
{
    std::string out;
    if (inSet == VTC_UTF_8)
        return inText.ToStdString();
    if (!VTextConverters::Encode(inSet, inText.GetCPointer(), inText.GetLength(), out))
        out.clear();
    // The text is encoded without a byte order mark being added here; com_Decode, in contrast,
    // skips one that arrives.
    return out;
}

// Works on a copy of the character set, because a byte order mark at the start of the data may
// replace the set asked for. The mark itself is left out of the decoded text. On failure outText
// is empty and the result is false.
bool com_Decode(const void* inBytes, size_t inCount, CharSet inSet, VString& outText)
{
    CharSet set = inSet;
    const VSize bom = GetBOMSizeIfUnicodeAndAdjustCharSet(set, inBytes, VSize(inCount));
    StErrorDrop drop;   // a decoding failure is answered by OK, not by an error
    std::u16string units;
    if (!VTextConverters::Decode(set, static_cast<const char*>(inBytes) + bom, VSize(inCount - bom), units)) {
        outText.Clear();
        drop.Drop();
        return false;
    }
    outText = VString(reinterpret_cast<const UniChar*>(units.data()), VIndex(units.size()));
    return true;
}

// Returns the text in the legacy Mac encoding, or an empty string when the conversion fails.
std::string com_MacBytes(const VString& inText)
{
    char** legacy = nullptr;
    std::string bytes;
    if (VStringTo8ZTextHandle(inText, &legacy) == 0 && legacy != nullptr)
        bytes.assign(*legacy, size_t(GetHandleSize(legacy)));
    // The handle belongs to this function and is freed on the failing path too, after its bytes
    // have been copied.
    if (legacy != nullptr)
        effhandle(legacy);
    return bytes;
}

// Writes the high byte first and drops bits above the low 16: 300, or 0x012C, becomes the bytes 01
// 2C. The explicit shifts make the result independent of the machine's byte order.
void com_Put16(std::string& ioOut, uint32_t inValue)
{
    ioOut.push_back(char((inValue >> 8) & 0xFF));
    ioOut.push_back(char(inValue & 0xFF));
}

// ---------------------------------------------------------------- set channel, time-out, character sets

void do_regle(runtime8zLink* inLink)
{
    VProcessChannel* channel = GetProcessChannel(inLink);
    if (channel == nullptr) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    // The old channel ends before the new number is even examined. Each failure below therefore
    // leaves the process with neither a document nor a port, not with its former channel.
    com_EndChannel(inLink, *channel);
    const int32_t number = GetLongParam(inLink, 1);
    // Number 11 asks just for the closing that has already been done, so there is nothing more to
    // open.
    if (number == 11) {
        valuecmds::SetOK(inLink, true);
        return;
    }
    if (com_IsSerialChannel(number)) {
        if (inLink->fParameterCount != 2) {
            zsyntax(7, inLink);
            valuecmds::SetOK(inLink, false);
            return;
        }
        // The port is held in a local reference until creation is known to have worked; the
        // channel's field is set on success alone.
        VRefPtr<VSerialPort> port = AdoptRef(VSerialPort::Create(number, GetLongParam(inLink, 2)));
        if (port == nullptr) {
            (void)procerr(inLink->fBlock, com_kMsgOpen, -28);
            valuecmds::SetOK(inLink, false);
            return;
        }
        channel->fSerialPort = port;
        valuecmds::SetOK(inLink, true);
        return;
    }
    // What is left are the document numbers: 12 creates or overwrites a file, while 10 and 13 open
    // an existing one.
    if (number != 10 && number != 12 && number != 13) {
        zsyntax(48, inLink);
        valuecmds::SetOK(inLink, false);
        return;
    }
    VString path;
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, path))
        return;
    // Numbers 12 and 13 get the extension .txt when the file name has no dot. The search starts
    // after the last separator, so a dot in a folder name does not count: in /my.dir/log it starts
    // at position 8, finds nothing and gives /my.dir/log.txt. Without a separator, npos + 1 wraps
    // to 0 and the whole path is searched. Number 10 takes the path as given.
    if (number != 10 && !path.IsEmpty()) {
        VFilePath given(path);
        VString extension;
        if (path.ToStdString().find('.', path.ToStdString().find_last_of("/:") + 1) == std::string::npos)
            path += VString(".txt");
    }
    VFile* raw = nullptr;
    bool chosen = false;
    // A path that was given is used without a dialog. With an empty or absent path, 12 shows a
    // save dialog and the other two an open dialog, where 13 restricts the file types and 10 does
    // not.
    if (!path.IsEmpty()) {
        raw = CreateVFileFromLanguagePath(nullptr, path);
        chosen = raw != nullptr;
    } else if (number == 12) {
        chosen = RetainVFileParam_WithPutDialog(inLink, 2, VString("TEXT"), true, raw);
    } else {
        chosen = RetainVFileParam_WithGetDialog(inLink, VString(), VString(number == 13 ? "TEXT;public.data" : ""),
                                                true, raw, false);
    }
    // Takes over the reference held by the raw pointer, so that the file object is released on
    // each way out below.
    VRefPtr<VFile> file = AdoptRef(raw);
    if (!chosen || file == nullptr) {
        // No file was chosen: the document variable is emptied, so that it does not keep the path
        // of an earlier choice.
        com_SetDocument(inLink, VString());
        valuecmds::SetOK(inLink, false);
        return;
    }
    const VString chosenPath = file->GetPath().GetPath();
    // Set before the file is opened, so the variable names the chosen file even when opening fails
    // and the error below is reported.
    com_SetDocument(inLink, chosenPath);
    VFileDesc* rawDesc = nullptr;
    const VError err = VFileDesc::Open(*file, FA_READ_WRITE,
                                       number == 12 ? (FO_CreateIfNotFound | FO_Overwrite) : FO_OpenExisting, &rawDesc);
    // Owns the open descriptor until the file manager takes it; if the function leaves early, for
    // instance without a file manager, the descriptor is destroyed here.
    std::unique_ptr<VFileDesc> desc(rawDesc);
    V8ZFileManager* files = V8ZFileManager::Of(inLink);
    if (err != VE_OK || desc == nullptr || files == nullptr) {
        // A missing descriptor or file manager comes without an error of its own and is treated as
        // an unknown error. When the translation yields 0 or -1, -43 is reported in its place, so
        // the report carries a definite code.
        const int16_t derived = CurrentTaskErrorToError8Z(err != VE_OK ? err : VE_UNKNOWN_ERROR);
        (void)procerr5(inLink->fBlock, com_kMsgOpen, derived != 0 && derived != -1 ? derived : -43, chosenPath);
        valuecmds::SetOK(inLink, false);
        return;
    }
    // release() gives up ownership so that the descriptor is not destroyed on return. From now on
    // the channel knows the document by its id, which com_EndChannel later uses to remove it.
    channel->fDocument = files->AddFile(desc.release());
    valuecmds::SetOK(inLink, true);
}

void do_timeout(runtime8zLink* inLink)
{
    if (VProcessChannel* channel = GetProcessChannel(inLink))
        channel->fTimeOut = std::max<int32_t>(0, GetLongParam(inLink, 1)) * 60;
}

void do_usefilter(runtime8zLink* inLink)
{
    VProcessChannel* channel = GetProcessChannel(inLink);
    // The second argument picks the direction: 1 or more sets the receiving character set, 0 or an
    // absent argument the sending one. A star as first argument leaves this choice in force.
    const bool receiving = inLink->fParameterCount >= 2 && GetLongParam(inLink, 2) >= 1;
    const bool star = IsStarParam(inLink, 1);
    if (channel == nullptr || !com_Unicode(inLink)) {
        // Neither set is changed here. Asking for the default with a star still counts as success,
        // while asking for a named set does not.
        valuecmds::SetOK(inLink, star);
        return;
    }
    CharSet set = VTC_UTF_8;
    if (!star) {
        VString name;
        if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, name))
            return;
        set = VTextConverters::GetCharSetFromName(name.ToStdString());
        // An unknown name is reported before anything is stored, so the set in force stays as it
        // was.
        if (set == VTC_UNKNOWN) {
            (void)procerr(inLink->fBlock, com_kMsgCharSet, -10512);
            valuecmds::SetOK(inLink, false);
            return;
        }
    }
    (receiving ? channel->fReceiveCharSet : channel->fSendCharSet) = set;
    valuecmds::SetOK(inLink, true);
}

// ---------------------------------------------------------------- packets and buffers

void do_envpack(runtime8zLink* inLink)
{
    VProcessChannel* channel = GetProcessChannel(inLink);
    int packet = 1;
    int32_t reference = 0;
    // A leading time value is a document reference and moves the packet to the second argument.
    // Otherwise reference stays 0, which puttab receives for the current channel, as it does in
    // do_envvar.
    if (GetParamKind(inLink, 1) == CV_Time) {
        reference = GetTimeParam(inLink, 1);
        packet = 2;
    }
    if (GetParamKind(inLink, packet) == CV_Blob) {
        VMemoryBuffer<> bytes;
        if (!GetBlobParam(inLink, packet, bytes))
            return;
        // Blob bytes go out unchanged, without the sending character set. An empty blob succeeds
        // without writing, unlike an empty text below, which sets OK to 0.
        valuecmds::SetOK(inLink, bytes.GetDataSize() == 0 ||
                                     puttab(reference, bytes.GetDataPtr(), int32_t(bytes.GetDataSize()), inLink));
        return;
    }
    if (!com_Unicode(inLink) || channel == nullptr) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    VString text;
    if (inLink->fParameterCount >= packet && !GetStringParam(inLink, packet, text))
        return;
    const std::string bytes = com_Encode(text, channel->fSendCharSet);
    valuecmds::SetOK(inLink, !bytes.empty() && puttab(reference, bytes.data(), int32_t(bytes.size()), inLink));
}

// One byte of the packet's source: a document or the serial port.
bool com_ReadByte(runtime8zLink* inLink, int32_t inReference, uint8_t& outByte)
{
    // Reference 0 stands for the serial port. do_recpack arrives at it when no reference is passed
    // and the channel has no open document.
    if (inReference == 0)
        return gettab_serial(inLink, &outByte, 1);
    int32_t read = 0;
    // The count is checked as well as the result, so a read that reports success but delivers no
    // byte still ends the packet.
    return gettab_file(inLink, inReference, &outByte, 1, &read) && read == 1;
}

void do_recpack(runtime8zLink* inLink)
{
    VProcessChannel* channel = GetProcessChannel(inLink);
    if (channel == nullptr) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    int first = 1;
    int32_t reference = channel->fDocument;
    if (GetParamKind(inLink, 1) == CV_Time) {
        reference = GetTimeParam(inLink, 1);
        first = 2;
    }
    const int variable = first;
    const int how = first + 1;
    // Used both to encode the stop string and to decode the packet; the two must agree, since the
    // stop string is searched for in raw bytes.
    const CharSet set = channel->fReceiveCharSet != VTC_UNKNOWN ? channel->fReceiveCharSet : VTC_UTF_8;
    const int64_t maximum = channel->fMaxSerialMessage;
    std::string data;
    bool ok = true;
    if (com_IsText(GetParamKind(inLink, how))) {
        VString stopText;
        if (!GetStringParam(inLink, how, stopText))
            return;
        const std::string stop = com_Encode(stopText, set);
        // With an empty stop string nothing is read: the variable receives an empty value and OK
        // depends on storing it.
        if (!stop.empty()) {
            data.reserve(4096);
            for (;;) {
                uint8_t byte = 0;
                // The size is tested before the next read, so at most maximum bytes are collected,
                // from a document as well as from a port. Reaching that limit or running out of
                // input sets OK to 0, yet the bytes gathered so far are still assigned below.
                if (int64_t(data.size()) >= maximum || !com_ReadByte(inLink, reference, byte)) {
                    ok = false;
                    break;
                }
                data.push_back(char(byte));
                // After each byte the tail is compared with the stop string, which is then cut
                // off. With a stop string of CR LF and input A B CR LF, the match comes at size 4
                // and two bytes, AB, remain.
                if (data.size() >= stop.size() && data.compare(data.size() - stop.size(), stop.size(), stop) == 0) {
                    data.resize(data.size() - stop.size());
                    break;
                }
            }
        }
    } else {
        const int32_t count = std::max<int32_t>(0, GetLongParam(inLink, how));
        // Refused before the buffer is sized, so an excessive count cannot cause a large
        // allocation.
        if (count > maximum) {
            (void)procerr(inLink->fBlock, com_kMsgTransfer, -108);
            valuecmds::SetOK(inLink, false);
            return;
        }
        if (reference != 0) {
            // For the channel's own document the count is cut to what is left: 100 asked with 30
            // remaining gives a buffer of 30. For a document passed by reference, or when the
            // remainder is negative and so unknown, the full count is used.
            data.resize(size_t(std::min<int64_t>(
                count, std::max<int64_t>(0, channel_Remaining(inLink) >= 0 && reference == channel->fDocument
                                                ? channel_Remaining(inLink)
                                                : count))));
            int32_t read = 0;
            // A short read is accepted, but at least one byte must arrive, so reading at the end
            // of the document sets OK to 0. The buffer then shrinks to what was really read.
            ok = gettab_file(inLink, reference, data.data(), int32_t(data.size()), &read) && read > 0;
            data.resize(size_t(read));
        } else {
            data.resize(size_t(count));
            ok = gettab_serial(inLink, data.data(), count);
        }
    }
    if (GetParamKind(inLink, variable) == CV_Blob) {
        // The assignment stands before ok in the expression on purpose: it has to run even when
        // the read failed, so that partial data reaches the variable. A blob gets the raw bytes,
        // any other kind the decoded text.
        ok = SetBlobParam(inLink, variable, data.data(), int64_t(data.size())) && ok;
    } else {
        VString text;
        if (!com_Decode(data.data(), data.size(), set, text))
            ok = false;
        SetStringParam(inLink, variable, text);
    }
    valuecmds::SetOK(inLink, ok);
}

// Reads what is already waiting at the serial port, without a count or stop string, so a document
// channel is answered with an error.
void do_recbuf(runtime8zLink* inLink)
{
    VProcessChannel* channel = GetProcessChannel(inLink);
    if (channel == nullptr || channel->fSerialPort == nullptr) {
        (void)procerr(inLink->fBlock, com_kMsgTransfer, -28);
        valuecmds::SetOK(inLink, false);
        return;
    }
    const int32_t count = channel->fSerialPort->CountAvailableBytes();
    // No waiting bytes is a normal result, an empty text with OK 1; a negative count also empties
    // the variable but sets OK to 0.
    if (count <= 0) {
        SetStringParam(inLink, 1, VString());
        valuecmds::SetOK(inLink, count == 0);
        return;
    }
    std::string data(size_t(count), '\0');
    data.resize(size_t(channel->fSerialPort->Read(data.data(), count)));
    if (!com_Unicode(inLink)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    VString text;
    const bool decoded = com_Decode(data.data(), data.size(), channel->fReceiveCharSet, text);
    SetStringParam(inLink, 1, text);
    valuecmds::SetOK(inLink, decoded);
}

// ---------------------------------------------------------------- variables

// The tag and payload of one variable; tag 0 for a kind that is not sent.
bool com_Message(runtime8zLink* inLink, VDataSource& inSource, uint8_t& outTag, std::string& outPayload)
{
    int16_t declared = 0;
    const uint8_t kind = inSource.GetValueKind(declared);
    outTag = 0;
    outPayload.clear();
    EDataSourceError err = kDS_OK;
    switch (kind) {
        case CV_Real: {
            double value = 0;
            err = inSource.GetReal(value);
            extended80 x{};
            dtox80(&value, &x);
            outTag = kTagReal;
            // A real travels as the 10 bytes of an 80-bit extended value, not as the 8 bytes of a
            // double.
            outPayload.assign(reinterpret_cast<const char*>(x.fBytes), 10);
            break;
        }
        case CV_Date: {
            datum date{0, 0, 0};
            err = inSource.GetDate(date);
            outTag = kTagDate;
            // Six bytes in the order day, month, year, each part 16 bits wide.
            com_Put16(outPayload, uint16_t(date.day));
            com_Put16(outPayload, uint16_t(date.month));
            com_Put16(outPayload, uint16_t(date.year));
            break;
        }
        case CV_Text:
        case CV_StrVar: {
            VString text;
            err = inSource.GetString(text);
            const std::string bytes = com_MacBytes(text);
            if (kind == CV_StrVar) {
                // Layout: declared size in 16 bits, length in one byte, then the characters. The
                // clamp to 255 keeps the length within its byte. "Hello" in a variable declared
                // with 20 gives 00 14 05 and five characters, 8 bytes in all; a longer text is cut
                // to the declared size.
                const int32_t size = std::clamp<int32_t>(declared, 0, 255);
                outTag = kTagFixedString;
                com_Put16(outPayload, uint32_t(size));
                const size_t length = std::min<size_t>(bytes.size(), size_t(size));
                outPayload.push_back(char(length));
                outPayload.append(bytes, 0, length);
            } else if (bytes.size() <= size_t(com_kLegacyTextMax)) {
                outTag = kTagLegacyText;
                outPayload = bytes;
            } else {
                outTag = kTagText;   // a legacy text too long for its tag goes as text
                outPayload = text.ToStdString();
            }
            break;
        }
        case CV_Bool: {
            bool value = false;
            err = inSource.GetBool(value);
            outTag = kTagBool;
            outPayload.push_back(value ? 1 : 0);
            break;
        }
        case CV_Picture: {
            outTag = kTagPicture;
            err = valuecmds::ReadPictureBytes(inSource, outPayload);
            break;
        }
        case CV_Long:
        case CV_Time: {
            int32_t value = 0;
            err = kind == CV_Long ? inSource.GetLong(value) : inSource.GetTime(value);
            outTag = kind == CV_Long ? kTagLong : kTagTime;
            // High half first, then low half: 70000, or 0x00011170, becomes 00 01 11 70. The cast
            // to unsigned keeps the shift well defined for negative values.
            com_Put16(outPayload, uint32_t(value) >> 16);
            com_Put16(outPayload, uint32_t(value) & 0xFFFF);
            break;
        }
        case CV_Blob: {
            VMemoryBuffer<> bytes;
            err = inSource.GetBlob(bytes);
            outTag = kTagBlob;
            outPayload.assign(static_cast<const char*>(bytes.GetDataPtr()), bytes.GetDataSize());
            break;
        }
        case CV_StrUnicode: {
            VString text;
            err = inSource.GetString(text);
            outTag = kTagText;
            outPayload = text.ToStdString();
            break;
        }
        case CV_Object:
        case CV_Collection: {
            VJSONValue value;
            err = inSource.GetJSONValue(value);
            outTag = kind == CV_Object ? kTagObject : kTagCollection;
            // A value that is neither object nor array, or that cannot be written, leaves the
            // payload empty; the tag is still sent, followed by a length of 0.
            if (err == kDS_OK && (value.IsObject() || value.IsArray())) {
                VJSONBinaryWriter writer;
                if (writer.StreamValue(value, outPayload) != VE_OK)
                    outPayload.clear();
            }
            break;
        }
        default:
            return true;   // arrays, pointers and the rest are not sent
    }
    if (err != kDS_OK) {
        (void)ReportDataSourceError(inLink->fBlock, err, kind, false, com_kMsgVariable);
        return false;
    }
    return true;
}

bool com_ContextHasError(runtime8zLink* inLink)
{
    auto* context = VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(inLink));
    return context != nullptr && context->GetError() != 0;
}

// Sends each variable as tag, length and payload, and stops at the first failure. Variables
// already written stay on the channel, so OK 0 does not mean that nothing was sent.
void do_envvar(runtime8zLink* inLink)
{
    VProcessChannel* channel = GetProcessChannel(inLink);
    bool ok = true;
    for (int i = 1; i <= inLink->fParameterCount && ok; ++i) {
        VRefPtr<VDataSource> source;
        source.Adopt(CreateDataSource(inLink, i, true));
        if (!source)
            break;
        uint8_t tag = 0;
        std::string payload;
        ok = com_Message(inLink, *source, tag, payload);
        // A failure ends the loop through its condition, while a kind with tag 0 writes nothing
        // and the next variable follows.
        if (!ok || tag == 0)
            continue;
        ok = puttab(0, &tag, 1, inLink);
        if (!ok)
            break;
        if (channel != nullptr && channel->IsSerial()) {
            // Transcoding comes before the length is written, because the length must count the
            // bytes that really go over the line. xtranstab returns no status of its own here, so
            // a failure is looked for in the context.
            payload = xtranstab(payload.data(), payload.size());
            if (com_ContextHasError(inLink)) {
                ok = false;
                break;
            }
        }
        // The length fields are signed, so the limits are 32767 for 16 bits and 2147483647 for 32
        // bits. The test must precede the casts below, which would otherwise announce a wrong
        // size.
        if (payload.size() > size_t(VariableMessageHasLongLength(tag) ? 0x7FFFFFFF : 0x7FFF)) {
            ok = false;   // no length field can announce it
            break;
        }
        ok = (VariableMessageHasLongLength(tag) ? putlong(int32_t(payload.size()), inLink)
                                                : putint(int16_t(payload.size()), inLink)) &&
             (payload.empty() || puttab(0, payload.data(), int32_t(payload.size()), inLink));
    }
    valuecmds::SetOK(inLink, ok);
}

// The channel as a message source: its document or serial port.
class com_ChannelSource : public IVariableMessageSource {
public:
    com_ChannelSource(runtime8zLink* inLink, VProcessChannel& inChannel) : fLink(inLink), fChannel(inChannel) {}
    // A request for 0 bytes succeeds without touching the channel, so an empty payload at the end
    // of a document is not taken for a failed read.
    bool Get(void* outBytes, int32_t inCount) override { return inCount == 0 || getchannel(fLink, outBytes, inCount); }
    int64_t GetLimit() const override
    {
        // A document is bounded by the bytes still in it. A port has no known end, so the
        // configured maximum takes its place.
        return fChannel.IsDocument() ? channel_Remaining(fLink) : fChannel.fMaxSerialMessage;
    }
    bool IsSerial() const override { return fChannel.IsSerial(); }

private:
    runtime8zLink* fLink;
    VProcessChannel& fChannel;
};

// Assigns a decoded message to the variable; false after a reported failure.
bool com_Assign(runtime8zLink* inLink, VVariableMessage& ioMessage, VDataSource& ioTarget)
{
    EDataSourceError err = kDS_OK;
    // The kind decoded from the message, not the kind of the target, selects both the field read
    // and the setter called. Long and time share fLong.
    switch (ioMessage.fKind) {
        case CV_Real:
            err = ioTarget.SetReal(ioMessage.fReal);
            break;
        case CV_Date:
            err = ioTarget.SetDate(ioMessage.fDate);
            break;
        case CV_Bool:
            err = ioTarget.SetBool(ioMessage.fBool);
            break;
        case CV_Long:
            err = ioTarget.SetLong(ioMessage.fLong);
            break;
        case CV_Time:
            err = ioTarget.SetTime(ioMessage.fLong);
            break;
        case CV_Blob:
            err = ioTarget.SetBlobData(ioMessage.fBytes.data(), int64_t(ioMessage.fBytes.size()));
            break;
        case CV_Picture: {
            auto picture = std::make_unique<ovak::VPicture>();
            // An empty payload yields an empty picture instead of a parsing failure.
            if (!ioMessage.fBytes.empty() &&
                picture->FromPtr(ioMessage.fBytes.data(), ovak::VSize(ioMessage.fBytes.size()), ovak::VString()) !=
                    VE_OK)
                return false;
            // With kDSOpt_HandOver the target takes the picture over, which is why release() is
            // used and not get().
            err = ioTarget.SetVValue(picture.release(), kDSOpt_HandOver);
            break;
        }
        case CV_Object:
            err = ioTarget.SetJSONObject(ioMessage.fJSON.GetObject());
            break;
        case CV_Collection:
            err = ioTarget.SetJSONArray(ioMessage.fJSON.GetArray());
            break;
        default:
            err = ioTarget.SetString(ioMessage.fText);
            break;
    }
    if (err != kDS_OK) {
        (void)ReportDataSourceError(inLink->fBlock, err, ioMessage.fKind, false, com_kMsgVariable);
        return false;
    }
    return true;
}

void do_recvar(runtime8zLink* inLink)
{
    VProcessChannel* channel = GetProcessChannel(inLink);
    if (channel == nullptr || (!channel->IsDocument() && !channel->IsSerial())) {
        (void)procerr(inLink->fBlock, com_kMsgTransfer, -28);
        valuecmds::SetOK(inLink, false);
        return;
    }
    for (int i = 1; i <= inLink->fParameterCount; ++i) {
        VRefPtr<VDataSource> target;
        target.Adopt(CreateDataSource(inLink, i, false));
        com_ChannelSource source(inLink, *channel);
        VVariableMessage message;
        const EVariableMessageRead r = ReadVariableMessage(source, message);
        // The parameter keeps its value, and the next parameter is paired with the next message.
        if (r == EVariableMessageRead::kSkipped)
            continue;
        // The message is read even when the parameter gives no target; its value is then dropped,
        // and the stream stays in step for the parameters that follow. On a failure, variables
        // assigned earlier keep their new values.
        if (r == EVariableMessageRead::kFailed || (target != nullptr && !com_Assign(inLink, message, *target))) {
            valuecmds::SetOK(inLink, false);
            return;
        }
    }
    valuecmds::SetOK(inLink, true);
}

// ---------------------------------------------------------------- serial port list

void do_GetSerialPortMapping(runtime8zLink* inLink)
{
    VDataSource_array_link numbers(inLink, 1, false);
    VDataSource_array_link paths(inLink, 2, false);
    // Both arrays are emptied first, so that no old elements remain and the entries added below
    // share the same positions.
    if (!numbers.ResizeForKindAndReport(0, CV_LongArray, 0, true) ||
        !paths.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    const std::vector<std::string> devices = VSerialPort::ListDevices();
    bool ok = true;
    for (size_t i = 0; i < devices.size() && ok; ++i)
        ok = numbers.AddLong(int32_t(i)) == kDS_OK && paths.AddString(VString(devices[i])) == kDS_OK;
    // Flush stands before ok so that both arrays are flushed even after an earlier failure; with
    // the operands swapped, a failed AddLong would skip it. Two devices give the numbers 0 and 1
    // beside their paths.
    ok = numbers.Flush() == kDS_OK && ok;
    ok = paths.Flush() == kDS_OK && ok;
    valuecmds::SetOK(inLink, ok);
}

}   // namespace

// Ties command numbers to the handlers above, which are reachable just through this table. Go by
// the handler for what a command does: do_regle chooses the channel, and do_recbuf reads the bytes
// waiting at the port.
void InstallCommands_communication()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_ApplyInputFilter, &do_regle},
        {kCmd_SendVariableOnChannel, &do_envvar},
        {kCmd_ReceiveVariableFromChannel, &do_recvar},
        {kCmd_SendPacket, &do_envpack},
        {kCmd_ReceivePacket, &do_recpack},
        {kCmd_FlushRecordBuffer, &do_recbuf},
        {kCmd_ApplyFilter, &do_usefilter},
        {kCmd_SetConnectionTimeout, &do_timeout},
        {kCmd_GetSerialPortMapping, &do_GetSerialPortMapping},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace coreruntime

}   // namespace ovak
