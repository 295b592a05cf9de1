// The level's controls on phone and tablet screens: kept where their rule puts them unless that
// collides, otherwise moved to the nearest free place; the dashboard, the result panel and the
// task line fit.
#include "layout/hud_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/HudText.h"
#include "layout/boton_layout.h"

using namespace zb;

namespace {

const std::pair<int, int> kScreens[] = {{800, 480},   {1280, 720}, {1917, 1079}, {2400, 1080},
                                        {2560, 1600}, {1024, 768}, {2732, 2048}};

Rect rule(Boton role, int W, int H) {
  Rect r;
  placeBoton(static_cast<int>(role), W, H, r);
  return r;
}

bool onScreen(const Rect& r, int W, int H) {
  return r.x >= -0.01f && r.y >= -0.01f && r.x + r.width <= W + 0.01f && r.y + r.height <= H + 0.01f;
}

void expectSame(const Rect& a, const Rect& b) {
  EXPECT_FLOAT_EQ(a.x, b.x);
  EXPECT_FLOAT_EQ(a.y, b.y);
  EXPECT_FLOAT_EQ(a.width, b.width);
  EXPECT_FLOAT_EQ(a.height, b.height);
}

}  // namespace

TEST(HudLayout, NoTwoControlsOverlapAndAllStayOnScreen) {
  for (auto [W, H] : kScreens) {
    SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
    HudLayout l = hudLayout(W, H);
    const std::pair<const char*, Rect> parts[] = {{"gas", l.gas},       {"brake", l.brake},   {"gear", l.gear},
                                                  {"pause", l.pause},   {"camera", l.camera}, {"handbrake", l.handbrake},
                                                  {"wheel", l.wheel},   {"lamp", l.lamp},
                                                  {"obstacle warning", l.proximity}};
    for (size_t i = 0; i < std::size(parts); ++i) {
      EXPECT_TRUE(onScreen(parts[i].second, W, H)) << parts[i].first;
      for (size_t j = i + 1; j < std::size(parts); ++j)
        EXPECT_FALSE(overlaps(parts[i].second, parts[j].second)) << parts[i].first << " / " << parts[j].first;
    }
    // Sizes never change: a moved control keeps its rule's size, the wheel half the height.
    EXPECT_FLOAT_EQ(l.handbrake.width, rule(Boton::elfreni, W, H).width);
    EXPECT_FLOAT_EQ(l.wheel.height, H * 0.5f);
  }
}

TEST(HudLayout, KeepsEachRuleWhereItDoesNotCollide) {
  // The pedals come first and the pause button has the top left corner to itself: they never
  // move. The handbrake's rule lies over the gear panel on every screen, so it moves off it.
  for (auto [W, H] : kScreens) {
    SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
    HudLayout l = hudLayout(W, H);
    expectSame(l.gas, rule(Boton::gaz, W, H));
    expectSame(l.brake, rule(Boton::fren, W, H));
    expectSame(l.pause, rule(Boton::pause, W, H));
    EXPECT_TRUE(overlaps(rule(Boton::elfreni, W, H), l.gear));
    expectSame(l.wheel, {8, 8, H * 0.5f, H * 0.5f});
  }
  // Where a rule collides, the element moves the shortest way and keeps its size: the camera
  // straight down from under the pause button (wide screens), the gear panel straight up off the
  // gas pedal (2400 x 1080, where the pedal is taller than the panel's place).
  struct Case {
    int W, H;
    bool cameraMoves, gearMoves;
  } cases[] = {{1280, 720, true, false}, {2400, 1080, true, true}, {1024, 768, false, false}, {2732, 2048, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
    HudLayout l = hudLayout(c.W, c.H);
    Rect cam = rule(Boton::cameraa, c.W, c.H), gear = rule(Boton::vites, c.W, c.H);
    EXPECT_EQ(overlaps(cam, l.pause), c.cameraMoves);
    EXPECT_FLOAT_EQ(l.camera.x, cam.x);
    if (c.cameraMoves) EXPECT_LT(l.camera.y + l.camera.height, l.pause.y);
    else expectSame(l.camera, cam);
    EXPECT_EQ(overlaps(gear, l.gas), c.gearMoves);
    EXPECT_FLOAT_EQ(l.gear.x, gear.x);
    if (c.gearMoves) EXPECT_GT(l.gear.y, l.gas.y + l.gas.height);
    else expectSame(l.gear, gear);
  }
}

TEST(HudLayout, NearestFreePlaceMovesOnlyAsFarAsNeeded) {
  std::vector<Rect> taken{{100, 0, 100, 100}};
  // Free already: unchanged, even when touching.
  expectSame(nearestFreePlace({0, 0, 100, 50}, taken, 400, 300, 5), {0, 0, 100, 50});
  // Overlapping by 20 to the right: it moves up above the taken one (50 + 5 gap = the shortest way).
  Rect moved = nearestFreePlace({180, 50, 60, 60}, taken, 400, 300, 5);
  EXPECT_FALSE(overlaps(moved, taken[0], 4.9f));
  EXPECT_NEAR(moved.x, 205, 0.01);
  EXPECT_NEAR(moved.y, 50, 0.01);
  // Past the screen's edge: pulled back inside.
  Rect edge = nearestFreePlace({380, 250, 60, 60}, {}, 400, 300, 5);
  EXPECT_NEAR(edge.x, 340, 0.01);
  EXPECT_NEAR(edge.y, 240, 0.01);
  // Nowhere free: unchanged.
  expectSame(nearestFreePlace({0, 0, 500, 50}, {}, 400, 300, 5), {0, 0, 500, 50});
}

TEST(HudLayout, DashboardScalesWithTheScreenAndClearsTheControls) {
  const Rect box{380, 460, 456, 254};  // the shipped dashboard on 1280 x 720, GUI pixels
  for (auto [W, H] : kScreens) {
    SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
    DashPlacement d = placeDashboard(W, H, box, {1280, 720});
    EXPECT_LE(d.scale, H / 720.0f + 1e-4f);
    EXPECT_GT(d.scale, 0.3f);
    // The box on this screen, bottom-left origin.
    float gx = d.offset.x + box.x * d.scale, gy = d.offset.y + box.y * d.scale;
    Rect placed{gx, H - gy - box.height * d.scale, box.width * d.scale, box.height * d.scale};
    EXPECT_TRUE(onScreen(placed, W, H));
    HudLayout l = hudLayout(W, H);
    for (const Rect& c : {l.gas, l.brake, l.gear, l.pause, l.camera, l.handbrake, l.wheel, l.lamp})
      EXPECT_FALSE(overlaps(placed, c));
  }
  // On the screen it was written for it stays as written.
  DashPlacement same = placeDashboard(1280, 720, box, {1280, 720});
  EXPECT_FLOAT_EQ(same.scale, 1);
  EXPECT_NEAR(same.offset.x, 0, 0.01);
  EXPECT_NEAR(same.offset.y, 0, 0.01);
}

TEST(ResultLayout, PartsClearOneAnotherInsideTheBox) {
  for (auto [W, H] : kScreens) {
    SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
    ResultLayout l = resultLayout(W, H);
    float top = l.box.y + l.box.height;
    Rect message{l.box.x, l.messageY - l.messageFont * 0.65f, l.box.width, l.messageFont * 1.3f};
    EXPECT_GT(l.titleY, top - l.box.height * 0.183f);
    EXPECT_LT(l.titleY, top);
    for (const Rect& b : {l.menu, l.retry, l.next}) {
      EXPECT_GE(b.y, l.box.y);
      EXPECT_FALSE(overlaps(b, l.stars));
      EXPECT_FALSE(overlaps(b, message));
    }
    EXPECT_FALSE(overlaps(l.menu, l.retry));
    EXPECT_FALSE(overlaps(l.retry, l.next));
    EXPECT_FALSE(overlaps(l.stars, message));
    EXPECT_LT(l.stars.y + l.stars.height, top - l.box.height * 0.183f) << "the stars stay below the header";
    EXPECT_GT(l.messageFont, 11);
  }
}

TEST(HudText, ShrinksOnlyWhereAControlSharesItsBand) {
  // A line 400 wide at font 40, centred at (500, 300); gap 10.
  struct Case {
    Rect control;
    int want;
  } cases[] = {
      {{900, 280, 100, 100}, 40},  // right of it with room to spare
      {{650, 280, 100, 100}, 28},  // 150 to its edge: half the line may be 140, so 40 x 280 / 400
      {{650, 321, 100, 100}, 40},  // just above the line's band
      {{200, 250, 200, 40}, 18},   // on the left, 100 away: half may be 90, so 40 x 180 / 400
      {{450, 290, 100, 20}, 8},    // straddles the centre: the smallest size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control.x);
    EXPECT_EQ(hudTextFontSize(40, 400, {500, 300}, &c.control, 1, 10), c.want);
  }
  EXPECT_EQ(hudTextFontSize(40, 400, {500, 300}, nullptr, 0, 10), 40) << "nothing beside it";
}
