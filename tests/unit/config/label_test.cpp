#include "config/label.hpp"

#include <gtest/gtest.h>

namespace zarv::app {
namespace {

TEST(Label, AcceptsLettersAndDigitsOfAnyScriptAndFourMarks) {
  for (const char* label : {"main", "Main-2", "a/b:c_d", "окно", "窗口", "نافذة", "१२३", "Ⅻ",
                            "settings:general/advanced_1"}) {
    EXPECT_TRUE(is_valid_label(label)) << label;
  }
}

TEST(Label, RejectsEverythingElse) {
  for (const char* label :
       {"main window", "a.b", "a\tb", "a\u00a0b", "tab😀", "a+b", "a\\b", "\xff", "a\xc3"}) {
    EXPECT_FALSE(is_valid_label(label)) << label;
  }
  EXPECT_FALSE(is_valid_label(std::string_view("a\0b", 3)));
}

}  // namespace
}  // namespace zarv::app
