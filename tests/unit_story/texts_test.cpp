// Our own texts against the fonts: code 39, the apostrophe, draws the pointer glyph in both fonts,
// so no text may use it but the name entry's pointer. Every string literal of the game's code is
// read from its source: the story pages, the label table, the tutorial pages and exercises, the
// credits, the verdict lines and the flash texts are all among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Literal {
    int line;
    std::string text;  // escapes resolved where they can name code 39
};

// The string literals of C++ source, outside comments and character literals.
std::vector<Literal> string_literals(const std::string& src) {
    std::vector<Literal> out;
    int line = 1;
    size_t i = 0;
    const size_t n = src.size();
    auto at = [&](size_t k) { return k < n ? src[k] : '\0'; };
    while (i < n) {
        char c = src[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == '/' && at(i + 1) == '/') {
            while (i < n && src[i] != '\n') ++i;
        } else if (c == '/' && at(i + 1) == '*') {
            i += 2;
            while (i < n && !(src[i] == '*' && at(i + 1) == '/')) line += src[i++] == '\n';
            i += 2;
        } else if (c == 'R' && at(i + 1) == '"' && (i == 0 || !(std::isalnum(static_cast<unsigned char>(src[i - 1])) || src[i - 1] == '_'))) {
            size_t open = src.find('(', i + 2);
            std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
            size_t end = src.find(close, open);
            Literal lit{line, src.substr(open + 1, end - open - 1)};
            line += static_cast<int>(std::count(lit.text.begin(), lit.text.end(), '\n'));
            out.push_back(lit);
            i = end + close.size();
        } else if (c == '"' || c == '\'') {
            Literal lit{line, ""};
            ++i;
            while (i < n && src[i] != c) {
                if (src[i] == '\\') {
                    char e = at(i + 1);
                    if (e == 'x' && src.compare(i + 2, 2, "27") == 0) {
                        lit.text += '\'';
                        i += 4;
                        continue;
                    }
                    if (src.compare(i + 1, 3, "047") == 0) {
                        lit.text += '\'';
                        i += 4;
                        continue;
                    }
                    lit.text += e;
                    i += 2;
                    continue;
                }
                lit.text += src[i++];
            }
            ++i;
            if (c == '"') out.push_back(lit);
        } else {
            ++i;
        }
    }
    return out;
}

TEST(OurTexts, NoneUsesThePointerGlyphButTheNameEntry) {
    // The reader itself: comments, character literals and escapes.
    auto probe = string_literals("// it's\n/* don't */ char q = '\\''; const char* a = \"AB\";\n"
                                 "const char* b = \"YOU'RE\"; const char* c = \"\\x27\";");
    ASSERT_EQ(probe.size(), 3u);
    EXPECT_EQ(probe[0].text, "AB");
    EXPECT_EQ(probe[1].text, "YOU'RE");
    EXPECT_EQ(probe[1].line, 3);
    EXPECT_EQ(probe[2].text, "'");

    int files = 0, literals = 0, pointers = 0;
    for (const char* dir : {"entities", "game", "menu"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(SOLVAR_SOURCE_DIR) / dir)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            std::ifstream in(entry.path());
            std::stringstream buf;
            buf << in.rdbuf();
            ++files;
            const std::string name = fs::relative(entry.path(), SOLVAR_SOURCE_DIR).string();
            for (const Literal& lit : string_literals(buf.str())) {
                ++literals;
                if (lit.text.find('\'') == std::string::npos) continue;
                // The name entry draws the pointer over its wheel with the glyph itself.
                if (name == "game/hiscore_entry.cpp" && lit.text == "'") {
                    ++pointers;
                    continue;
                }
                ADD_FAILURE() << name << ":" << lit.line << " draws the pointer glyph: \"" << lit.text << "\"";
            }
        }
    }
    EXPECT_GT(files, 40);
    EXPECT_GT(literals, 1000);  // the page tables alone hold hundreds
    EXPECT_EQ(pointers, 1);
}

}  // namespace
