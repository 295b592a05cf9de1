/*
 * Decodes a picture download's body with the request's own decoder; *picture stays null unless
 * that works, and *error is written only on failure, so success leaves its old text.
 */
#include "platform/web/web.h"

namespace zb {

void decodeDownloadedPicture(const std::string& body, const RequestOptions& opts, PictureRef* picture,
                             std::string* error) {
  *picture = nullptr;
  if (!opts.decodePicture) {
    *error = "no picture decoder";
    return;
  }
  std::string why;
  std::vector<uint8_t> bytes(body.begin(), body.end());
  *picture = opts.decodePicture->decode(bytes, "download", &why, opts.maxPixels > 0 ? opts.maxPixels : 1);
  if (!*picture) *error = why.empty() ? std::string("does not decode") : why;
}

}  // namespace zb
