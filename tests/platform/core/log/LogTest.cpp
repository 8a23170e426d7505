// The logger: level masks, the written line (escaped, secrets hidden), the
// sequence numbers, and entries logged from several tasks at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "platform/core/VLog.h"

using namespace ovak;

namespace {
// The caller gets a counted pointer of its own, so a capture can still be read after a logger has
// let go of it.
VRefPtr<VCaptureLogOutput> NewCapture(uint32_t inMask)
{
    return AdoptRef(new VCaptureLogOutput(inMask));
}
}  // namespace

TEST(LogTest, OutputsReceiveTheLevelsOfTheirMask)
{
    VLogger logger;
    EXPECT_FALSE(logger.ShouldLog(kLOG_ERROR)) << "no output, nothing to log to";
    // The two masks overlap on purpose: WARNING and ERROR pass both, INFO only 0x70, DEBUG and
    // FATAL only 0xE8, and TRACE neither.
    auto headless = NewCapture(0x70);
    auto system = NewCapture(0xE8);
    logger.AddOutput(headless);
    logger.AddOutput(system);
    logger.AddOutput(system);   // added once only

    // level -> reaches the 0x70 output, reaches the 0xE8 output
    struct Case {
        // The level is a plain signed integer so that the table can also hold 0, 40 and -1, which
        // must reach no output.
        int32_t level;
        bool toHeadless, toSystem;
    } cases[] = {{kLOG_TRACE, false, false}, {kLOG_DEBUG, false, true},  {kLOG_INFO, true, false},
                 {kLOG_WARNING, true, true}, {kLOG_ERROR, true, true},   {kLOG_FATAL, false, true},
                 {0, false, false},          {40, false, false},         {-1, false, false}};
    for (const Case& c : cases) {
        // Cleared on each pass so that the sizes below count this level alone.
        headless->Clear();
        system->Clear();
        // The logger answers yes as soon as one output would take the level.
        EXPECT_EQ(logger.ShouldLog(c.level), c.toHeadless || c.toSystem) << c.level;
        logger.Log(c.level, FourCC("HDLS"), VString("m"));
        EXPECT_EQ(headless->GetEntries().size(), c.toHeadless ? 1u : 0u) << "level " << c.level;
        EXPECT_EQ(system->GetEntries().size(), c.toSystem ? 1u : 0u) << "level " << c.level;
    }

    logger.RemoveOutput(system);
    headless->Clear();
    logger.Log(kLOG_ERROR, FourCC("APPL"), VString("after"));
    EXPECT_EQ(headless->GetEntries().size(), 1u);
    // The one reference left is the test's own pointer. This also shows that the second AddOutput
    // took no extra reference, since a single removal gives everything back.
    EXPECT_EQ(system->GetRefCount(), 1) << "removing gives the output back";
}

TEST(LogTest, WrittenLineIsOneLineAndHidesSecrets)
{
    VLogger logger;
    auto capture = NewCapture(kLOG_MASK_ALL);
    logger.AddOutput(capture);

    VLogEntry entry(kLOG_ERROR, FourCC("SOAP"), VString("bad\nline\tand \x01 more"));
    // Fields are written in the order they are added, which makes the password index 1 in the
    // check of the captured fields below.
    entry.AddValue("user", VString("ann")).AddSecret("password", VString("hunter2")).AddValue("socket", int64_t(12));
    entry.fTaskID = 3;
    entry.fErrorCode = MakeError(FourCC("ovak"), 4);
    logger.Log(entry);

    ASSERT_EQ(capture->GetLines().size(), 1u);
    const std::string line = capture->GetLines()[0];
    // Real tabs separate the parts of the line, so a tab inside the message has to be written as a
    // backslash and a t. The task and the error code come after the added fields.
    EXPECT_EQ(line,
              "ERROR\t'SOAP'\tbad\\nline\\tand \\x01 more\tuser=ann\tpassword=***\tsocket=12\ttask_id=3\t"
              "error_code='ovak' 4");
    EXPECT_EQ(line.find("hunter2"), std::string::npos);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const auto entries = capture->GetEntries();
    EXPECT_EQ(entries[0].fFields[1].fValue.ToStdString(), "***") << "the capture keeps no secret either";

    capture->Clear();
    // A source of 0 still fills its column, here with 'INFO'. With no task or error code set,
    // those fields are left out.
    logger.Log(VLogEntry(kLOG_INFO, 0, VString("no source")));
    EXPECT_EQ(capture->GetLines()[0], "INFO\t'INFO'\tno source");
}

TEST(LogTest, StandardOutputWritesTimeAndLine)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        // The inner block destroys the logger and its output before the file is read. The file
        // itself must stay open, as the test goes on to rewind and close it.
        VLogger logger;
        logger.AddOutput(AdoptRef(new VStdOutLogOutput(0x70, file)));
        logger.Log(kLOG_WARNING, FourCC("HDLS"), VString("(Intercepted dialog)"));
        logger.Log(kLOG_DEBUG, FourCC("HDLS"), VString("not for this mask"));
    }
    std::rewind(file);
    char buffer[256] = {};
    size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    std::string text(buffer, n);
    // Must stop the test when the text is too short, because the lines below index it and take a
    // substring from 19.
    ASSERT_GT(text.size(), 21u);
    EXPECT_EQ(text[4], '-');
    // A time such as 2020-02-29T00:00:00 takes 19 characters, so the Z is at index 19 and the
    // clock value is not compared. Matching to the end also proves that the DEBUG entry was not
    // written.
    EXPECT_EQ(text.substr(19), "Z\tWARNING\t'HDLS'\t(Intercepted dialog)\n");
}

TEST(LogTest, SequenceNumbersAndConcurrentLogging)
{
    uint64_t a = ILogger::GetSequenceNumber();
    uint64_t b = ILogger::GetSequenceNumber();
    EXPECT_GT(b, a);

    VLogger logger;
    auto capture = NewCapture(kLOG_MASK_ALL);
    logger.AddOutput(capture);
    std::vector<std::thread> tasks;
    for (int t = 0; t < 4; ++t)
        tasks.emplace_back([&logger, t] {
            for (int i = 0; i < 200; ++i)
                logger.Log(kLOG_INFO, FourCC("TASK"), VString(std::to_string(t)));
        });
    // The logger is captured by reference, so all tasks must end before it goes away and before
    // the entries are read.
    for (auto& task : tasks)
        task.join();
    auto entries = capture->GetEntries();
    ASSERT_EQ(entries.size(), 800u);
    // Strictly rising numbers rule out duplicates as well as entries stored out of order. Four
    // tasks of 200 entries make the 800 checked above.
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_LT(entries[i - 1].fSequence, entries[i].fSequence) << "written in sequence order";
}

TEST(LogTest, SysLogPriorities)
{
    // A lower syslog number is more severe. TRACE maps to 7, the debug priority, as syslog has
    // nothing below it.
    EXPECT_EQ(VSysLogOutput::SysLogPriority(kLOG_FATAL), 2);     // critical
    EXPECT_EQ(VSysLogOutput::SysLogPriority(kLOG_ERROR), 3);
    EXPECT_EQ(VSysLogOutput::SysLogPriority(kLOG_WARNING), 4);
    EXPECT_EQ(VSysLogOutput::SysLogPriority(kLOG_INFO), 6);
    EXPECT_EQ(VSysLogOutput::SysLogPriority(kLOG_TRACE), 7);
}
