// ALSA's own error lines on the real binary. While the library's driver looks for a device, ALSA
// reports every step that fails: on a machine without a sound card that was 16 lines on the
// console at every start, read as a failure although the game runs silent as it should.
#include <gtest/gtest.h>

#include <string>

#include "support/e2e.h"
#include "support/support.h"

TEST(SndConsole, ALSAsErrorsGoToTheVerboseLogAndNeverToTheConsole) {
    struct Case {
        int logging;
        bool alsa_in_log;
    };
    for (const Case& c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE("Logging = " + std::to_string(c.logging));
        E2eDisplay x(24);
        ASSERT_TRUE(x.ok());
        TempDir dir(false);
        e2e_prepare_folder(dir, "[System]\nLogging = " + std::to_string(c.logging) + "\nSkipIntro = 1\n");
        // No card to be found wherever the test runs: ALSA looks for this one alone, and reads no
        // configuration of the test user's own.
        E2eGame game(&x, dir, {{"ALSA_CARD", "SolvarNoSuchCard"}, {"HOME", "{dir}"}});
        ASSERT_TRUE(game.wait_window()) << game.output();
        EXPECT_TRUE(game.close(60000));
        EXPECT_EQ(game.exit_code(), 0) << game.output();
        const std::string out = game.output(), log = game.log();
        EXPECT_EQ(out.find("ALSA lib"), std::string::npos) << out;
        // The game's own word on it stays as it is.
        EXPECT_NE(log.find("0: No sound device found, the game runs silent.\n"), std::string::npos) << log;
        if (c.alsa_in_log) {
            EXPECT_NE(log.find("0: ALSA lib confmisc.c:"), std::string::npos) << log;
            EXPECT_NE(log.find("(parse_card) cannot find card 'SolvarNoSuchCard'\n"), std::string::npos) << log;
            EXPECT_NE(log.find(") Unknown PCM default\n"), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("ALSA lib"), std::string::npos) << log;
        }
    }
}
