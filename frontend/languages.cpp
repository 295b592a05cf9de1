/*
 * Holds the label texts and turns a language code into a text or a scene name. Labels know four
 * codes but scenes come in two variants, so every code other than "eng" leads to the Turkish
 * scene.
 */
#include "frontend/languages.h"

#include "platform/prefs/prefs.h"

namespace zb {

const LanguageText kOynaText{"PLAY", "OYNA", "играть", "PLAY"};
// The game's title in English and Turkish; the word for language in Russian and German.
const LanguageText kDilText{"ZEMBRAVO", "ZEMBRAVO", "ЯЗЫК", "SPRACHE"};
const LanguageText kMoreText{"MORE", "MORE", "MORE", "MORE"};
const LanguageText kCikisText{"EXIT", "CIKIS", "ВЫХОД", "AUSFAHRT"};
const LanguageText kLoadingText{"LOADING..", "YUKLENIYOR..", "НАГРУЗКА..", "LADEN.."};

bool pickText(const std::string& code, const LanguageText& text, std::string* out) {
  const char* picked = nullptr;
  if (code == kEnglish) picked = text.eng;
  else if (code == kTurkish) picked = text.tr;
  else if (code == kRussian) picked = text.ru;
  else if (code == kGerman) picked = text.alman;
  // Also taken when the code matches but its entry is null, so a null pointer is never assigned to
  // the string.
  if (!picked) return false;
  *out = picked;
  return true;
}

// "ru" and "alman" give "dilsectr", and so does "ENG", as case counts.
std::string languageSelectionScene(const std::string& dil) { return dil == kEnglish ? "dilseceng" : "dilsectr"; }

std::string entryScene(const std::string& dil) { return dil == kEnglish ? "girissayfasieng" : "girissayfasitr"; }

std::string storedLanguage(Prefs* prefs) { return prefs ? prefs->getString(kLanguageKey, "") : std::string(); }

}  // namespace zb
