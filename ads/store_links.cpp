/*
 * Turns a StoreLink kind into a link string from the settings and hands it to the program's link
 * opener. openStoreLink calls buildStoreLink, which tries the package-id kinds first through
 * packageKey and then the pages and the publisher search. A missing or unusable setting comes back
 * as false with a reason, which openStoreLink logs.
 */
#include "ads/store_links.h"

#include "platform/input/input.h"
#include "platform/overlay/overlay.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/settings.h"
#include "platform/web/web.h"

namespace zb {

namespace {

bool isAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A sibling game's or our own package id, by kind.
const char* packageKey(StoreLink which) {
  // Null means the kind is not a package link, and buildStoreLink goes on to its second switch.
  switch (which) {
    case StoreLink::ownGame: return kOwnPackageKey;
    case StoreLink::siblingPelorix: return kPelorixPackageKey;
    case StoreLink::siblingPromotion: return kPromotionPackageKey;
    case StoreLink::siblingStrip: return kStripPackageKey;
    case StoreLink::siblingRedirect: return kRedirectPackageKey;
    default: return nullptr;
  }
}

// A web page with an id as its last query value: the page setting ends in "...=".
bool pageWithId(const Settings& s, const char* pageKey, const char* idKey, std::string* link, std::string* why) {
  const std::string& page = s.get(pageKey);
  const std::string& id = s.get(idKey);
  // The id is appended as it stands, so "...?id=" with "42" gives "...?id=42"; a page without the
  // final "=" would run the two together.
  if (page.empty() || page.back() != '=') {
    *why = std::string("'") + pageKey + "' must be a web address ending in its id parameter (\"...?id=\")";
    return false;
  }
  if (!validQueryId(id)) {
    *why = std::string("'") + idKey + "' is missing or not an id";
    return false;
  }
  *link = page + id;
  return true;
}

}  // namespace

std::string marketDetailsLink(const std::string& packageId) { return "market://details?id=" + packageId; }

std::string publisherSearchLink(const std::string& publisherName) {
  // A link holds no blanks: a space in the name travels as %20, which the store reads back.
  std::string name;
  // "My Game" becomes "My%20Game". Other characters pass unchanged, so a quote must have been
  // refused by validPublisherName beforehand.
  for (char c : publisherName) name += c == ' ' ? std::string("%20") : std::string(1, c);
  return "market://search?q=pub:\"" + name + "\"";
}

bool validPackageId(const std::string& id) {
  if (id.empty() || id.front() == '.' || id.back() == '.') return false;
  // The previous character is kept to refuse empty parts, as in "a..b". A single part such as
  // "game" passes, unlike in looksLikePackageId.
  char prev = 0;
  for (char c : id) {
    if (!(isAsciiAlnum(c) || c == '_' || c == '.')) return false;
    if (c == '.' && prev == '.') return false;
    prev = c;
  }
  return true;
}

bool validQueryId(const std::string& id) {
  if (id.empty()) return false;
  for (char c : id)
    if (!(isAsciiAlnum(c) || c == '-' || c == '_' || c == '.')) return false;
  return true;
}

bool validPublisherName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would compare below 0x20;
    // the cast lets names with such letters pass.
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

bool buildStoreLink(const Settings& s, StoreLink which, std::string* link, std::string* why) {
  std::string ignored;
  // Callers may pass null when they want no reason; the branches below can then write through
  // `why` regardless.
  if (!why) why = &ignored;
  if (const char* key = packageKey(which)) {
    const std::string& id = s.get(key);
    if (!validPackageId(id)) {
      *why = std::string("'") + key + "' is missing or not a package id";
      return false;
    }
    *link = marketDetailsLink(id);
    return true;
  }
  switch (which) {
    case StoreLink::publisherSearch: {
      const std::string& name = s.get(kPublisherNameKey);
      if (!validPublisherName(name)) {
        *why = std::string("'") + kPublisherNameKey + "' is missing or holds a quote";
        return false;
      }
      *link = publisherSearchLink(name);
      return true;
    }
    case StoreLink::developerPage: return pageWithId(s, kDeveloperPageKey, kDeveloperIdKey, link, why);
    case StoreLink::secondDeveloperPage: return pageWithId(s, kDeveloperPageKey, kSecondDeveloperIdKey, link, why);
    case StoreLink::phoneStorePublisher:
      return pageWithId(s, kPhoneStorePageKey, kPhoneStorePublisherIdKey, link, why);
    case StoreLink::privacyPage: {
      const std::string& page = s.get(kPrivacyPageKey);
      if (page.empty()) {
        *why = std::string("'") + kPrivacyPageKey + "' is missing";
        return false;
      }
      *link = page;
      return true;
    }
    default: break;
  }
  *why = "unknown link";
  return false;
}

bool openStoreLink(Component& from, StoreLink which) {
  std::string link, why;
  if (!buildStoreLink(from.program().settings, which, &link, &why)) {
    from.rt().log("links: not opened: " + why);
    return false;
  }
  Links* links = from.program().links;
  // False both when the program has no opener and when the opener refuses.
  return links && links->open(link);
}

}  // namespace zb
