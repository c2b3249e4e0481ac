#include <gtest/gtest.h>

#include "shared/textcase.h"

namespace {

TEST(TextCase, OnlyAsciiLettersFold) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Surfer.APP", "surfer.app", true},
        {"GridData", "GRIDDATA", true},
        {"", "", true},
        {"Grid", "GridData", false},
        {"@[`{", "`{@[", false},            // neighbours of the letters are not letters
        {"M\xC3\x9C" "LLER", "m\xC3\xBC" "ller", false},  // UTF-8 bytes compare as they are
        {"m\xC3\xBC" "LLER", "m\xC3\xBC" "ller", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orv::EqualsNoCase(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(orv::LowerAscii("AbZ@[\xC3\x9C"), "abz@[\xC3\x9C");
}

}  // namespace
