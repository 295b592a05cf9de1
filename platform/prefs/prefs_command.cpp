// `zembravo prefs`: the developer's view of the same store the game reads and writes.
#include <charconv>
#include <optional>
#include <ostream>

#include "platform/prefs/sqlite_prefs.h"
#include "platform/prefs/sqlite_prefs_store.h"

namespace zb {

namespace {

constexpr const char* kUsage =
    "usage: zembravo prefs list | get KEY | set [--text|--int] KEY VALUE | reset";

int usage(std::ostream& err) {
  err << kUsage << "\n";
  return 2;
}

// The length of the UTF-8 sequence that starts `text`, 0 when it is not a whole, shortest-form
// sequence of a character that prints: C1 controls and the line and paragraph separators
// would move or reset a terminal's line as surely as a control byte.
size_t printableUtf8(std::string_view text) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead < 0xC2 || lead > 0xF4 || text.size() < length) return 0;
  uint32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3F);
  }
  static const uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code <= 0x9F || code == 0x2028 || code == 0x2029) return 0;
  return length;
}

// One value per line, whatever it holds, and nothing a terminal would act on: tab, newline and
// carriage return as \t \n \r, a backslash doubled, every other control byte, a byte that is not
// part of a printable UTF-8 character, as \xHH. Text in any language prints as it is.
std::string escaped(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      if (size_t n = printableUtf8(text.substr(i))) {
        out.append(text.substr(i, n));
        i += n;
        continue;
      }
    }
    ++i;
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else {
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 15];
        }
    }
  }
  return out;
}

// Decimal digits with an optional leading minus, within 32 bits; anything else is text.
std::optional<int32_t> parseInt32(std::string_view text) {
  size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  if (digits == text.size()) return std::nullopt;
  for (size_t i = digits; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string valueText(const PrefEntry& e) {
  return e.isInt ? std::to_string(e.intValue) : escaped(e.textValue);
}

}  // namespace

int runPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir, Log& log,
                    std::ostream& out, std::ostream& err) {
  if (args.empty()) return usage(err);
  const std::string& command = args[0];
  if (command == "--help" || command == "help") {
    out << kUsage << "\n";
    return 0;
  }

  // Every usage error is found before the store is opened, so a typo creates no files.
  bool forceText = false, forceInt = false;
  size_t first = 1;
  if (command == "list" || command == "reset") {
    if (args.size() != 1) return usage(err);
  } else if (command == "get") {
    if (args.size() != 2) return usage(err);
  } else if (command == "set") {
    for (; first < args.size() && args[first].starts_with("--"); ++first) {
      if (args[first] == "--text") {
        forceText = true;
      } else if (args[first] == "--int") {
        forceInt = true;
      } else if (args[first] == "--") {
        ++first;
        break;
      } else {
        return usage(err);
      }
    }
    if ((forceText && forceInt) || args.size() - first != 2) return usage(err);
  } else {
    return usage(err);
  }

  std::optional<int32_t> number;
  if (command == "set" && !forceText) {
    number = parseInt32(args[first + 1]);
    if (forceInt && !number) {
      err << "prefs: not a 32-bit integer: " << args[first + 1] << "\n";
      return 2;
    }
  }

  // A one-off command, not a frame: it may wait for the game's lock as long as the game waits at
  // exit, and reports failure rather than leaving the change in memory.
  SqlitePrefsOptions options;
  options.writeWaitMs = kPrefsExitWaitMs;
  auto store = SqlitePrefsStore::open(dataDir, log, options);
  if (command == "list" || command == "get") {
    if (store->mode() == SqlitePrefsStore::Mode::Memory) {
      err << "prefs: cannot read the store " << store->path() << "\n";
      return 1;
    }
    if (command == "list") {
      for (const PrefEntry& e : store->list())
        out << escaped(e.key) << '\t' << (e.isInt ? "int" : "text") << '\t' << valueText(e) << '\n';
      return 0;
    }
    auto e = store->entry(args[1]);
    if (!e) {
      err << "prefs: no value for " << escaped(args[1]) << "\n";
      return 1;
    }
    out << valueText(*e) << '\n';
    return 0;
  }

  if (command == "reset")
    store->reset();
  else if (number)
    store->setInt(args[first], *number);
  else
    store->setString(args[first], args[first + 1]);
  if (!store->allSaved()) {
    err << "prefs: the change could not be saved to " << store->path() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace zb
