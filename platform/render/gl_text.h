// Texts drawn with SDL_ttf (DejaVu Sans): each distinct string, size and wrap becomes a white
// texture with coverage in alpha, kept in a bounded least-recently-used cache.
#pragma once

#include <SDL_ttf.h>

#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/asset_reader.h"
#include "platform/render/gl_api.h"

namespace zb {

class Log;

struct GlTextImage {
  GLuint texture = 0;
  int width = 0, height = 0;  // pixels; height is whole lines
};

class GlTextRenderer {
 public:
  // Looks for the fonts in each folder of `fontDirs` in order, read through `assets`.
  GlTextRenderer(std::vector<std::string> fontDirs, Log& log, size_t capacity = 256,
                 const AssetReader& assets = plainFileAssets());
  ~GlTextRenderer();
  GlTextRenderer(const GlTextRenderer&) = delete;
  GlTextRenderer& operator=(const GlTextRenderer&) = delete;

  // The text at `px` pixels; wrapWidth > 0 breaks lines at that width, aligned 0 left, 1 centre,
  // 2 right; newlines always break. Null when nothing draws (empty text, no font).
  const GlTextImage* get(const std::string& text, int px, bool bold = false, int wrapWidth = 0, int align = 0);
  float width(const std::string& text, int px, bool bold = false);
  int lineHeight(int px, bool bold = false);
  bool hasFont();
  size_t cached() const { return index_.size(); }
  // Frees the textures of evicted texts; called between frames, since a drawing queued earlier
  // in the frame may still use one.
  void releaseEvicted();
  // Gives up every text's texture (a lost context); texts are drawn again as they are asked for.
  void releaseAll();

 private:
  TTF_Font* font(int px, bool bold);
  void makeRoom();
  struct Entry {
    std::string key;
    GlTextImage image;
  };
  std::vector<std::string> fontDirs_;
  const AssetReader& assets_;
  Log& log_;
  size_t capacity_;
  bool ttfReady_ = false;
  bool warned_ = false;
  bool tooLargeWarned_ = false;
  struct Face {
    const char* file;
    std::string path;   // where it was found; empty: not found (or not looked for yet)
    std::string bytes;  // the file: the font library reads from it for as long as a font is open
    bool searched = false;
  };
  void readFace(Face& face);
  Face* face(bool bold);
  Face regular_{"DejaVuSans.ttf"}, bold_{"DejaVuSans-Bold.ttf"};
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  std::vector<GLuint> evicted_;
  std::string key_;
  std::vector<uint8_t> pixels_;
  std::vector<std::vector<uint8_t>> mips_;
  std::list<Entry> lru_;  // most recent first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  std::vector<decltype(index_)::node_type> spareIndex_;  // one per blank place of lru_
  // Widths measured lately, taken in turn: laid out every frame (the HUD's readouts, the GUI's
  // labels), a text is measured once, not shaped again with the font library's own allocations.
  struct Width {
    std::string key;
    float width = 0;
  };
  static constexpr size_t kWidths = 64;
  std::vector<Width> widths_ = std::vector<Width>(kWidths);
  size_t nextWidth_ = 0;
};

}  // namespace zb
