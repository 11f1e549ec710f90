// settings_compose against the library's own config writer, run on a file: the same bytes for
// what the cleaner makes of damaged, odd and ordinary settings files.
#include <allegro.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/settings.h"
#include "support/library_config.h"
#include "support/support.h"

namespace {

struct SettingsComposeTest : testing::Test {
    TempDir dir;
    std::vector<SettingValue> values;
    void SetUp() override {
        // The library's config as another test may have left it: the helper must give it back.
        push_config_state();
        set_config_data("[Mark]\nKey = 5\n", 15);
        for (size_t i = 0; i < kSavedKeyCount; i++) {
            int v = i == 0 ? INT_MIN : i == 1 ? INT_MAX : i % 4 == 0 ? -static_cast<int>(i) : static_cast<int>(i * 1013);
            values.push_back({kSavedKeys[i].section, kSavedKeys[i].key, v});
        }
    }
    void TearDown() override { pop_config_state(); }
};

// Every key, as a save writes them from nothing: four sections with a blank line between.
std::string every_key_file() {
    std::string text, section;
    for (size_t i = 0; i < kSavedKeyCount; i++) {
        if (section != kSavedKeys[i].section) {
            if (!section.empty()) text += "\n";
            section = kSavedKeys[i].section;
            text += "[" + section + "]\n";
        }
        text += std::string(kSavedKeys[i].key) + " = " + std::to_string(i) + "\n";
    }
    return text;
}

}  // namespace

// Each file goes through the cleaner, then through both writers with no key set, one, the first
// six (a second section) and all forty (the save).
TEST_F(SettingsComposeTest, GivesTheLibrarysBytesForWhatTheCleanerMakesOfAFile) {
    const std::string hang("\xFD\x80\x80\x80\x80\x80", 6);
    struct Case {
        const char* name;
        std::string raw;
    } cases[] = {
        // Damaged files (as in settings_test.cpp).
        {"hang bytes alone", hang},
        {"hang bytes in a comment", "[Audio]\nMusicVol = 77\n# " + hang + "\n[Video]\nParticleLimit = 800\nWidth = 800\n"},
        {"hang bytes on a value line", "[Audio]\nMusicVol = 77 " + hang + "\n[Video]\nWidth = 800\n"},
        {"bytes that are not UTF-8 in a comment", "[Audio]\nMusicVol = 77\n# \xFF\xFE\n[Video]\nWidth = 800\n"},
        {"a byte-order mark and CRLF", "\xEF\xBB\xBF[Audio]\r\nMusicVol = 77\r\n[Video]\r\nWidth = 800\r\n"},
        {"no line end at the end", "[Video]\nWidth = 800"},
        {"a section with no setting", "[Audio]\n# none yet\n[Video]\nWidth = 800\n"},
        {"1 MB of random bytes", pseudo_random_bytes(1 << 20, 7)},
        {"NUL bytes on a line of their own", "[Audio]\nMusicVol = 17\n" + std::string(8, '\0') + "\n[Video]\nWidth = 800\n"},
        {"a NUL byte on a value line", std::string("[Audio]\nMusicVol = 17\0\n[Video]\nWidth = 800\n", 43)},
        {"a long comment after the settings", "[Video]\nWidth = 800\n" + std::string(1 << 20, '#')},
        // Odd files the fuzzer found (as in settings_test.cpp).
        {"no blank line before the next header", "[System]\nLogging = 1\n[Video]\nWidth = 800\n"},
        {"a comment at a section's end", "[System]\nLogging = 0\n# c\n[Video]\nWidth = 800\n"},
        {"a line of no kind at the end", "[Audio]\nMusicVol = 77\n[System]\nLogging = 0\n2\n"},
        {"an empty value, no line end", "Musicl = 77\n[Video]\nWidth? = \n8"},
        {"a value of blanks", "# c\n[Video]\nNote =\t \n"},
        {"broken headers", "[Audio[Video]\nWidth = 600\n[System]\nLog= 4io]\n2\n"},
        {"a header with text after it", "[Audio]= usicVol = utf8Video]\nWidth = 800\n[System]\nLogging = 1\n"},
        {"a last value of '='", "[Audio]\nMusicV\x10l = 77\n[Vide0\n[System]\nLogging =  ="},
        {"'=' inside a header and a value", "[A=======udio]\nMusicVsl = 77\nMusicVol = >2 = [Au80"},
        {"keys and headers with blanks", "[Au dio]\nMusicVol = 3\n[Audio]\nMusic Vol = 4\nMus#icVol = 5\n = 6\n"},
        {"a clean file with an extra section", "# my settings\n[Audio]\nMusicVol = 12\n\n[Extra]\nNote = kept\n"},
        {"values as the file holds them",
         "[System]\nLogging = 258\nMultiFriendly = 2\n[Controls]\nCancel = 5\nUp = 0x10000011\nQuickturnDelay = 200\n"
         "[Video]\nWidth = abc\nFlashes = -1\n"},
        // Ordinary and odd clean files.
        {"an empty file", ""},
        {"every key", every_key_file()},
        {"keys in another case", "[audio]\nmusicvol = 1\nSOUNDVOL = 2\n\n[VIDEO]\nwIdTh = 3\n"},
        {"duplicate keys and sections",
         "[Audio]\nMusicVol = 1\nMusicVol = 2\n\n[Video]\nWidth = 1\n\n[Audio]\nSoundVol = 3\nMusicVol = 4\n"},
        {"a key only in a section's second header", "[Audio]\nSoundVol = 1\n\n[Video]\nWidth = 2\n\n[AUDIO]\nMusicVol = 3\n"},
        {"keys before any section", "MusicVol = 5\nWidth = 6\n\n[Audio]\nSoundVol = 1\n"},
        {"keys before any section only", "MusicVol = 5\n"},
        {"comments between settings and at section ends",
         "# top\n[Audio]\nMusicVol = 1\n# between\nSoundVol = 2\n# end of audio\n\n[Video]\nWidth = 3\n  # end, indented\t\n"},
        {"missing sections", "[Video]\nWidth = 800\n\n[System]\nLogging = 1\n"},
        {"sections in another order", "[System]\nLogging = 1\n\n[Controls]\nUp = 1\n\n[Video]\nWidth = 2\n\n[Audio]\nMusicVol = 3\n"},
        {"empty values", "[Audio]\nMusicVol =\nSoundVol = \t\n\n[Video]\nWidth = = \t=\n"},
        {"blank lines everywhere", "\n\n[Audio]\n\nMusicVol = 1\n\n\nSoundVol = 2\n\n\n"},
        {"lines of blanks", " \n[Audio]\nMusicVol = 1\n \t\nSoundVol = 2\n\n[Video]\n\t\nWidth = 1\n  \n"},
        {"an unknown section at the end", "[Audio]\nMusicVol = 1\n\n[Extra]\nNote = kept\n"},
        {"a last setting with an empty value", "[Audio]\nMusicVol = 1\n\n[Extra]\nNote =\n"},
        {"a last setting with an empty value after a comment", "[Extra]\n# c\nNote = \t\n"},
        {"spacing around names and values", "  [Audio]  \n\tMusicVol\t=\t 7 x \t\n SoundVol==3\nEnable\t= = 1 = 2\n"},
        {"values that hold '#', '[' and '='", "[Audio]\nMusicVol = 5 # five\nSoundVol = [a] = b\n"},
        {"odd header and key names", "[]\nMusicVol = 1\n\n[Audio#x]\nSoundVol = 2\n\n[Audio]\na;b = 3\n{}|~ = 4\n"},
        {"a header with '#' in its name, which the library takes for a key",
         "[Audio]\nMusicVol = 1\n\n [Au#dio]\t\nSoundVol = 2\n\n[#]\nEnable = 3\n"},
        {"a long value", "[Audio]\nMusicVol = " + std::string(100000, '7') + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string clean = settings_clean_text(c.raw);
        for (size_t count : {size_t{0}, size_t{1}, size_t{6}, kSavedKeyCount}) {
            SCOPED_TRACE("keys set: " + std::to_string(count));
            const std::string library = library_config_text(dir.file("library.cfg"), clean, values.data(), count);
            ASSERT_NE(library, "\x01");
            EXPECT_EQ(settings_compose(clean, values.data(), count), library) << "cleaned text:\n" << clean.substr(0, 400);
        }
    }
    EXPECT_EQ(get_config_int("Mark", "Key", 0), 5) << "the library's config was not put back";
}

// The order of the calls counts: the later ones see the sections and keys the earlier ones added.
TEST_F(SettingsComposeTest, GivesTheLibrarysBytesForKeysSetInAnyOrder) {
    const std::string clean = settings_clean_text("# c\n[Video]\nWidth = 1\n[Audio]\nSoundVol = 2\n\n[Extra]\nNote =\n");
    std::vector<SettingValue> reversed(values.rbegin(), values.rend());
    std::vector<SettingValue> again = values;  // each key set twice, the second time to another value
    for (SettingValue v : values) again.push_back({v.section, v.key, v.value ^ 1});
    for (const std::vector<SettingValue>* list : {&reversed, &again}) {
        const std::string library = library_config_text(dir.file("library.cfg"), clean, list->data(), list->size());
        ASSERT_NE(library, "\x01");
        EXPECT_EQ(settings_compose(clean, list->data(), list->size()), library);
    }
}

// Texts the cleaner never leaves so (it puts a blank line before every header that follows a
// setting, and after a last key with no value), where the library's rules still show: a section
// ends at its first blank line, not at the next header, and no blank line is put before a new
// section after a header or a key with no value.
TEST_F(SettingsComposeTest, FollowsTheLibrarysRulesWhereTheCleanerPutsBlankLines) {
    const char* texts[] = {
        "[Video]\nWidth = 1\n[Audio]\nMusicVol = 2\n\n[System]\nLogging = 1\n",
        "[Audio]\nMusicVol = 1\n[Extra]\nNote =\n",
        "[Extra]\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        for (size_t count : {size_t{6}, kSavedKeyCount}) {
            const std::string library = library_config_text(dir.file("library.cfg"), text, values.data(), count);
            ASSERT_NE(library, "\x01");
            EXPECT_EQ(settings_compose(text, values.data(), count), library);
        }
    }
}
