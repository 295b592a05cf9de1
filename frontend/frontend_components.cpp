/*
 * Registers the component types of the menus, the settings, the centering helpers and the store
 * links in one call. Each type is added by its C++ class, so a new one needs both its header above
 * and a line in the function.
 */
#include "frontend/frontend_components.h"

#include "ads/rekdirect.h"
#include "ads/reklam.h"
#include "frontend/anamenuyadon.h"
#include "frontend/ayarlar.h"
#include "frontend/ayarlarbuton.h"
#include "frontend/anasayfaasil.h"
#include "frontend/button_home.anasayfa.h"
#include "frontend/dilsec.h"
#include "frontend/girissayfasi.h"
#include "frontend/ikincimenu.h"
#include "frontend/image_home.anasayfa.h"
#include "frontend/ortala.h"
#include "frontend/ortalabuton.h"
#include "frontend/tanitim.h"
#include "frontend/telefonmenu.h"
#include "frontend/yaziyaz.h"
#include "layout/centering/ORTALA.h"
#include "layout/centering/corner_label.yazicozunurluk.h"
#include "layout/centering/text_sizing.yazicozunurluk.h"
#include "platform/runtime/registry.h"

namespace zb {

void registerFrontendComponents(Registry& r) {
  // The two home screens named `anasayfa` and the two `yazicozunurluk` go by qualified names.
  r.add<image_home::anasayfa>();
  r.add<button_home::anasayfa>();
  r.add<anasayfaasil>();
  r.add<ikincimenu>();
  r.add<anamenuyadon>();
  r.add<telefonmenu>();
  r.add<girissayfasi>();
  r.add<dilsec>();
  r.add<tanitim>();
  r.add<yaziyaz>();
  r.add<ortalabuton>();
  // Settings.
  r.add<ayarlar>();
  r.add<ayarlarbuton>();
  // Centering, resolution label and connectivity check.
  r.add<ORTALA>();
  // A different class from ORTALA: the names differ only in case, which C++ tells apart, and each
  // has its own header.
  r.add<ortala>();
  // The two classes of this name come from separate namespaces, so the qualifier decides which is
  // added.
  r.add<text_sizing::yazicozunurluk>();
  r.add<corner_label::yazicozunurluk>();
  // Store links.
  r.add<reklam>();
  r.add<rekdirect>();
}

}  // namespace zb
