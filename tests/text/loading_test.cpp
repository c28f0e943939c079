#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pty_session.h"

using testing_support::blatter_binary;
using testing_support::run_program;
using testing_support::TempDir;

namespace {

const std::string banner = "BLATTER Version 1.2  Kornblum Tools · Brombeerhang 7 · 38531 Quendelhausen\n";

} // namespace

TEST(Loading, FailureReportsNameTheFileAsGiven) {
    const auto read_error = run_program({blatter_binary(), "/proc/self/mem"});
    EXPECT_EQ(read_error.exit_code, 1);
    EXPECT_EQ(read_error.output, banner + "Lesefehler auf /proc/self/mem\n");

    TempDir dir;
    const std::string path = dir.write("geheim.txt", "x\r\n");
    chmod(path.c_str(), 0);
    if (geteuid() == 0) GTEST_SKIP() << "root opens any file; see the hardening tests";
    const auto open_error = run_program({blatter_binary(), "geheim.txt"}, "", dir.dir());
    EXPECT_EQ(open_error.exit_code, 1);
    EXPECT_EQ(open_error.output, banner + "Fehler beim Öffnen von geheim.txt\n");
}

TEST(Loading, TooManyLongLinesRunOutOfMemory) {
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < 2298; ++i) bytes += std::string(255, 'x') + "\r\n";
    const auto result = run_program({blatter_binary(), dir.write("big.txt", bytes)});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, banner + "Zu wenig Speicher !\n");
    bytes.resize(bytes.size() - 257);
    EXPECT_EQ(run_program({blatter_binary(), dir.write("fits.txt", bytes)}).exit_code, 0);
}
