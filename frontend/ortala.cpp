#include "frontend/ortala.h"

#include <algorithm>

#include "frontend/ortalabuton.h"
#include "layout/layout_rule.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"
#include "platform/web/web.h"

namespace zb {

int connectivityTimeoutMs(const Program& p) {
  int ms = p.settings.getInt(kConnectivityTimeoutKey, kConnectivityTimeoutMs);
  if (ms <= 0) ms = kConnectivityTimeoutMs;
  return std::min(ms, kConnectivityTimeoutMaxMs);
}

void placeOrtala(int W, int H, Rect* resim, Rect* indir, Rect* kapat) {
  if (resim) {
    resim->x = static_cast<float>(W / 2) - resim->width / 2.0f;
    resim->y = static_cast<float>(H / 2) - resim->height / 2.0f + 10.0f;
    resim->width = fdiv(W, 1.4f);
    resim->height = fdiv(H, 1.6f);
  }
  if (indir) indir->x = static_cast<float>(W / 2) - (indir->width + 10.0f);
  if (kapat) kapat->x = static_cast<float>(W / 2 + 10);
}

namespace {

OverlayImage* imageOf(SceneObject* o) { return o ? o->get<OverlayImage>() : nullptr; }
Rect* rectOf(SceneObject* o) {
  OverlayImage* img = imageOf(o);
  return img ? &img->rect : nullptr;
}
void show(SceneObject* o, bool on) {
  if (o) o->setShown(on);
}

}  // namespace

void ortala::describe(Fields& f) {
  f.field("resim", resim);
  f.field("indir", indir);
  f.field("kapat", kapat);
  f.field("baslik", baslik);
  f.field("loading", loading);
}

std::shared_ptr<Download> ortala::CheckForInternetConnection() {
  Web* web = program().web;
  const std::string& page = program().settings.get(kConnectivityPageKey);
  if (!web || page.empty()) return nullptr;
  try {
    return web->checkReachable(page, connectivityTimeoutMs(program()));
  } catch (...) {
    return nullptr;
  }
}

std::vector<PictureRef> ortala::pictures() const {
  std::vector<PictureRef> out;
  for (SceneObject* o : {resim, indir, kapat})
    if (OverlayImage* img = imageOf(o); img && img->picture) out.push_back(img->picture);
  return out;
}

std::vector<PictureRef> ortala::behind() const {
  std::vector<PictureRef> out;
  for (SceneObject* o : {indir, kapat}) {
    ortalabuton* button = o ? o->get<ortalabuton>() : nullptr;
    if (!button || !button->elemanlar || button->elemanlar->shown()) continue;
    std::vector<OverlayImage*> images;
    button->elemanlar->getAllInChildren(images);
    for (OverlayImage* image : images)
      if (image->picture && std::find(out.begin(), out.end(), image->picture) == out.end()) out.push_back(image->picture);
  }
  return out;
}

bool ortala::picturesReady() const {
  const std::vector<PictureRef> all = pictures();
  return std::all_of(all.begin(), all.end(), [](const PictureRef& p) { return p->pixelsReady(); });
}

void ortala::start() {
  // Hidden until the check answers, and never shown without a connection: their pixels wait.
  if (PictureStore* store = program().pictures; store && resim && !resim->shown())
    for (const PictureRef& p : pictures()) store->shelve(p);
  rt().startTask(this, WaitForConnection());
}

Task ortala::WaitForConnection() {
  // The screen keeps drawing (its loading text up) while the check is out; a blocking wait
  // here would freeze a phone for the whole time-out.
  std::shared_ptr<Download> answer = CheckForInternetConnection();
  if (answer) co_await WaitFor(answer);
  if (!answer || !answer->error().empty()) {
    rt().loadScene("anasayfaa");
    co_return;
  }
  // Decoded now, on workers, while the loading text stays; the pop-up then comes up whole. What
  // the pop-up hides until it closes lets its pixels go meanwhile, and decodes again once the
  // pop-up's own have gone up, so the two are never held at once.
  PictureStore* store = program().pictures;
  if (store) {
    for (const PictureRef& p : behind()) store->shelve(p);
    for (const PictureRef& p : pictures()) store->decodeSoon(p);
  }
  while (!picturesReady()) co_await WaitNextFrame();
  if (loading) loading->textEnabled = false;
  show(resim, true);
  show(indir, true);
  show(kapat, true);
  if (baslik) baslik->textEnabled = true;
  if (store) {
    co_await WaitNextFrame();  // the pop-up drawn, its pictures on the GPU
    for (const PictureRef& p : behind()) store->decodeSoon(p);
  }
}

void ortala::close() {
  show(resim, false);
  show(indir, false);
  show(kapat, false);
  if (baslik) baslik->textEnabled = false;
}

void ortala::frame() { placeOrtala(rt().width(), rt().height(), rectOf(resim), rectOf(indir), rectOf(kapat)); }

}  // namespace zb
