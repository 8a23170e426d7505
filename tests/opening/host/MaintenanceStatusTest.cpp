// The last verify or compact status read from a maintenance log, and the
// cache that reads a log again only once it has changed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "opening/host/detail/V8ZMaintenanceStatus.h"
#include "platform/core/VFile.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

// Holds one log file, removed at the end of the test. The path depends only on the process, so
// each Write replaces the log before it, and two of these must not be alive at once in one
// process.
struct TempLog {
    TempLog() : fPath(fs::temp_directory_path() / ("opening_mlog_" + std::to_string(::getpid()) + ".xml")) {}
    ~TempLog() { fs::remove(fPath); }
    VFile Write(const std::string& inText)
    {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // file before the caller gets the VFile.
        std::ofstream(fPath, std::ios::binary | std::ios::trunc) << inText;
        return VFile(VFilePath(VString(fPath.c_str())));
    }
    fs::path fPath;
};

TEST(MaintenanceStatus, StatusOfEachKindOfLog)
{
    VTime end;
    ASSERT_TRUE(end.FromJSONString(VString("2026-03-04T05:06:07Z")));
    // Success "true" gives 3, any other value here 4, and a cancel adds its bit to the 3. A
    // stop_timer without success gives 2; one without time counts as no end at all and gives 1,
    // even with success set, and the time of start_timer is not used instead. XML that breaks off
    // gives 5.
    struct Case {
        std::string fXML;
        int32_t fStatus;
        bool fEndTime;   // else the file's modification time
    } cases[] = {
        {"<verifylog><stop_timer time=\"2026-03-04T05:06:07Z\" success=\"true\"/></verifylog>", 3, true},
        {"<verifylog><stop_timer time=\"2026-03-04T05:06:07Z\" success=\"no\"/></verifylog>", 4, true},
        {"<verifylog><stop_timer time=\"2026-03-04T05:06:07Z\" success=\"true\" user_canceled=\"true\"/></verifylog>",
         3 + kMaintenanceCanceledBit, true},
        {"<verifylog><stop_timer time=\"2026-03-04T05:06:07Z\"/></verifylog>", 2, true},
        {"<verifylog><start_timer time=\"2026-03-04T05:06:07Z\"/><stop_timer success=\"true\"/></verifylog>", 1, false},
        {"<verifylog><stop_timer", 5, false},
        // Another root is skipped with what it holds: nothing read.
        {"<otherlog/>", 1, false},
        {"<otherlog><stop_timer time=\"2026-03-04T05:06:07Z\" success=\"true\"/></otherlog>", 1, false},
    };
    TempLog temp;
    for (const auto& c : cases) {
        VFile log = temp.Write(c.fXML);
        VTime time;
        EXPECT_EQ(opening_ReadMaintenanceLog(log, time), c.fStatus) << c.fXML;
        if (c.fEndTime)
            EXPECT_EQ(time.GetStamp(), end.GetStamp()) << c.fXML;
        else {
            EXPECT_FALSE(time.IsNullDate()) << c.fXML;
            // The log was written a moment ago, so its modification time must be close to now; the
            // margin allows for slow runs and coarse file times.
            EXPECT_LT(std::llabs((VTime::Now().GetStamp() - time.GetStamp())), 600000) << c.fXML;
        }
    }
    VFile missing(VFilePath(VString("/nonexistent/dir/log.xml")));
    VTime time;
    // A missing log gives 0 and a null date, unlike a log that exists but holds no usable end,
    // which gives 1 and the file's time.
    EXPECT_EQ(opening_ReadMaintenanceLog(missing, time), 0);
    EXPECT_TRUE(time.IsNullDate());
}

TEST(MaintenanceStatus, CacheReadsALogAgainOnlyWhenItChanged)
{
    TempLog temp;
    VFile log = temp.Write("<verifylog><stop_timer time=\"2026-03-04T05:06:07Z\" success=\"true\"/></verifylog>");
    // Kept so that the rewritten log can be given the same time again.
    auto stamp = fs::last_write_time(temp.fPath);
    V8ZMaintenanceStatusCache cache;
    VTime time;
    int32_t status = -1;
    cache.GetMaintenanceLastStatusAndDate(eLog_Verify, &log, time, status);
    EXPECT_EQ(status, 3);
    // Same modification time: the first reading stands.
    log = temp.Write("<verifylog><stop_timer time=\"2026-03-04T05:06:07Z\" success=\"no\"/></verifylog>");
    // Makes the new text look unchanged to the cache. Read afresh it would give 4, so the 3 below
    // can only be the remembered status.
    fs::last_write_time(temp.fPath, stamp);
    cache.GetMaintenanceLastStatusAndDate(eLog_Verify, &log, time, status);
    EXPECT_EQ(status, 3);
    // The compact entry is separate, and a changed file is read again.
    cache.GetMaintenanceLastStatusAndDate(eLog_Compact, &log, time, status);
    // Same file and same time as the verify entry, which still stands at 3: nothing was remembered
    // for compact yet, so the log is really read.
    EXPECT_EQ(status, 4);
    // Only the time moves here, the text stays. That alone makes the cache read again, and verify
    // goes from 3 to 4.
    fs::last_write_time(temp.fPath, stamp + std::chrono::seconds(5));
    cache.GetMaintenanceLastStatusAndDate(eLog_Verify, &log, time, status);
    EXPECT_EQ(status, 4);
    // Without a log the remembered 4 is not handed out: the status becomes 0 and the date null, as
    // for a missing file.
    cache.GetMaintenanceLastStatusAndDate(eLog_Verify, nullptr, time, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(time.IsNullDate());
}

}  // namespace
