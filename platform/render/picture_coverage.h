// Which parts of a picture show: the overlay's pictures (the wheel, the dials) are drawn over
// much of the screen while driving, and on software GL every pixel of a quad costs, seen or not.
// A picture is cut into square cells, each clear (nothing of it shows, so it is not drawn),
// opaque (drawn without blending, which gives the same pixels) or partly shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zb {

struct PictureCoverage {
  // Texels on a cell's side, and the texels around a cell that must agree with it: a filtered
  // read, also from the next two mipmap levels, reaches that far out of the cell.
  static constexpr int kCell = 16, kReach = 4;
  enum Cell : uint8_t { clear = 0, partly = 1, opaque = 2 };
  int width = 0, height = 0;  // the picture's texels
  int columns = 0, rows = 0;  // cells across and down; row 0 holds the picture's top texels
  std::vector<uint8_t> cells;
  Cell at(int column, int row) const { return static_cast<Cell>(cells[static_cast<size_t>(row * columns + column)]); }
  // Whether cutting the picture saves anything: some cell is clear or opaque.
  bool worthCutting() const;
};

// The coverage of top-row-first RGBA pixels (alpha 0 clear, 255 opaque).
PictureCoverage coverageOf(const uint8_t* rgba, int width, int height);

}  // namespace zb
