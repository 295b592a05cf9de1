#include <cctype>
#include <string>

#include "platform/web/web.h"

namespace zb {

bool linkSchemeAllowed(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
  if (scheme != "https" && scheme != "http" && scheme != "market") return false;
  std::string rest = url.substr(colon + 1);
  if (rest.empty()) return false;
  // Control characters and spaces have no place in a link we hand to another program.
  for (unsigned char ch : url)
    if (ch < 0x21 || ch == 0x7f) return false;
  if (scheme != "market" && rest.rfind("//", 0) != 0) return false;
  if (scheme != "market" && rest.size() <= 2) return false;
  return true;
}

}  // namespace zb
