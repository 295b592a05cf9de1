/*
 * Sorts a picture's cells into clear, opaque and partly shown by scanning the alpha of each cell
 * and a margin around it. worthCutting then tells whether any cell came out other than partly
 * shown; with no cells it is false.
 */
#include "platform/render/picture_coverage.h"

#include <algorithm>

namespace zb {

bool PictureCoverage::worthCutting() const {
  return std::any_of(cells.begin(), cells.end(), [](uint8_t c) { return c != partly; });
}

PictureCoverage coverageOf(const uint8_t* rgba, int width, int height) {
  PictureCoverage c;
  if (!rgba || width <= 0 || height <= 0) return c;
  c.width = width;
  c.height = height;
  // Rounded up, so a last narrower cell covers the remainder: a width of 40 gives (40 + 15) / 16 =
  // 3 columns, the third 8 texels wide.
  c.columns = (width + PictureCoverage::kCell - 1) / PictureCoverage::kCell;
  c.rows = (height + PictureCoverage::kCell - 1) / PictureCoverage::kCell;
  c.cells.assign(static_cast<size_t>(c.columns) * static_cast<size_t>(c.rows), PictureCoverage::partly);
  for (int row = 0; row < c.rows; ++row)
    for (int column = 0; column < c.columns; ++column) {
      // The margin is cut off at the picture's edges. Column 1 of a wide picture scans x from 12
      // up to, but not including, 36.
      const int x0 = std::max(0, column * PictureCoverage::kCell - PictureCoverage::kReach);
      const int x1 = std::min(width, (column + 1) * PictureCoverage::kCell + PictureCoverage::kReach);
      const int y0 = std::max(0, row * PictureCoverage::kCell - PictureCoverage::kReach);
      const int y1 = std::min(height, (row + 1) * PictureCoverage::kCell + PictureCoverage::kReach);
      bool seen = false, unseen = false;  // some texel shows at all; some is not fully opaque
      // Once both flags are set the cell can only be partly shown, so the remaining rows are
      // skipped.
      for (int y = y0; y < y1 && !(seen && unseen); ++y) {
        const uint8_t* p = rgba + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x0)) * 4 + 3;
        for (int x = x0; x < x1; ++x, p += 4) {
          seen = seen || *p != 0;
          unseen = unseen || *p != 255;
        }
      }
      c.cells[static_cast<size_t>(row * c.columns + column)] =
          !seen ? PictureCoverage::clear : !unseen ? PictureCoverage::opaque : PictureCoverage::partly;
    }
  return c;
}

}  // namespace zb
