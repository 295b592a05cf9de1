// Which links the game hands to another program at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/web.h"

namespace zb {
namespace {

// Runs linkSchemeAllowed over a table of links and the verdict expected for each. Accepted rows
// cover http, https and market, with capitals and shell characters in the path allowed. Refused
// rows cover other schemes, a missing or empty place after the scheme, blanks and control
// characters anywhere, and excessive length.
TEST(LinkScheme, OnlyWebAndStoreLinksWithAPlaceArePassed) {
  struct Case {
    std::string url;
    bool allowed;
  };
  // The row with an embedded NUL passes its length, 27, explicitly: 25 characters up to the slash,
  // the NUL and the x. Built from the literal alone, the string would stop at the NUL and become a
  // plain, acceptable link.
  const std::vector<Case> cases = {
      {"https://zembravo.example/more-games", true},
      {"http://zembravo.example/", true},
      {"HTTPS://ZEMBRAVO.EXAMPLE/", true},
      {"market://details?id=com.zembravo.trucks", true},
      {"https://zembravo.example/a;b?c=$(id)&d=`id`", true},
      {"javascript:alert(1)", false},
      {"JavaScript://%0aalert(1)", false},
      {"file:///etc/passwd", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"ftp://zembravo.example/", false},
      {"", false},
      {":", false},
      {"https", false},
      {"https:", false},
      {"https:/", false},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"https://?q", false},
      {"https:zembravo.example", false},
      {"https:\\\\zembravo.example", false},
      {"market:", false},
      {"market://", false},
      {"https://zembravo.example/two words", false},
      {" https://zembravo.example/", false},
      {"https://zembravo.example/\n", false},
      {"https://zembravo.example/\r\nX: y", false},
      {"https://zembravo.example/\ttab", false},
      {std::string("https://zembravo.example/\0x", 27), false},
      {"https://zembravo.example/\x7f", false},
      {"https://zembravo.example/" + std::string(5000, 'a'), false},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the opening quote
  // makes empty links and leading blanks visible.
  for (const auto& c : cases) EXPECT_EQ(linkSchemeAllowed(c.url), c.allowed) << '"' << c.url << '"';
}

}  // namespace
}  // namespace zb
