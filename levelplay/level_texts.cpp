/*
 * Looks up the level's texts by language code and turns remaining time and scene names into
 * numbers. Each text function finds its row through rowFor and reports an unknown code by
 * returning false with the output untouched, so a caller can keep the text it had.
 */
#include "levelplay/level_texts.h"

#include <charconv>
#include <iterator>

namespace zb {

namespace {

// One language's texts; what a, b and c mean depends on the table, and columns a table does not
// use are null.
struct Row {
  const char* code;
  const char* a;
  const char* b;
  const char* c;
};

const Row kTask[] = {
    {"eng", "Task: Attach the trailer", "Task: Park in the parking zone", nullptr},
    {"tr", "Gorev: Romork'u baglamak", "Gorev: Park alanina park etmek", nullptr},
    {"ru", "Задача: Прикрепите трейлер", "Задача: Парк в зоне парковки", nullptr},
    {"alman", "Aufgabe: Bringen Sie den Trailer", "Aufgabe: Park in der Parkzone", nullptr},
};

const Row kRating[] = {
    {"eng", "Excellent!", "Good job!", "Could be better.."},
    {"tr", "Mukemmel!", "Guzel! Fena degil", "Daha iyisini yapabilirsiniz..."},
    {"ru", "отлично!", "Хорошая работа!", "Могло быть лучше .."},
    {"alman", "ausgezeichnet!", "Good job!", "Konnte besser sein ..."},
};

const Row kAllLevels[] = {
    {"eng", "Congratulations! You've unlocked all levels", nullptr, nullptr},
    {"tr", "Tebrikler! Tum leveleri bitirdiniz.", nullptr, nullptr},
    {"ru", "Поздравляем! Вы открыли все уровни", nullptr, nullptr},
    {"alman", "Gratulation!Sie haben alle Ebenen freigeschaltet", nullptr, nullptr},
};

// Won, time out, crashed.
const Row kResultTitle[] = {
    {"eng", "Level Complete", "Out of Time", "You Crashed"},
    {"tr", "Bolum Tamamlandi", "Sure Doldu", "Kaza Yaptiniz"},
    {"ru", "Уровень пройден", "Время вышло", "Авария"},
    {"alman", "Level geschafft", "Zeit abgelaufen", "Unfall"},
};

const Row kPauseTitle[] = {
    {"eng", "Paused", nullptr, nullptr},
    {"tr", "Duraklatildi", nullptr, nullptr},
    {"ru", "Пауза", nullptr, nullptr},
    {"alman", "Pausiert", nullptr, nullptr},
};

const char* const kLanguages[] = {"eng", "tr", "ru", "alman"};

// Codes must match exactly, case included; the result points into the static table, so it stays
// valid and is not to be freed.
template <size_t N>
const Row* rowFor(const Row (&table)[N], const std::string& code) {
  for (const Row& r : table)
    if (code == r.code) return &r;
  return nullptr;
}

}  // namespace

bool taskLine(const std::string& code, bool trailer, std::string* out) {
  const Row* r = rowFor(kTask, code);
  if (!r) return false;
  *out = trailer ? r->a : r->b;
  return true;
}

bool ratingMessage(const std::string& code, int stars, std::string* out) {
  const Row* r = rowFor(kRating, code);
  // The range is checked here because the choice below would give any other number the one-star
  // text.
  if (!r || stars < 1 || stars > 3) return false;
  *out = stars == 3 ? r->a : stars == 2 ? r->b : r->c;
  return true;
}

bool allLevelsMessage(const std::string& code, std::string* out) {
  const Row* r = rowFor(kAllLevels, code);
  if (!r) return false;
  *out = r->a;
  return true;
}

bool resultTitle(const std::string& code, LevelOutcome outcome, std::string* out) {
  const Row* r = rowFor(kResultTitle, code);
  if (!r) return false;
  *out = outcome == LevelOutcome::won ? r->a : outcome == LevelOutcome::timeOut ? r->b : r->c;
  return true;
}

bool pauseTitle(const std::string& code, std::string* out) {
  const Row* r = rowFor(kPauseTitle, code);
  if (!r) return false;
  *out = r->a;
  return true;
}

// The returned array is static and belongs to this code; count is its length, as there is no null
// at the end.
const char* const* levelTextLanguages(size_t* count) {
  *count = std::size(kLanguages);
  return kLanguages;
}

// Thresholds are inclusive and the higher one is tested first. With 20 and 10, 20 seconds left
// give 3 stars, 19 give 2 and 9 give 1, which is also the least a win can earn.
int starRating(int timeLeft, int timeFor3Stars, int timeFor2Stars) {
  if (timeLeft >= timeFor3Stars) return 3;
  if (timeLeft >= timeFor2Stars) return 2;
  return 1;
}

// Takes the text between the first two underscores, or to the end if there is only one: "level_12"
// gives "12" and "level_3_b" gives "3".
std::string LevelId(const std::string& name) {
  size_t first = name.find('_');
  if (first == std::string::npos) return "";
  size_t second = name.find('_', first + 1);
  return name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

int levelNumber(const std::string& sceneName) {
  std::string id = LevelId(sceneName);
  int v = 0;
  auto [p, ec] = std::from_chars(id.data(), id.data() + id.size(), v);
  // The whole id must be a number that fits an int, so "level_3b", "level_" and an overflowing
  // number all give 0. Win writes no star or unlock record for level 0.
  if (ec != std::errc() || p != id.data() + id.size() || id.empty()) return 0;
  return v;
}

}  // namespace zb
