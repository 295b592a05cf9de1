// The level run's texts in the four language columns, and its small decisions as pure functions.
#pragma once

#include <string>

namespace zb {

// The level run always speaks "eng"; the other columns are chosen by the same comparisons.
inline constexpr const char* kLevelRunLanguage = "eng";

// Task line; false for a code that is not in the table (the line is then left unchanged).
bool taskLine(const std::string& code, bool trailer, std::string* out);
// Rating message for 1 to 3 stars; false for an unknown code.
bool ratingMessage(const std::string& code, int stars, std::string* out);
// The message after winning the last level; false for an unknown code.
bool allLevelsMessage(const std::string& code, std::string* out);

// How a level ended, for the result panel's title.
enum class LevelOutcome { won, timeOut, crashed };
// The result panel's header title; false for an unknown code.
bool resultTitle(const std::string& code, LevelOutcome outcome, std::string* out);
// The pause menu's title; false for an unknown code.
bool pauseTitle(const std::string& code, std::string* out);
// Every language code the level texts are written in.
const char* const* levelTextLanguages(size_t* count);

// Stars for the seconds left: equality earns the higher rating.
int starRating(int timeLeft, int timeFor3Stars, int timeFor2Stars);

// The second "_"-separated piece of a scene name ("level_3" -> "3"); empty when there is none.
std::string LevelId(const std::string& name);
// The level number of a scene name, or 0 when its second piece is not a decimal number.
int levelNumber(const std::string& sceneName);

}  // namespace zb
