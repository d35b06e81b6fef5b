/*
 * Turns stored menu texts into shown ones, where an ampersand marks a letter unless it is doubled.
 */
#include "desktop/menu_text.hpp"

#include <gtest/gtest.h>

namespace zarv::desktop {
namespace {

// Pairs count first: "&&&" is one pair and a single, so it shows "&", and "a&&&&b" keeps two.
TEST(CleanMenuText, DoubledAmpersandsShowOnceAndSingleOnesAreDropped) {
  struct Case {
    std::string_view stored, shown;
  };
  for (const Case& c : {
           Case{"Cu&t", "Cut"},
           Case{"C&lose Window", "Close Window"},
           Case{"&Copy", "Copy"},
           Case{"Tom && Jerry", "Tom & Jerry"},
           Case{"&&&", "&"},
           Case{"a&&&&b", "a&&b"},
           Case{"end&", "end"},
           Case{"&", ""},
           Case{"", ""},
           Case{"no marks", "no marks"},
       }) {
    EXPECT_EQ(clean_menu_text(c.stored), c.shown) << c.stored;
  }
}

}  // namespace
}  // namespace zarv::desktop
