/*
 * Turns locale names into language tags fit for an Accept-Language header. The encoding after a
 * dot is dropped, language and region get their usual case, a latin modifier becomes a script, and
 * names that are no language are left out.
 */
#include "desktop/language_tags.hpp"

#include <gtest/gtest.h>

namespace zarv::desktop {
namespace {

using Tags = std::vector<std::string>;

// Both de_DE.UTF-8 and de_DE give de-DE, which keeps its first place; sr_RS@latin gives
// sr-Latn-RS, with the script before the region.
TEST(LanguageTags, LocaleNamesBecomeTagsInTheirOrderEachOnce) {
  struct Case {
    std::vector<std::string_view> names;
    Tags tags;
  };
  for (const Case& c : {
           // What GLib lists for LANGUAGE=fr_FR:de.
           Case{{"fr_FR", "fr", "de", "C"}, {"fr-FR", "fr", "de"}},
           Case{{"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"}, {"de-DE", "de"}},
           Case{{"pt_BR.utf8@euro", "pt"}, {"pt-BR", "pt"}},
           Case{{"sr_RS@latin", "sr_RS", "sr@latin", "sr"},
                {"sr-Latn-RS", "sr-RS", "sr-Latn", "sr"}},
           Case{{"ES_es", "es_419", "fil_PH"}, {"es-ES", "es-419", "fil-PH"}},
       }) {
    EXPECT_EQ(language_tags(c.names), c.tags) << c.names.front();
  }
}

TEST(LanguageTags, NamesThatAreNoLanguageAreLeftOutAndNoneLeftMeansEnUs) {
  // Each of these would otherwise reach the Accept-Language header as it stands.
  EXPECT_EQ(language_tags({"C", "POSIX", "C.UTF-8", "", "x", "english", "en_USA", "en_U1", "../de",
                           "de DE", "de,fr", "de\r\nX-Evil: 1", "es_4190"}),
            Tags{"en-US"});
  EXPECT_EQ(language_tags({}), Tags{"en-US"});
  EXPECT_EQ(language_tags({"C", "nl_BE", "POSIX"}), Tags{"nl-BE"});
}

}  // namespace
}  // namespace zarv::desktop
