#include "app/apply_language_texts.h"

#include <string_view>

#include "app/app_context.h"

namespace glimmora {

namespace {
constexpr std::string_view kLanguageExtension = ".lng";
}  // namespace

void ApplyLanguageTexts(AppContext& context, const std::string& fileName) {
  ApplyLanguage(context.store, context.texts, fileName);
  // The tray menu's items and the information windows' titles are named by their keys;
  // each takes the texts of its own keys and ignores the others.
  for (const LanguageKey& entry : LanguageKeys()) {
    if (entry.place != TextPlace::Held) continue;
    const std::string text = context.texts.Text(entry.key);
    if (context.tray) context.tray->Menu().SetText(entry.key, text);
    if (context.infoWindows) context.infoWindows->SetTitle(entry.key, text);
  }
  if (context.qtTranslation) {
    std::string_view language = fileName;
    if (language.ends_with(kLanguageExtension)) language.remove_suffix(kLanguageExtension.size());
    context.qtTranslation->Use(language);
  }
}

}  // namespace glimmora
