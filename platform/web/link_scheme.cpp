#include <cctype>
#include <string>

#include "platform/web/web.h"

namespace zb {

namespace {
// A link the game builds itself is short; anything longer is a fault, not a page to open.
constexpr size_t kMaxLinkLength = 4096;
}  // namespace

bool linkSchemeAllowed(const std::string& url) {
  if (url.empty() || url.size() > kMaxLinkLength) return false;
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
  if (scheme != "https" && scheme != "http" && scheme != "market") return false;
  // Control characters and spaces have no place in a link we hand to another program.
  for (unsigned char ch : url)
    if (ch < 0x21 || ch == 0x7f) return false;
  // Every link the game opens names a place after "//": a host for web pages, the store page
  // ("details", "search") for market links.
  std::string rest = url.substr(colon + 1);
  if (rest.rfind("//", 0) != 0 || rest.size() <= 2) return false;
  char first = rest[2];
  if (first == '/' || first == '?' || first == '#' || first == '\\' || first == '@' || first == ':')
    return false;
  return true;
}

}  // namespace zb
