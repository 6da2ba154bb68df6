// A log path through a link whose long form Wine cannot list: the elevated program must not append where the
// link leads, whether the link is the log's own folder or a folder further up the way.
#include "tests/e2e/support/ScratchFiles.h"
#include "tests/e2e/support/UnattendedSteps.h"

#include <gtest/gtest.h>

#include <string>

namespace e2e {
namespace unattended {
namespace {

struct LinkedLog {
    const char* asked;   // the /log path below BROVALIN_E2E_LINKED_LOGS
    const char* leadsTo; // the file the link leads to, below the same folder
};

// run-e2e.sh makes "link " (its name ends in a blank) a Unix link to the folder "kept" beside it: Wine opens
// a path through it, but its long-path query cannot list that name, and its final path is the folder it leads
// to.
const LinkedLog kLinkedLogs[] = {
    {"link \\deploy.log", "kept\\deploy.log"},
    {"link \\sub\\deploy.log", "kept\\sub\\deploy.log"},
};

class UnattendedLogThroughLinkTest : public UnattendedFixture {};

TEST_F(UnattendedLogThroughLinkTest, IsRefusedWith1622AndNothingIsWrittenWhereItLeads) {
    const std::string linkedLogs = EnvironmentVariable("BROVALIN_E2E_LINKED_LOGS");
    if (linkedLogs.empty())
        GTEST_SKIP() << "no folder with a Unix link was prepared (BROVALIN_E2E_LINKED_LOGS)";
    for (const LinkedLog& log : kLinkedLogs) {
        SCOPED_TRACE(log.asked);
        ASSERT_NO_FATAL_FAILURE(
            ExpectLogThroughLinkRefused(JoinPath(linkedLogs, log.asked), JoinPath(linkedLogs, log.leadsTo)));
    }
}

} // namespace
} // namespace unattended
} // namespace e2e
