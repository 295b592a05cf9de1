/*
 * Fills an ad request through chained builder calls that change the builder's own copy; build()
 * returns that by value, so later calls leave a built request unchanged.
 */
#include "platform/ads/ads.h"

namespace zb {

AdRequest::Builder& AdRequest::Builder::addTestDevice(std::string id) {
  request_.testDevices_.push_back(std::move(id));
  return *this;
}
AdRequest::Builder& AdRequest::Builder::addKeyword(std::string keyword) {
  request_.keywords_.push_back(std::move(keyword));
  return *this;
}
AdRequest::Builder& AdRequest::Builder::setGender(AdGender g) {
  request_.gender_ = g;
  return *this;
}
AdRequest::Builder& AdRequest::Builder::setBirthday(AdDate d) {
  request_.birthday_ = d;
  request_.hasBirthday_ = true;
  return *this;
}
AdRequest::Builder& AdRequest::Builder::tagForChildDirectedTreatment(bool on) {
  // Set even when on is false, so an explicit no differs from no answer.
  request_.childDirectedSet_ = true;
  request_.childDirected_ = on;
  return *this;
}
AdRequest::Builder& AdRequest::Builder::addExtra(std::string key, std::string value) {
  // A repeated key replaces its earlier value.
  request_.extras_[std::move(key)] = std::move(value);
  return *this;
}

std::string AdRequest::extra(const std::string& key) const {
  // A missing "color_bg" comes back empty, which the banner's colour parser rejects, so its
  // background stays as it was.
  auto it = extras_.find(key);
  return it == extras_.end() ? std::string() : it->second;
}

}  // namespace zb
