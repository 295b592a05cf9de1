// Languages: the four language codes, the button home screen's texts per code, and the choice of
// the English or Turkish scene variant by the stored language `dil`.
#pragma once

#include <string>

namespace zb {

class Prefs;

// Codes, compared exactly (case-sensitive).
inline constexpr const char* kEnglish = "eng";
inline constexpr const char* kTurkish = "tr";
inline constexpr const char* kRussian = "ru";
inline constexpr const char* kGerman = "alman";

// The key of the stored language, read with "" as its default.
inline constexpr const char* kLanguageKey = "dil";

// One text in the four languages, in the order the codes are compared.
struct LanguageText {
  const char* eng;
  const char* tr;
  const char* ru;
  const char* alman;
};

// Picks the text for `code`: the first of "eng", "tr", "ru", "alman" that matches. False (and
// `out` untouched) for any other code, so a label keeps what it had.
bool pickText(const std::string& code, const LanguageText& text, std::string* out);

// The button home screen's labels and loading text.
extern const LanguageText kOynaText;     // the 1st button, play
extern const LanguageText kDilText;      // the 2nd button, the game's own store page
extern const LanguageText kMoreText;     // the 3rd button
extern const LanguageText kCikisText;    // the 4th button, exit
extern const LanguageText kLoadingText;  // the 1st button's label once pressed

// Scene variants: English only for a stored `dil` of exactly "eng".
std::string languageSelectionScene(const std::string& dil);  // "dilseceng" or "dilsectr"
std::string entryScene(const std::string& dil);              // "girissayfasieng" or "girissayfasitr"
// The stored `dil`, "" when absent or when there is no store.
std::string storedLanguage(Prefs* prefs);

}  // namespace zb
