/*
 * These tests cover the keyboard: the mapping between key codes and scancodes, the key names in
 * <vxl/input.h>, layout characters from the window system, and readCharacter's once-per-press
 * results under modifiers, locks and layouts set with setxkbmap. They also cover key state that
 * changes only when sampled, focus, and logging of devices that cannot be opened. ScopedLayout and
 * ScopedErrorLog restore the layout and TMPDIR when destroyed. All fixture tests share InputTest's
 * one window, so each character case releases its keys and calls readCharacter with all keys up
 * before the next case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "platform/input_keyboard.h"
#include <vxl/input.h>

namespace vxl::testing {
namespace {

// Every key code the classic fallback table knows, the navigation block,
// the arrows, the right-hand modifiers and the escape-like Back key.
const std::vector<int> kRequiredCodes = [] {
  std::vector<int> codes;
  for (int code = 1; code <= 83; ++code) codes.push_back(code);
  for (int code : {86, 87, 88, 129, 156, 157, 181, 184, 199, 200, 201, 203, 205, 207, 208, 209,
                   210, 211, 219, 220, 221})
    codes.push_back(code);
  return codes;
}();

// Each code must map to a scancode and back to itself. Since the set is as large as the list, no
// two codes share a scancode. Codes 0 and 255 have none.
TEST(KeyMap, EveryRequiredCodeHasItsOwnKey) {
  std::set<int> scancodes;
  for (int code : kRequiredCodes) {
    int scancode = platform::scancodeForKeyCode(code);
    ASSERT_NE(scancode, 0) << "key code " << code;
    EXPECT_EQ(platform::keyCodeForScancode(scancode), code) << "key code " << code;
    scancodes.insert(scancode);
  }
  EXPECT_EQ(scancodes.size(), kRequiredCodes.size());
  EXPECT_EQ(platform::scancodeForKeyCode(0), 0);
  EXPECT_EQ(platform::scancodeForKeyCode(255), 0);
}

// Each key name of <vxl/input.h> is the code the mapping gives the key the
// platform knows by that name ("#n": the USB usage number of a key the
// platform leaves unnamed), and every key the mapping knows has a name.
TEST(KeyMap, KeyNamesAreTheCodesOfTheirKeys) {
  struct Named { int code; const char* key; };
  const Named names[] = {
      {keyEscape, "Escape"}, {key1, "1"}, {key2, "2"}, {key3, "3"}, {key4, "4"}, {key5, "5"}, {key6, "6"},
      {key7, "7"}, {key8, "8"}, {key9, "9"}, {key0, "0"}, {keyMinus, "-"}, {keyEquals, "="},
      {keyBackspace, "Backspace"}, {keyTab, "Tab"}, {keyQ, "Q"}, {keyW, "W"}, {keyE, "E"}, {keyR, "R"},
      {keyT, "T"}, {keyY, "Y"}, {keyU, "U"}, {keyI, "I"}, {keyO, "O"}, {keyP, "P"}, {keyLeftBracket, "["},
      {keyRightBracket, "]"}, {keyEnter, "Return"}, {keyLeftControl, "Left Ctrl"}, {keyA, "A"}, {keyS, "S"},
      {keyD, "D"}, {keyF, "F"}, {keyG, "G"}, {keyH, "H"}, {keyJ, "J"}, {keyK, "K"}, {keyL, "L"},
      {keySemicolon, ";"}, {keyApostrophe, "'"}, {keyGrave, "`"}, {keyLeftShift, "Left Shift"},
      {keyBackslash, "\\"}, {keyZ, "Z"}, {keyX, "X"}, {keyC, "C"}, {keyV, "V"}, {keyB, "B"}, {keyN, "N"},
      {keyM, "M"}, {keyComma, ","}, {keyPeriod, "."}, {keySlash, "/"}, {keyRightShift, "Right Shift"},
      {keyKeypadMultiply, "Keypad *"}, {keyLeftAlt, "Left Alt"}, {keySpace, "Space"},
      {keyCapsLock, "CapsLock"}, {keyF1, "F1"}, {keyF2, "F2"}, {keyF3, "F3"}, {keyF4, "F4"}, {keyF5, "F5"},
      {keyF6, "F6"}, {keyF7, "F7"}, {keyF8, "F8"}, {keyF9, "F9"}, {keyF10, "F10"}, {keyNumLock, "Numlock"},
      {keyScrollLock, "ScrollLock"}, {keyKeypad7, "Keypad 7"}, {keyKeypad8, "Keypad 8"},
      {keyKeypad9, "Keypad 9"}, {keyKeypadMinus, "Keypad -"}, {keyKeypad4, "Keypad 4"},
      {keyKeypad5, "Keypad 5"}, {keyKeypad6, "Keypad 6"}, {keyKeypadPlus, "Keypad +"},
      {keyKeypad1, "Keypad 1"}, {keyKeypad2, "Keypad 2"}, {keyKeypad3, "Keypad 3"}, {keyKeypad0, "Keypad 0"},
      {keyKeypadPeriod, "Keypad ."}, {keyNonUsBackslash, "#100"}, {keyF11, "F11"}, {keyF12, "F12"},
      {keyF13, "F13"}, {keyF14, "F14"}, {keyF15, "F15"}, {keyKana, "#136"}, {keyRo, "#135"},
      {keyConvert, "#138"}, {keyNoConvert, "#139"}, {keyYen, "#137"}, {keyKeypadComma, "Keypad ,"},
      {keyBack, "AC Back"}, {keyKeypadEquals, "Keypad ="}, {keyPreviousTrack, "AudioPrev"},
      {keyKanji, "#145"}, {keyStop, "Stop"}, {keyNextTrack, "AudioNext"}, {keyKeypadEnter, "Keypad Enter"},
      {keyRightControl, "Right Ctrl"}, {keyMute, "Mute"}, {keyCalculator, "Calculator"},
      {keyPlayPause, "AudioPlay"}, {keyMediaStop, "AudioStop"}, {keyVolumeDown, "VolumeDown"},
      {keyVolumeUp, "VolumeUp"}, {keyWebHome, "AC Home"}, {keyKeypadDivide, "Keypad /"},
      {keyPrintScreen, "PrintScreen"}, {keyRightAlt, "Right Alt"}, {keyPause, "Pause"}, {keyHome, "Home"},
      {keyUp, "Up"}, {keyPageUp, "PageUp"}, {keyLeft, "Left"}, {keyRight, "Right"}, {keyEnd, "End"},
      {keyDown, "Down"}, {keyPageDown, "PageDown"}, {keyInsert, "Insert"}, {keyDelete, "Delete"},
      {keyLeftWindows, "Left GUI"}, {keyRightWindows, "Right GUI"}, {keyMenu, "Application"},
      {keyPower, "Power"}, {keySleep, "Sleep"}, {keyWebSearch, "AC Search"},
      {keyWebFavorites, "AC Bookmarks"}, {keyWebRefresh, "AC Refresh"}, {keyWebStop, "AC Stop"},
      {keyWebForward, "AC Forward"}, {keyMyComputer, "Computer"}, {keyMail, "Mail"},
      {keyMediaSelect, "MediaSelect"},
  };
  std::set<int> named;
  for (const Named& n : names) {
    // A name of '#' followed by at least one more character is a scancode number parsed with atoi.
    // A bare "#" would go to the name lookup.
    const int mapped = n.key[0] == '#' && n.key[1] != '\0' ? platform::keyCodeForScancode(std::atoi(n.key + 1))
                                                            : platform::keyCodeForKeyName(n.key);
    EXPECT_EQ(n.code, mapped) << "key \"" << n.key << "\"";
    // insert reports false for a code already in the set, which catches two names for one code.
    EXPECT_TRUE(named.insert(n.code).second) << "two names for code " << n.code;
  }
  // Each code in 0 to 255 that has a scancode must appear in the name table.
  for (int code = 0; code < 256; ++code) {
    if (platform::scancodeForKeyCode(code) != 0) {
      EXPECT_TRUE(named.count(code)) << "key code " << code << " has no name";
    }
  }
}

using KeyboardTest = InputTest;

// The layout comes from the window system, so this needs the window.
TEST_F(KeyboardTest, CharacterKeysSitWhereThePcLayoutHasThem) {
  struct Case { int code; int character; };
  const Case cases[] = {
      {2, '1'}, {11, '0'}, {12, '-'}, {13, '='}, {16, 'q'}, {25, 'p'}, {26, '['}, {30, 'a'},
      {38, 'l'}, {39, ';'}, {40, '\''}, {41, '`'}, {43, '\\'}, {44, 'z'}, {50, 'm'}, {51, ','},
      {53, '/'}, {55, '*'}, {57, ' '}, {71, '7'}, {74, '-'}, {78, '+'}, {82, '0'}, {83, '.'},
      {181, '/'},
      // No character: Escape, Backspace, Tab, Enter, arrows, Delete.
      {1, 0}, {14, 0}, {15, 0}, {28, 0}, {200, 0}, {211, 0},
  };
  // Default-constructed modifiers with only Num Lock set; in the second table only Shift is set.
  platform::KeyModifiers numLock;
  numLock.numLock = true;  // the keypad's digits
  for (const Case& c : cases)
    EXPECT_EQ(platform::layoutCharacter(c.code, numLock), c.character) << "key code " << c.code;

  // With Shift: the layout's second level ('A' for "a", '!' for "1").
  const Case shifted[] = {
      {2, '!'}, {3, '@'}, {11, ')'}, {12, '_'}, {13, '+'}, {30, 'A'}, {39, ':'}, {40, '"'},
      {41, '~'}, {43, '|'}, {51, '<'}, {53, '?'}, {57, ' '}, {1, 0}, {200, 0},
      {71, 0},  // Num Lock off: Home
  };
  platform::KeyModifiers shift;
  shift.shift = true;
  for (const Case& c : shifted)
    EXPECT_EQ(platform::layoutCharacter(c.code, shift), c.character) << "shifted key code " << c.code;
}

// Sets the test display's keyboard layout for the life of the object and
// puts the US layout back afterwards.
class ScopedLayout {
 public:
  explicit ScopedLayout(const std::string& layout) {
    // ok is true only when the setxkbmap command exits with status 0.
    ok_ = std::system(("setxkbmap -layout " + layout).c_str()) == 0;
  }
  // The destructor restores the US layout whether or not the change succeeded.
  ~ScopedLayout() { std::system("setxkbmap -layout us"); }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// The character function with AltGr, Ctrl and Num Lock, through the whole
// path: keys held (codes in `held`, pressed in that order), then `key`.
TEST_F(KeyboardTest, CharacterFollowsTheLayoutsModifierLevels) {
  const int kRightAlt = keyRightAlt, kCtrl = keyLeftControl, kRightCtrl = keyRightControl, kShift = keyLeftShift;
  struct Case {
    const char* layout;
    std::vector<int> held;
    int key;
    bool numLock;
    int expected;
  };
  const Case cases[] = {
      {"us", {}, keyQ, false, 'q'},
      {"us", {kRightAlt}, keyQ, false, 'q'},           // right Alt is plain Alt here
      {"us", {kShift}, key2, false, '@'},
      {"us", {kCtrl}, keyC, false, 0},                 // a control character: none
      {"us", {kRightCtrl}, keyC, false, 0},
      {"us", {kCtrl}, keyH, false, 8},
      {"us", {kCtrl}, keyJ, false, 10},
      {"us", {kCtrl}, keyM, false, 0},
      {"us", {kCtrl}, key1, false, 0},
      {"us", {kCtrl, kShift}, keyA, false, 0},
      {"de", {}, keyQ, false, 'q'},
      {"de", {}, keyY, false, 'z'},
      {"de", {kRightAlt}, keyQ, false, '@'},           // AltGr level
      {"de", {kRightAlt}, key7, false, '{'},
      {"de", {kRightAlt}, key8, false, '['},
      {"de", {kRightAlt}, keyMinus, false, '\\'},
      {"de", {kRightAlt}, keyNonUsBackslash, false, '|'},
      {"de", {kRightAlt}, keyE, false, 0},              // the euro sign is not ASCII
      {"de", {kShift}, key2, false, '"'},
      {"de", {kShift}, key7, false, '/'},
      {"de", {kCtrl}, keyC, false, 0},
      {"de", {kCtrl}, keyH, false, 8},
      // The keypad: navigation keys with Num Lock off, digits with it on;
      // its operators type either way.
      {"us", {}, keyKeypad7, false, 0},
      {"us", {}, keyKeypad0, false, 0},
      {"us", {}, keyKeypadPeriod, false, 0},
      {"us", {}, keyKeypad7, true, '7'},
      {"us", {}, keyKeypad0, true, '0'},
      {"us", {}, keyKeypadPeriod, true, '.'},
      {"us", {}, keyKeypadPlus, false, '+'},
      {"us", {}, keyKeypadMultiply, false, '*'},
      {"us", {}, keyKeypadDivide, false, '/'},
      {"de", {}, keyKeypad5, false, 0},
      {"de", {}, keyKeypad5, true, '5'},
  };
  std::string current;
  std::unique_ptr<ScopedLayout> layout;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " key " + std::to_string(c.key));
    if (current != c.layout) {
      // The old object is destroyed first: its destructor sets the US layout, and running it after
      // the new constructor would undo the new layout.
      layout.reset();
      layout = std::make_unique<ScopedLayout>(c.layout);
      // A failure ends the test here, and the unique_ptr's destructor still restores the US
      // layout.
      ASSERT_TRUE(layout->ok()) << "setxkbmap " << c.layout;
      current = c.layout;
    }
    platform::injectNumLock(c.numLock);
    for (int code : c.held) press(code);
    // Pressing only the held modifiers gives no character.
    EXPECT_EQ(input_.readCharacter(), 0) << "the modifiers alone";
    press(c.key);
    EXPECT_EQ(input_.readCharacter(), c.expected);
    release(c.key);
    for (int code : c.held) release(code);
    input_.readCharacter();  // re-arms with every key up
  }
  // Num Lock is left off for later tests.
  platform::injectNumLock(false);
}

TEST_F(KeyboardTest, StateChangesOnlyWhenSampled) {
  press(30);
  // State changes only when sampled: the press is not visible until a poll. pollKeyboard also
  // samples, as the release shows.
  EXPECT_FALSE(input_.isKeyDown(30));
  input_.poll();
  EXPECT_TRUE(input_.isKeyDown(30));
  EXPECT_TRUE(input_.isKeyDown(30 + 256)) << "codes are taken modulo 256";
  EXPECT_TRUE(input_.anyKeyDown());
  release(30);
  EXPECT_TRUE(input_.isKeyDown(30));
  input_.pollKeyboard();
  EXPECT_FALSE(input_.isKeyDown(30));
  EXPECT_FALSE(input_.anyKeyDown());
}

TEST_F(KeyboardTest, EndingKeysAreSeen) {
  // The keys that can end a program are still reported as ordinary key state, checked after a poll
  // both for the press and for the release.
  for (int code : {kEscapeKey, kBackKey, kLeftAltKey, kF4Key}) {
    press(code);
    input_.poll();
    EXPECT_TRUE(input_.isKeyDown(code)) << code;
    release(code);
    input_.poll();
    EXPECT_FALSE(input_.isKeyDown(code)) << code;
  }
}

TEST_F(KeyboardTest, KeysKeepTheirStateWhileAnotherWindowIsActive) {
  void* other = platform::createWindow(64, 64, 0);
  ASSERT_NE(other, nullptr);
  // Waits up to 200 × 5 ms, about one second, for the window to become active. It returns whether
  // the window did.
  auto focus = [](void* window) {
    platform::requestKeyboardFocus(window);
    for (int i = 0; i < 200 && !platform::isActiveWindow(window); ++i) {
      platform::pumpInputEvents();
      platform::sleepMilliseconds(5);
    }
    return platform::isActiveWindow(window);
  };
  platform::showWindow(other);
  ASSERT_TRUE(focus(other));
  press(57);
  input_.poll();
  // The press was injected while the other window was active, so it must not reach the state.
  EXPECT_FALSE(input_.isKeyDown(57));
  platform::destroyWindow(other);
  ASSERT_TRUE(focus(window_));
  press(57);
  input_.poll();
  EXPECT_TRUE(input_.isKeyDown(57));
  release(57);
}

// Points the error log at a folder of its own for the life of the object.
class ScopedErrorLog {
 public:
  // The object's address is appended to the folder name so that each log gets its own folder.
  ScopedErrorLog() : folder_(std::filesystem::temp_directory_path() / "vxl-input-log-") {
    folder_ += std::to_string(reinterpret_cast<std::uintptr_t>(this));
    std::filesystem::create_directories(folder_);
    const char* old = std::getenv("TMPDIR");
    if (old) oldFolder_ = old;
    setenv("TMPDIR", folder_.c_str(), 1);
  }
  // Restores the saved TMPDIR, or unsets it if none was set, and deletes the folder.
  ~ScopedErrorLog() {
    if (oldFolder_.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", oldFolder_.c_str(), 1);
    std::filesystem::remove_all(folder_);
  }
  std::string text() const {
    // Binary mode keeps the "\r\n" line endings as written. A missing file reads as empty text.
    std::ifstream file(folder_ / "ErrorLog.txt", std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
  }

 private:
  std::filesystem::path folder_;
  std::string oldFolder_;
};

TEST_F(KeyboardTest, DevicesThatCannotBeHadAreLogged) {
  {
    ScopedErrorLog log;
    InputDevices windowless;
    // Initialising without a window still succeeds, but logs exactly one CRLF-ended line.
    EXPECT_TRUE(windowless.initialise(nullptr, false));
    EXPECT_EQ(log.text(), "No DX_KB\r\n");
  }
  {
    ScopedErrorLog log;
    InputDevices hidden;
    // Passing true as the second argument hides the pointer, and it must log nothing.
    EXPECT_TRUE(hidden.initialise(window_, true));
    EXPECT_FALSE(hidden.pointerVisible());
    EXPECT_EQ(log.text(), "") << "the window system grants relative mouse movement";
  }
}

// One step of a character case: a key goes down (+code) or up (-code), then
// the character function is called once and must give `expected`.
struct Step {
  int key;
  int expected;
};

struct CharacterCase {
  const char* name;
  std::vector<Step> steps;
};

TEST_F(KeyboardTest, CharacterOncePerPress) {
  const int kA = 30, kB = 48, kShift = 42, kRightShift = 54, k1 = 2;
  // The traces show the following. A key held over several calls gives its character only once.
  // Shift added over a held letter gives nothing. Releasing Shift while key code 2 is held gives
  // the plain '1'. A lower code pressed over a held key gives its own character, and releasing it
  // gives the held key's character again. A higher code pressed over a held key gives nothing.
  const CharacterCase cases[] = {
      {"holding gives one", {{+kA, 'a'}, {0, 0}, {0, 0}, {-kA, 0}, {+kA, 'a'}}},
      {"shift added to a held letter gives none", {{+kA, 'a'}, {+kShift, 0}, {-kA, 0}}},
      {"shift first gives upper case", {{+kRightShift, 0}, {+kA, 'A'}, {-kRightShift, 0}}},
      {"shift gives the layout's shifted symbol", {{+kShift, 0}, {+k1, '!'}, {-kShift, '1'}}},
      {"backspace and enter", {{+14, 8}, {-14, 0}, {+28, 10}, {-28, 0}, {+156, 10}}},
      {"space", {{+57, ' '}}},
      {"modifiers and locks give none", {{+29, 0}, {+56, 0}, {+58, 0}, {+69, 0}, {+221, 0}}},
      {"control keys give none", {{+1, 0}, {+15, 0}, {+200, 0}}},
      {"a lower code pressed over a held key", {{+kB, 'b'}, {+kA, 'a'}, {-kA, 'b'}}},
      {"a higher code pressed over a held key", {{+kA, 'a'}, {+kB, 0}}},
  };
  for (const CharacterCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<int> held;
    for (const Step& step : c.steps) {
      // held records which keys are still down, so they can be released after the case.
      if (step.key > 0) held.insert(step.key);
      if (step.key < 0) held.erase(-step.key);
      // A step with key 0 changes no key and only calls readCharacter.
      if (step.key != 0) key(step.key > 0 ? step.key : -step.key, step.key > 0);
      EXPECT_EQ(input_.readCharacter(), step.expected) << "after key " << step.key;
    }
    // Releases whatever the steps left down before the next case; the set is ordered, so lower
    // codes are released first.
    for (int code : held) release(code);
    input_.readCharacter();  // re-arms with every key up
  }

  // Caps Lock makes letters upper case, with Shift as well; digits stay.
  platform::injectCapsLock(true);
  const Step capsSteps[] = {{+kA, 'A'}, {-kA, 0}, {+kShift, 0}, {+kA, 'A'}, {-kA, 0}, {-kShift, 0}, {+k1, '1'}};
  for (const Step& step : capsSteps) {
    key(step.key > 0 ? step.key : -step.key, step.key > 0);
    // With Caps Lock on, Shift does not undo it: both presses of A give 'A'.
    EXPECT_EQ(input_.readCharacter(), step.expected) << "caps lock, after key " << step.key;
  }
  platform::injectCapsLock(false);
  // The last Caps Lock step leaves key code 2 down, so it is released and the character function
  // called once more to re-arm for later tests.
  release(k1);
  input_.readCharacter();
}

}  // namespace
}  // namespace vxl::testing
