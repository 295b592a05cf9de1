// Store links: the store and web pages the game sends the player to, built from the settings.
#pragma once

#include <string>

#include "platform/runtime/component.h"

namespace zb {

class Settings;

// The kinds of link the front end and the promotions open. Each is built in its fixed form from
// the settings, so a settings file only holds ids, names and page addresses.
enum class StoreLink {
  ownGame,              // "market://details?id=" + our package id
  siblingPelorix,       // the "PELORIX" button's game
  siblingPromotion,     // the promotion screen and the pop-up's download button
  siblingStrip,         // the `reklam` image
  siblingRedirect,      // the one-time `rekdirect`
  publisherSearch,      // "market://search?q=pub:" + the publisher name in double quotes (%20 for a space)
  developerPage,        // web page + our first developer id
  secondDeveloperPage,  // web page + our second developer id
  privacyPage,          // web page
  phoneStorePublisher,  // phone-store page + our publisher id
};

// Setting keys, in the one settings file.
inline constexpr const char* kOwnPackageKey = "store.package_id";
inline constexpr const char* kPelorixPackageKey = "store.pelorix_package_id";
inline constexpr const char* kPromotionPackageKey = "store.promotion_package_id";
inline constexpr const char* kStripPackageKey = "store.strip_package_id";
inline constexpr const char* kRedirectPackageKey = "store.redirect_package_id";
inline constexpr const char* kPublisherNameKey = "store.publisher_name";
inline constexpr const char* kDeveloperPageKey = "store.developer_page";
inline constexpr const char* kDeveloperIdKey = "store.developer_id";
inline constexpr const char* kSecondDeveloperIdKey = "store.second_developer_id";
inline constexpr const char* kPhoneStorePageKey = "store.phone_store_publisher_page";
inline constexpr const char* kPhoneStorePublisherIdKey = "store.phone_store_publisher_id";
inline constexpr const char* kPrivacyPageKey = "web.privacy_page";

// The written forms.
std::string marketDetailsLink(const std::string& packageId);
std::string publisherSearchLink(const std::string& publisherName);

// Package ids are dotted names of letters, digits and '_'; ids in a query are letters, digits,
// '-', '_' and '.'; a publisher name has no double quote or control character. A value outside
// these would change the link's meaning, so it builds no link.
bool validPackageId(const std::string& id);
bool validQueryId(const std::string& id);
bool validPublisherName(const std::string& name);

// The link for `which` from `settings`; false with the reason in `why` when a setting is missing
// or unusable.
bool buildStoreLink(const Settings& settings, StoreLink which, std::string* link, std::string* why);

// Opens `which` through the program's link opener (which refuses schemes the game does not use).
// A link that cannot be built is logged and not opened. True when the opener took it.
bool openStoreLink(Component& from, StoreLink which);

}  // namespace zb
