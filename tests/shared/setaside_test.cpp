// A batch that sets a bad item aside and goes on, and the words that end it.
#include "shared/setaside.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/progress.h"

namespace orv {
namespace {

// Gives the path reported for an item; the items are numbered from 1, as the four-item batch below
// treats 1 and 4.
std::string Name(int i) {
    return "/data/g" + std::to_string(i) + ".grd";
}

// Items 2 and 3 throw: each is set aside in order with its exception's text as the reason, while 1
// and 4 still run.
TEST(SetAside, ABatchGoesOnPastBadItemsAndNamesEachWithItsReason) {
    std::vector<int> treated;
    const auto aside = EachSettingAside(4, Name, [&](int i) {
        if (i == 2 || i == 3) throw std::runtime_error("bad " + std::to_string(i));
        treated.push_back(i);
    });
    EXPECT_EQ(treated, (std::vector<int>{1, 4}));
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_EQ(aside[0].file, "/data/g2.grd");
    EXPECT_EQ(aside[0].reason, "bad 2");
    EXPECT_EQ(aside[1].file, "/data/g3.grd");

    // The words are the verb, then the noun in singular and plural; the line names bare file
    // names, the message full paths with reasons, parted by CRLF pairs.
    const BatchWords grids{"measured", "grid", "grids"};
    EXPECT_EQ(SetAsideLine("SA and Vol", aside, 4, grids),
              "SA and Vol: 2 of 4 grids measured; not measured: g2.grd, g3.grd.");
    EXPECT_EQ(SetAsideMessage(aside, 4, grids),
              "Not measured: 2 of 4 grids.\r\n\r\n/data/g2.grd:\r\nbad 2\r\n\r\n/data/g3.grd:\r\n"
              "bad 3\r\n\r\nThe other 2 grids were measured.");
}

TEST(SetAside, TheWordsAgreeInNumber) {
    const std::vector<SetAside> one{{"/d/a.txt", "why"}};
    // With no words given, the verb is "converted" and the noun "file"; one of two set aside makes
    // the closing sentence singular.
    EXPECT_EQ(SetAsideLine("Convert", one, 2),
              "Convert: 1 of 2 files converted; not converted: a.txt.");
    EXPECT_EQ(SetAsideMessage(one, 2),
              "Not converted: 1 of 2 files.\r\n\r\n/d/a.txt:\r\nwhy\r\n\r\n"
              "The other 1 file was converted.");
    const std::vector<SetAside> all{{"/d/a.txt", "x"}, {"/d/b.txt", "y"}};
    // With every item set aside, the closing sentence becomes "No file was converted."
    EXPECT_NE(SetAsideMessage(all, 2).find("No file was converted."), std::string::npos);
}

TEST(SetAside, ASingleItemsFailureAndAStopAreThrown) {
    EXPECT_THROW(EachSettingAside(1, Name, [](int) { throw std::runtime_error("bad"); }),
                 std::runtime_error);
    std::vector<int> treated;
    // A stop is thrown at item 2, so item 3 never runs and only item 1 is treated.
    EXPECT_THROW(EachSettingAside(3, Name,
                                  [&](int i) {
                                      if (i == 2) throw OperationCancelled();
                                      treated.push_back(i);
                                  }),
                 OperationCancelled);
    EXPECT_EQ(treated, std::vector<int>{1});
}

}  // namespace
}  // namespace orv
