// The tray icon's tooltip names the live outputs in their order, the keyboard in the language
// in force, and says so when none is live.
#include "app/live_outputs.h"

#include <gtest/gtest.h>

#include "core/codepage.h"
#include "settings/language.h"

namespace glimmora {
namespace {

TEST(LiveOutputsText, NamesTheLiveOutputsOrSaysThereIsNone) {
  LanguageTexts texts;
  texts.SetText("ac63", "no output connected");
  texts.SetText("ac64", "keyboard");
  const struct {
    LiveOutputs live;
    const char* text;
  } cases[] = {
      {{}, "no output connected"},
      {{true, false, false, true}, "USB, DMX"},
      {{false, true, false, false}, "LPT"},
      {{true, true, true, true}, "USB, LPT, keyboard, DMX"},
  };
  for (const auto& c : cases) EXPECT_EQ(LiveOutputsText(c.live, texts), c.text);
  EXPECT_EQ(Utf8FromCp1251(LiveOutputsText({}, LanguageTexts())), "нет подключённых выходов") << "built in";
}

}  // namespace
}  // namespace glimmora
