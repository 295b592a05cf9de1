// The entry-screen buttons, the language choice and the variants chosen by the stored `dil`, the
// promotion screen and the name entry.
#include <gtest/gtest.h>

#include "frontend/dilsec.h"
#include "frontend/languages.h"
#include "frontend/tanitim.h"
#include "frontend/yaziyaz.h"
#include "platform/overlay/overlay.h"
#include "tests/frontend/frontend_fixture.h"

using namespace zb;
using namespace zb::test;

TEST(Languages, TextsForAllFourCodesAndNoneForOthers) {
  // There is no column for the fourth text, "MORE", because it is the same in all four languages.
  struct Case {
    const char* code;
    const char* oyna;
    const char* dil;
    const char* cikis;
    const char* loading;
  } cases[] = {
      {"eng", "PLAY", "ZEMBRAVO", "EXIT", "LOADING.."},
      {"tr", "OYNA", "ZEMBRAVO", "CIKIS", "YUKLENIYOR.."},
      {"ru", "играть", "ЯЗЫК", "ВЫХОД", "НАГРУЗКА.."},
      {"alman", "PLAY", "SPRACHE", "AUSFAHRT", "LADEN.."},
  };
  for (const Case& c : cases) {
    std::string oyna, dil, more, cikis, loading;
    ASSERT_TRUE(pickText(c.code, kOynaText, &oyna) && pickText(c.code, kDilText, &dil) &&
                pickText(c.code, kMoreText, &more) && pickText(c.code, kCikisText, &cikis) &&
                pickText(c.code, kLoadingText, &loading));
    EXPECT_EQ(oyna, c.oyna);
    EXPECT_EQ(dil, c.dil);
    EXPECT_EQ(more, "MORE");
    EXPECT_EQ(cikis, c.cikis);
    EXPECT_EQ(loading, c.loading);
  }
  // Codes match exactly, case included. German is stored as "alman", so neither "de" nor "german"
  // finds anything.
  for (const char* other : {"", "ENG", "Tr", "de", "german"}) {
    std::string kept = "kept";
    EXPECT_FALSE(pickText(other, kOynaText, &kept)) << other;
    // On failure the output string is left as it was, so a caller can fill in its own default
    // beforehand.
    EXPECT_EQ(kept, "kept");
  }
}

TEST(Languages, VariantsOnlyEnglishForExactlyEng) {
  struct Case {
    const char* dil;
    const char* selection;
    const char* entry;
  } cases[] = {
      {"eng", "dilseceng", "girissayfasieng"}, {"", "dilsectr", "girissayfasitr"},
      {"tr", "dilsectr", "girissayfasitr"},    {"Eng", "dilsectr", "girissayfasitr"},
      {"ENG", "dilsectr", "girissayfasitr"},   {"eng ", "dilsectr", "girissayfasitr"},
  };
  // An empty, differently cased or space-padded code falls back to the Turkish scenes; nothing is
  // trimmed or folded.
  for (const Case& c : cases) {
    EXPECT_EQ(languageSelectionScene(c.dil), c.selection) << c.dil;
    EXPECT_EQ(entryScene(c.dil), c.entry) << c.dil;
  }
}

namespace {

// Builds an entry screen whose single button has the given role. The button is a child of Menu, so
// tests find it as "Menu/Button". The loading image starts switched off, so that a role which runs
// the loading step makes a visible change.
std::string entryButton(const char* role) {
  return std::string(R"(
[[object]]
name = "Kamyon"
[[object]]
name = "Menu"
[[object]]
name = "Loading"
[[object.component]]
type = "OverlayImage"
imageEnabled = false
[[object]]
name = "Button"
parent = "Menu"
[[object.component]]
type = "OverlayImage"
rect = [100, 100, 200, 80]
[[object.component]]
type = "girissayfasi"
kamyon = "Kamyon"
menu = "Menu"
yuklen = "Loading"
tipoBotonn = ")") +
         role + "\"\n";
}

}  // namespace

TEST(EntryButton, EachRoleLeadsWhereItShould) {
  // A null scene means that no scene request is checked; a null link means that the list of opened
  // links must stay empty.
  struct Case {
    const char* role;
    const char* dil;  // nullptr: not stored
    const char* scene;
    const char* link;
    bool loads;  // runs the loading step
  } cases[] = {
      {"oyna", nullptr, "main_menu", nullptr, true},
      {"ayar", nullptr, "dilsectr", nullptr, true},
      {"ayar", "eng", "dilseceng", nullptr, true},
      {"ayar", "tr", "dilsectr", nullptr, true},
      {"ayar", "Eng", "dilsectr", nullptr, true},
      {"market", nullptr, nullptr, kPhoneStoreLink, false},
      {"arka", nullptr, "yaziyaz", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.role << " dil " << (c.dil ? c.dil : "absent"));
    FrontGame g;
    if (c.dil) g.memoryPrefs.setString("dil", c.dil);
    // The checks below still look up objects of this scene, so the target is blocked and the
    // request is read back through `asked`.
    if (c.scene) g.block(c.scene);
    ASSERT_TRUE(g.open(entryButton(c.role)));
    Vec2 p = g.centre("Menu/Button");
    // The finger only goes down: the button acts on the touch itself, without waiting for the
    // lift.
    g.frame({fingerDown(0, p.x, p.y)});
    if (c.scene) {
      EXPECT_TRUE(g.asked(c.scene));
    }
    // Compares the whole list, so a role that opens a link it should not, or opens its own twice,
    // fails as well.
    EXPECT_EQ(g.links.opened, c.link ? std::vector<std::string>{c.link} : std::vector<std::string>{});
    // Only the roles with a loading step hide the truck and the menu and show the loading image;
    // "market" and "arka" leave all three as they were.
    EXPECT_EQ(g.find("Kamyon")->shownSelf(), !c.loads);
    EXPECT_EQ(g.find("Menu")->shownSelf(), !c.loads);
    EXPECT_EQ(g.get<OverlayImage>("Loading")->imageEnabled, c.loads);
  }
}

TEST(EntryButton, TouchesEverywhereButTheWindowsEditorWhichTakesTheMouse) {
  struct Case {
    PlatformId platform;
    bool useMouse;
    bool acts;
  } cases[] = {
      {PlatformId::Android, false, true},        {PlatformId::IPhone, false, true},
      {PlatformId::Desktop, false, true},        {PlatformId::Desktop, true, false},
      {PlatformId::WindowsEditor, true, true},   {PlatformId::WindowsEditor, false, false},
      {PlatformId::Android, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << platformName(c.platform) << (c.useMouse ? " mouse" : " touch"));
    FrontGame g(c.platform);
    // With this left on, a mouse press could arrive as a finger too, and the rows that tell the
    // two apart would prove nothing.
    g.runtime->inputTracker().setMouseAsFinger(false);
    ASSERT_TRUE(g.open(entryButton("market")));
    Vec2 p = g.centre("Menu/Button");
    g.frame({c.useMouse ? mouseDown(p.x, p.y) : fingerDown(0, p.x, p.y)});
    EXPECT_EQ(g.links.opened.size(), c.acts ? 1u : 0u);
  }
}

TEST(EntryButton, EveryTouchOnItActsInOneFrame) {
  FrontGame g;
  ASSERT_TRUE(g.open(entryButton("market")));
  Vec2 p = g.centre("Menu/Button");
  // Both fingers land inside the 200 by 80 button, 5 pixels apart, and each opens the link.
  // "market" suits this because its effect can be counted.
  g.frame({fingerDown(0, p.x, p.y), fingerDown(1, p.x + 5, p.y)});
  EXPECT_EQ(g.links.opened.size(), 2u);
}

namespace {

// The buttons span x 100 to 300 and 400 to 600, so a tap on the centre of one cannot reach the
// other.
constexpr const char* kLanguageChoice = R"(
[[object]]
name = "English"
[[object.component]]
type = "OverlayImage"
rect = [100, 100, 200, 120]
[[object.component]]
type = "dilsec"
dil = "eng"
[[object]]
name = "Turkish"
[[object.component]]
type = "OverlayImage"
rect = [400, 100, 200, 120]
[[object.component]]
type = "dilsec"
dil = "tr"
)";

}  // namespace

TEST(LanguageChoice, StoresTheChoiceAndOpensThatEntryScreen) {
  struct Case {
    const char* button;
    const char* dil;
    const char* entry;
    const char* selection;  // where the language button leads afterwards
  } cases[] = {{"English", "eng", "girissayfasieng", "dilseceng"}, {"Turkish", "tr", "girissayfasitr", "dilsectr"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    FrontGame g;
    // Starts from the opposite language, so the check on the stored value cannot pass unless the
    // tap wrote it.
    g.memoryPrefs.setString("dil", c.dil[0] == 'e' ? "tr" : "eng");  // the other one before
    ASSERT_TRUE(g.open(kLanguageChoice));
    g.tap(g.centre(c.button));
    EXPECT_EQ(g.scene(), c.entry);
    EXPECT_EQ(g.memoryPrefs.getString("dil", ""), c.dil);
    // The choice sticks: the entry screen's language button now opens the same variant.
    g.block(c.selection);
    // Opens another scene in the same game, so the preference written by the tap is what this
    // button reads.
    ASSERT_TRUE(g.open(entryButton("ayar")));
    g.tap(g.centre("Menu/Button"));
    EXPECT_TRUE(g.asked(c.selection));
  }
}

TEST(LanguageChoice, DesktopTakesTheMouse) {
  FrontGame g(PlatformId::Desktop);
  g.runtime->inputTracker().setMouseAsFinger(false);
  ASSERT_TRUE(g.open(kLanguageChoice));
  // These buttons accept a desktop click, whereas the entry buttons above ignore the mouse on the
  // same platform.
  g.click(g.centre("English"));
  EXPECT_EQ(g.scene(), "girissayfasieng");
}

namespace {

// The promotion refers to its picture and touch area by path and to the elements by name. The
// elements are a separate top-level object, so they can be hidden while the promotion itself stays
// shown.
constexpr const char* kPromotion = R"(
[[object]]
name = "Elements"
[[object]]
name = "Promotion"
[[object.component]]
type = "tanitim"
tanitimTexture = "Promotion/Picture"
dokunTexture = "Promotion/Touch"
elemanlar = "Elements"
[[object]]
name = "Picture"
parent = "Promotion"
[[object.component]]
type = "OverlayImage"
[[object]]
name = "Touch"
parent = "Promotion"
[[object.component]]
type = "OverlayImage"
)";

// `goster` is 1 while the promotion is up and 2 once closed. The elements behind it and its two
// images must switch together with it, in opposite directions, so a half-closed state fails here.
void expectClosed(FrontGame& g, bool closed) {
  auto* t = g.get<tanitim>("Promotion");
  EXPECT_EQ(t->goster, closed ? 2 : 1);
  EXPECT_EQ(g.find("Elements")->shownSelf(), closed);
  EXPECT_EQ(g.get<OverlayImage>("Promotion/Picture")->imageEnabled, !closed);
  EXPECT_EQ(g.get<OverlayImage>("Promotion/Touch")->imageEnabled, !closed);
}

}  // namespace

TEST(Promotion, PlacesThePictureAndTheTouchAreaAtStart) {
  TanitimLayout l = tanitimLayout(1280, 720);
  // The height is H / 1.2 = 600 and the width 1.7 times that, 1020. Centring leaves (1280 - 1020)
  // / 2 = 130 at the side and (720 - 600) / 2 = 50 above.
  EXPECT_EQ(l.tanitim, Rect(130, 50, 1020, 600));
  // The rule's width (H + H/3.8 = 909.47) would run 17 pixels under the close button at x 1022:
  // the touch area stops where the button begins.
  EXPECT_NEAR(l.dokun.width, 1022 - 130, 0.001f);
  EXPECT_EQ(Rect(l.dokun.x, l.dokun.y, 0, l.dokun.height), Rect(130, 50, 0, 600));
  TanitimLayout odd = tanitimLayout(1917, 1079);
  // The width follows the screen's height: 1079 / 1.2 * 1.7 = 1528.58. Half the screen is not
  // truncated here, unlike in the name entry: (1917 - 1528.58) / 2 = 194.21, where whole pixels
  // would give 193.71.
  EXPECT_NEAR(odd.tanitim.width, 1528.5833f, 0.001f);
  EXPECT_NEAR(odd.tanitim.x, 194.2083f, 0.001f);
  EXPECT_NEAR(odd.tanitim.y, 79.9167f, 0.001f);
  EXPECT_FLOAT_EQ(odd.dokun.x, odd.tanitim.x);
  Rect close = tanitimCloseButton(1280, 720, 1020, 600);
  // The button runs from 1022 to 1182, past the picture's right edge at 130 + 1020 = 1150.
  EXPECT_EQ(close, Rect(1022, 50, 160, 160));

  FrontGame g;
  ASSERT_TRUE(g.open(kPromotion));
  EXPECT_EQ(g.get<OverlayImage>("Promotion/Picture")->rect, l.tanitim);
  EXPECT_EQ(g.get<OverlayImage>("Promotion/Touch")->rect, l.dokun);
  expectClosed(g, false);
}

TEST(Promotion, TouchAreaOpensTheStorePageOnPhonesWhileTheSwitchIsOne) {
  // An absent switch counts as 1, as the first row shows; 0 and 2 both turn the link off. The two
  // desktop rows leave it absent, so there it is the platform that prevents the link.
  struct Case {
    PlatformId platform;
    bool setSwitch;
    int grgr42;
    bool opens;
  } cases[] = {
      {PlatformId::Android, false, 0, true}, {PlatformId::IPhone, true, 1, true},
      {PlatformId::Android, true, 0, false}, {PlatformId::Android, true, 2, false},
      {PlatformId::Desktop, false, 0, false}, {PlatformId::WindowsEditor, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << platformName(c.platform) << " grgr42 " << (c.setSwitch ? c.grgr42 : -1));
    FrontGame g(c.platform);
    if (c.setSwitch) g.memoryPrefs.setInt("grgr42", c.grgr42);
    ASSERT_TRUE(g.open(kPromotion));
    g.tap(g.centre("Promotion/Touch"));
    EXPECT_EQ(g.links.opened, c.opens ? std::vector<std::string>{kPromoLink} : std::vector<std::string>{});
    // When the link is not opened, the touch must not close the promotion either.
    expectClosed(g, c.opens);
    // The close button works whatever the switch and the platform.
    if (!c.opens) {
      g.press(tanitimCloseButton(1280, 720, 1020, 600));
      expectClosed(g, true);
      EXPECT_TRUE(g.links.opened.empty());
    }
  }
}

TEST(Promotion, ClosedForGoodWithinTheScene) {
  FrontGame g;
  ASSERT_TRUE(g.open(kPromotion));
  g.tap(g.centre("Promotion/Touch"));
  // The second tap lands on the same spot after closing, when the hidden touch area must no longer
  // react.
  g.tap(g.centre("Promotion/Touch"));
  EXPECT_EQ(g.links.opened.size(), 1u);
  expectClosed(g, true);
}

namespace {

// The board carries a text of its own, so a test can tell a board left alone from one that was
// given a name.
constexpr const char* kNameEntry = R"(
[[object]]
name = "Board"
[[object.component]]
type = "OverlayText"
text = "DRIVER"
[[object]]
name = "Entry"
[[object.component]]
type = "yaziyaz"
pano = "Board"
)";

// Stands for one batch of keyboard input; the text may hold several characters, and "\b" serves as
// backspace.
InputEvent typed(const std::string& text) {
  InputEvent e;
  e.type = InputEvent::Text;
  e.text = text;
  return e;
}

}  // namespace

TEST(NameEntry, LayoutAtTheWorkedSizeAndAnOddOne) {
  YaziyazLayout l = yaziyazLayout(1280, 720);
  // The box starts W / 2.5 left of the centre and H / 5 above it: 640 - 512 = 128 and 360 - 144 =
  // 216. It is a third of the screen each way.
  EXPECT_EQ(l.box, Rect(128, 216, 1280 / 3.0f, 240));
  EXPECT_NEAR(l.field.x, 165.9259f, 0.001f);
  EXPECT_EQ(Rect(0, l.field.y, 0, l.field.height), Rect(0, 240, 0, 45));
  EXPECT_NEAR(l.field.width, 365.7143f, 0.001f);
  EXPECT_FLOAT_EQ(l.count.y, 300);
  // 720 / 2.1; the count above it sits at 720 / 2.4 = 300.
  EXPECT_NEAR(l.save.y, 342.857f, 0.001f);
  YaziyazLayout odd = yaziyazLayout(1917, 1079);
  EXPECT_NEAR(odd.box.x, 958 - 766.8f, 0.001f);  // W/2 is 958
  EXPECT_NEAR(odd.box.y, 539 - 215.8f, 0.001f);  // H/2 is 539
  // 1079 / 3 is 359.67, cut to 359.
  EXPECT_FLOAT_EQ(odd.field.y, 359);             // H/3 truncates
}

TEST(NameEntry, CountsSixteenBitUnitsAgainstTheLimit) {
  struct Case {
    const char* name;
    int units;
    const char* label;
  } cases[] = {
      {"", 0, "0/13"},
      {"Baba Yorgun", 11, "11/13"},
      {"ABCDEFGHIJKLM", 13, "13/13"},
      {"ABCDEFGHIJKLMN", 14, "14/13  En fazla 13 Karekter !"},
      {"Şoför Ğüç", 9, "9/13"},
      {"\xF0\x9F\x9A\x9A", 2, "2/13"},  // a truck emoji: two units
  };
  for (const Case& c : cases) {
    // Neither bytes nor characters are counted: "Şoför Ğüç" takes 14 bytes in UTF-8 but 9 units,
    // and the emoji is one character of 4 bytes and 2 units. The label's warning appears from 14
    // units on, not at 13.
    EXPECT_EQ(utf16Length(c.name), c.units) << c.name;
    EXPECT_EQ(nameCountLabel(c.name), c.label) << c.name;
  }
}

TEST(NameEntry, SavesAtThirteenUnitsAndRefusesAtFourteen) {
  // The emoji rows land on each side of the limit: 11 + 2 = 13 is saved and 12 + 2 = 14 is
  // refused. The refused name has only 13 characters, so counting characters would wrongly let it
  // through.
  struct Case {
    const char* name;
    bool saves;
  } cases[] = {{"ABCDEFGHIJKLM", true}, {"ABCDEFGHIJKLMN", false}, {"ABCDEFGHIJK\xF0\x9F\x9A\x9A", true},
               {"ABCDEFGHIJKL\xF0\x9F\x9A\x9A", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrontGame g;
    // No language is stored, so saving asks for the Turkish entry screen. It is blocked because
    // the board and the field are read afterwards.
    g.block("girissayfasitr");
    ASSERT_TRUE(g.open(kNameEntry));
    auto* entry = g.get<yaziyaz>("Entry");
    // Set directly, so the test exercises the check made on saving and not the keyboard.
    entry->login = c.name;
    g.press(yaziyazLayout(1280, 720).save);
    EXPECT_EQ(g.memoryPrefs.hasKey("yazi"), c.saves);
    EXPECT_EQ(g.asked("girissayfasitr"), c.saves);
    EXPECT_EQ(g.log.contains("en fazla 14 karekter"), !c.saves);
    // A refused name must leave the board untouched as well as the preferences.
    EXPECT_EQ(g.get<OverlayText>("Board")->text, c.saves ? c.name : "DRIVER");
    if (c.saves) {
      EXPECT_EQ(g.memoryPrefs.getString("yazi", ""), c.name);
    }
  }
}

TEST(NameEntry, SavingLeadsToTheEntryScreenInTheStoredLanguage) {
  // The field is left at its default name, whose 11 units are within the limit, so the save goes
  // through in each language.
  for (const char* dil : {"eng", "tr", "alman"}) {
    FrontGame g;
    g.memoryPrefs.setString("dil", dil);
    ASSERT_TRUE(g.open(kNameEntry));
    g.press(yaziyazLayout(1280, 720).save);
    EXPECT_EQ(g.scene(), entryScene(dil)) << dil;
  }
}

TEST(NameEntry, ShowsTheStoredNameAndAnEmptyOneStartsFromTheDefault) {
  FrontGame g;
  // Stored before the scene opens, because the name is read when the entry starts.
  g.memoryPrefs.setString("yazi", "Ayşe");
  ASSERT_TRUE(g.open(kNameEntry));
  EXPECT_EQ(g.get<yaziyaz>("Entry")->login, "Ayşe");
  EXPECT_EQ(g.get<OverlayText>("Board")->text, "Ayşe");

  FrontGame empty;
  ASSERT_TRUE(empty.open(kNameEntry));
  empty.get<yaziyaz>("Entry")->login = "";
  empty.block("girissayfasitr");
  empty.press(yaziyazLayout(1280, 720).save);
  EXPECT_TRUE(empty.memoryPrefs.hasKey("yazi"));
  // The fallback "x" tells a stored empty name from a missing one, for which "x" would come back.
  EXPECT_EQ(empty.memoryPrefs.getString("yazi", "x"), "");
  // Saving an empty name is allowed, but on reopening it counts as no name: the field gets its
  // default and the board keeps its authored text.
  ASSERT_TRUE(empty.open(kNameEntry));
  EXPECT_EQ(empty.get<yaziyaz>("Entry")->login, "Baba Yorgun");
  EXPECT_EQ(empty.get<OverlayText>("Board")->text, "DRIVER");
}

TEST(NameEntry, TypedKeysGoIntoTheField) {
  // A desktop keyboard types at once; a phone's on-screen keyboard comes with a touch on the field.
  FrontGame desk(PlatformId::Desktop);
  ASSERT_TRUE(desk.open(kNameEntry));
  // Eleven backspaces wipe out the eleven characters of "Baba Yorgun" before the new name, all
  // within one event.
  desk.frame({typed("\b\b\b\b\b\b\b\b\b\b\bAli")});
  EXPECT_EQ(desk.get<yaziyaz>("Entry")->login, "Ali");
  EXPECT_TRUE(desk.runtime->keyboardWanted());

  FrontGame phone(PlatformId::Android);
  ASSERT_TRUE(phone.open(kNameEntry));
  // The field has not been touched yet, so the letter is dropped and no keyboard is asked for.
  phone.frame({typed("X")});
  EXPECT_EQ(phone.get<yaziyaz>("Entry")->login, "Baba Yorgun");
  EXPECT_FALSE(phone.runtime->keyboardWanted());
  Rect f = yaziyazLayout(1280, 720).field;
  // The layout measures y from the top and a touch from the bottom, hence the flip: the field's
  // centre at 262.5 is touched at 457.5.
  phone.tap({f.center().x, 720 - f.center().y});
  phone.frame({typed("!")});
  EXPECT_EQ(phone.get<yaziyaz>("Entry")->login, "Baba Yorgun!");
  EXPECT_TRUE(phone.runtime->keyboardWanted());
}

TEST(NameEntry, TheFieldTakesMoreThanTheLimitSoTheWarningCanShow) {
  FrontGame g(PlatformId::Desktop);
  ASSERT_TRUE(g.open(kNameEntry));
  // The letters A to P make 16 units. If the field stopped at 13, a user could never reach the
  // state that the warning and the refusal are there for.
  g.frame({typed("\b\b\b\b\b\b\b\b\b\b\bABCDEFGHIJKLMNOP")});
  EXPECT_EQ(utf16Length(g.get<yaziyaz>("Entry")->login), 16);
}
