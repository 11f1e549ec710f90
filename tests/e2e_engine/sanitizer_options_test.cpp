// The test build's sanitizers read their suppressions file when the game ends, as the user the
// game runs as. A clone in a folder that only root may enter (a root user's home, mode 0700)
// holds that file out of the normal user's reach, and every game run as that user then ended
// with status 1 however well it ran.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "game_run.h"
#include "support/e2e.h"
#include "support/support.h"

namespace {

// Sets a variable for the test and puts back what it held.
struct EnvBack {
    std::string name;
    bool had;
    std::string value;
    EnvBack(const char* n, const std::string& v) : name(n), had(getenv(n) != nullptr), value(had ? getenv(n) : "") {
        setenv(n, v.c_str(), 1);
    }
    ~EnvBack() {
        if (had)
            setenv(name.c_str(), value.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

}  // namespace

TEST(SanitizerOptions, AGameRunAsTheNormalUserReadsItsSuppressionsWhereverTheBuildStands) {
    if (!kSanitized) GTEST_SKIP() << "a build without the sanitizers reads no suppressions file";
    if (geteuid() != 0) GTEST_SKIP() << "the normal user is the test's own, who reads what the test reads";
    E2eDisplay x(24);
    ASSERT_TRUE(x.ok());
    // The suppressions in a folder only root may enter, as in a clone under /root.
    TempDir closed(false);
    ASSERT_EQ(chmod(closed.path.c_str(), 0700), 0);
    const std::string supp = closed.file("lsan.supp");
    write_file(supp, read_file(SOLVAR_SOURCE_DIR "/tests/lsan.supp"));
    ASSERT_FALSE(read_file(supp).empty());
    EnvBack lsan("LSAN_OPTIONS", "suppressions=" + supp + ":print_suppressions=0");

    TempDir dir(false);
    e2e_prepare_folder(dir, "[System]\nLogging = 1\nSkipIntro = 1\n");
    ASSERT_TRUE(e2e_give_to_normal_user(dir.path));
    RunExtras normal;
    normal.user = E2eUser::normal;
    GameRun run = run_prepared(dir, &x, true, normal);
    EXPECT_EQ(run.output.find("failed to read suppressions file"), std::string::npos) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    expect_in_order(run.log, {"0: Launching Solvar..\n", "0: Solvar exited.\n"});
}
