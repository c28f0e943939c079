/*
 * Runs the real program on files it cannot load and checks its exit code and the whole of its
 * output.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pty_session.h"

using testing_support::blatter_binary;
using testing_support::run_program;
using testing_support::TempDir;

namespace {

using testing_support::banner;

} // namespace

TEST(Loading, AReadErrorIsReportedWithTheNameAsGiven) {
    // Reading /proc/self/mem from its start fails with EIO. (An open error: the hardening tests.)
    const auto read_error = run_program({blatter_binary(), "/proc/self/../self/mem"});
    // The detour through /.. must come out unchanged: a tidied path would fail here.
    EXPECT_EQ(read_error.exit_code, 1);
    EXPECT_EQ(read_error.output, banner + "Lesefehler auf /proc/self/../self/mem\n");
}

TEST(Loading, TooManyLongLinesRunOutOfMemory) {
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < 2298; ++i) bytes += std::string(255, 'x') + "\r\n";
    const auto result = run_program({blatter_binary(), dir.write("big.txt", bytes)});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, banner + "Zu wenig Speicher !\n");
    // Each line takes 255 + 2 = 257 bytes, so this cuts off exactly the last one and leaves 2297,
    // which fit.
    bytes.resize(bytes.size() - 257);
    EXPECT_EQ(testing_support::run_viewer({dir.write("fits.txt", bytes)}).exit_code, 0);
}
