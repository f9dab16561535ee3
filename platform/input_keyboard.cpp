/*
 * Translates between SDL scancodes and the runtime's one-byte key codes through two lookup tables
 * built at compile time from one list of pairs. It also finds the character a key gives in the
 * current layout. For that it reads the X keyboard map of the display that holds the focused SDL
 * window, cached until the display changes or SDL reports a keymap change, and translates the key
 * by its XKB physical name with the modifiers and group applied. Without an X map it falls back to
 * SDL's keycode for the key; either way Control is applied last and the result is filtered.
 */
#include "platform/input_keyboard.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <array>
#include <atomic>
#include <memory>
#include <cstring>

namespace vxl::platform {
namespace {

// One row of the scancode and code correspondence; code is the runtime value and fits in a byte.
struct KeyPair {
  SDL_Scancode scancode;
  unsigned char code;
};

// Every key of a PC keyboard, its keypad, the navigation block, the
// right-hand modifiers and the common media and browser keys.
constexpr KeyPair kKeyPairs[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2}, {SDL_SCANCODE_2, 3}, {SDL_SCANCODE_3, 4}, {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6}, {SDL_SCANCODE_6, 7}, {SDL_SCANCODE_7, 8}, {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10}, {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12}, {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16}, {SDL_SCANCODE_W, 17}, {SDL_SCANCODE_E, 18}, {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20}, {SDL_SCANCODE_Y, 21}, {SDL_SCANCODE_U, 22}, {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24}, {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30}, {SDL_SCANCODE_S, 31}, {SDL_SCANCODE_D, 32}, {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34}, {SDL_SCANCODE_H, 35}, {SDL_SCANCODE_J, 36}, {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39}, {SDL_SCANCODE_APOSTROPHE, 40}, {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42}, {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_Z, 44}, {SDL_SCANCODE_X, 45}, {SDL_SCANCODE_C, 46}, {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48}, {SDL_SCANCODE_N, 49}, {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51}, {SDL_SCANCODE_PERIOD, 52}, {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54}, {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57}, {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59}, {SDL_SCANCODE_F2, 60}, {SDL_SCANCODE_F3, 61}, {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63}, {SDL_SCANCODE_F6, 64}, {SDL_SCANCODE_F7, 65}, {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67}, {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71}, {SDL_SCANCODE_KP_8, 72}, {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75}, {SDL_SCANCODE_KP_5, 76}, {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79}, {SDL_SCANCODE_KP_2, 80}, {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82}, {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_F11, 87}, {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_F13, 100}, {SDL_SCANCODE_F14, 101}, {SDL_SCANCODE_F15, 102},
    {SDL_SCANCODE_INTERNATIONAL2, 112},  // Kana
    {SDL_SCANCODE_INTERNATIONAL1, 115},  // ABNT C1 / Ro
    {SDL_SCANCODE_INTERNATIONAL4, 121},  // Convert
    {SDL_SCANCODE_INTERNATIONAL5, 123},  // No convert
    {SDL_SCANCODE_INTERNATIONAL3, 125},  // Yen
    {SDL_SCANCODE_KP_COMMA, 126},        // ABNT C2, the Brazilian keypad separator
    {SDL_SCANCODE_AC_BACK, 129},         // escape-like, see input/input_devices.h
    {SDL_SCANCODE_KP_EQUALS, 141},
    {SDL_SCANCODE_AUDIOPREV, 144},
    {SDL_SCANCODE_LANG2, 148},           // Kanji / Hanja
    {SDL_SCANCODE_STOP, 149},
    {SDL_SCANCODE_AUDIONEXT, 153},
    {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_MUTE, 160}, {SDL_SCANCODE_CALCULATOR, 161}, {SDL_SCANCODE_AUDIOPLAY, 162},
    {SDL_SCANCODE_AUDIOSTOP, 164},
    {SDL_SCANCODE_VOLUMEDOWN, 174}, {SDL_SCANCODE_VOLUMEUP, 176},
    {SDL_SCANCODE_AC_HOME, 178},
    {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199}, {SDL_SCANCODE_UP, 200}, {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203}, {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207}, {SDL_SCANCODE_DOWN, 208}, {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210}, {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219}, {SDL_SCANCODE_RGUI, 220}, {SDL_SCANCODE_APPLICATION, 221},
    {SDL_SCANCODE_POWER, 222}, {SDL_SCANCODE_SLEEP, 223},
    {SDL_SCANCODE_AC_SEARCH, 229}, {SDL_SCANCODE_AC_BOOKMARKS, 230},
    {SDL_SCANCODE_AC_REFRESH, 231}, {SDL_SCANCODE_AC_STOP, 232},
    {SDL_SCANCODE_AC_FORWARD, 233},
    {SDL_SCANCODE_COMPUTER, 235}, {SDL_SCANCODE_MAIL, 236}, {SDL_SCANCODE_MEDIASELECT, 237},
};

// Both directions of the pairs. codeOfScancode is indexed by SDL scancode and holds 0 for keys not
// in the list. scancodeOfCode is indexed by code and holds SDL_SCANCODE_UNKNOWN for unused codes.
struct KeyTables {
  std::array<unsigned char, SDL_NUM_SCANCODES> codeOfScancode{};
  std::array<SDL_Scancode, 256> scancodeOfCode{};
};

constexpr KeyTables buildTables() {
  KeyTables tables;
  for (auto& scancode : tables.scancodeOfCode) scancode = SDL_SCANCODE_UNKNOWN;
  for (const KeyPair& pair : kKeyPairs) {
    // A later pair with the same scancode or code would overwrite an earlier one in that table.
    tables.codeOfScancode[pair.scancode] = pair.code;
    tables.scancodeOfCode[pair.code] = pair.scancode;
  }
  return tables;
}

// Built at compile time, so the lookups need no run-time setup and cannot be called before it.
constexpr KeyTables kTables = buildTables();

// Keys that can give a character, by their physical-position names in the X
// keyboard map; the layout decides which character.
struct NamedKey {
  unsigned char code;
  // Four characters, the XKB key-name length, plus a terminator; keycode compares only the first
  // XkbKeyNameLength bytes, so shorter names such as "KP7" match through their NUL.
  char name[5];
};

// Only codes listed here can give a character; layoutCharacter returns 0 for any other key, such
// as Enter (28) or Tab (15).
constexpr NamedKey kCharacterKeys[] = {
    {2, "AE01"}, {3, "AE02"}, {4, "AE03"}, {5, "AE04"}, {6, "AE05"}, {7, "AE06"}, {8, "AE07"},
    {9, "AE08"}, {10, "AE09"}, {11, "AE10"}, {12, "AE11"}, {13, "AE12"},
    {16, "AD01"}, {17, "AD02"}, {18, "AD03"}, {19, "AD04"}, {20, "AD05"}, {21, "AD06"},
    {22, "AD07"}, {23, "AD08"}, {24, "AD09"}, {25, "AD10"}, {26, "AD11"}, {27, "AD12"},
    {30, "AC01"}, {31, "AC02"}, {32, "AC03"}, {33, "AC04"}, {34, "AC05"}, {35, "AC06"},
    {36, "AC07"}, {37, "AC08"}, {38, "AC09"}, {39, "AC10"}, {40, "AC11"}, {41, "TLDE"},
    {43, "BKSL"}, {44, "AB01"}, {45, "AB02"}, {46, "AB03"}, {47, "AB04"}, {48, "AB05"},
    {49, "AB06"}, {50, "AB07"}, {51, "AB08"}, {52, "AB09"}, {53, "AB10"},
    {55, "KPMU"}, {57, "SPCE"}, {71, "KP7"}, {72, "KP8"}, {73, "KP9"}, {74, "KPSU"},
    {75, "KP4"}, {76, "KP5"}, {77, "KP6"}, {78, "KPAD"}, {79, "KP1"}, {80, "KP2"},
    {81, "KP3"}, {82, "KP0"}, {83, "KPDL"}, {86, "LSGT"}, {115, "AB11"}, {125, "AE13"},
    {126, "KPPT"}, {141, "KPEQ"}, {181, "KPDV"},
};

// A linear search over the short list; null means the key has no character.
const char* characterKeyName(int code) {
  for (const NamedKey& key : kCharacterKeys)
    if (key.code == code) return key.name;
  return nullptr;
}

// Keypad key symbols carry their character in the low seven bits, as the
// window system's own lookup reads them (KP_7 is '7'); the navigation symbols
// of the same keys (KP_Home, KP_Delete) read as control characters: none.
int characterOfSymbol(KeySym symbol) {
  if (symbol >= 32 && symbol <= 126) return static_cast<int>(symbol);
  // Covers the keypad symbols from KP_Space to KP_Equal.
  if (symbol >= XK_KP_Space && symbol <= XK_KP_Equal) return static_cast<int>(symbol & 0x7F);
  return 0;  // Latin-1 above 127, other scripts, function and dead keys
}

// Control makes letters (and @ [ \ ] ^ _ `) control characters, of which the
// character function keeps 8 and 10; other keys give none with Control.
int applyControl(int character, bool control) {
  if (!control) return character;
  // The range also includes the lowercase letters and { | } ~. For example 'h' (104) & 0x1F is 8
  // and 'J' (74) gives 10, while digits and space give 0.
  return character >= '@' && character <= '~' ? character & 0x1F : 0;
}

int keepable(int character) {
  // 127 passes as well as 32..126; anything else, including the other control characters, becomes
  // 0.
  return character == 8 || character == 10 || (character >= 32 && character <= 127) ? character : 0;
}

// Null when nothing has focus or the focused window is not on X11, which sends layoutCharacter to
// its fallback.
Display* focusDisplay() {
  SDL_Window* focus = SDL_GetKeyboardFocus();
  if (focus == nullptr) return nullptr;
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the caller's SDL version filled in first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(focus, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

// The X keyboard map of one display.
class KeyboardMap {
 public:
  explicit KeyboardMap(Display* display) : display_(display) {
    // Key types, symbols and the modifier map serve XkbTranslateKeyCode, while names and aliases
    // serve keycode. If the names cannot be fetched the whole map is dropped, so valid() fails.
    xkb_ = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask, XkbUseCoreKbd);
    if (xkb_ != nullptr && XkbGetNames(display, XkbKeyNamesMask | XkbKeyAliasesMask, xkb_) != Success) {
      XkbFreeKeyboard(xkb_, 0, True);
      xkb_ = nullptr;
    }
  }
  ~KeyboardMap() {
    if (xkb_ != nullptr) XkbFreeKeyboard(xkb_, 0, True);
  }
  KeyboardMap(const KeyboardMap&) = delete;
  KeyboardMap& operator=(const KeyboardMap&) = delete;

  // keycode reads names->keys without checks, so currentKeyboardMap hands out a map only when this
  // holds.
  bool valid() const { return xkb_ != nullptr && xkb_->names != nullptr && xkb_->names->keys != nullptr; }

  // 0 when the map has no key of that name (or alias).
  KeyCode keycode(const char* name) const {
    auto same = [name](const char* candidate) { return std::strncmp(candidate, name, XkbKeyNameLength) == 0; };
    // Real key names are tried first, then aliases, whose real name is looked up again. A name
    // found by neither gives 0, which X never uses as a keycode.
    for (int kc = xkb_->min_key_code; kc <= xkb_->max_key_code; ++kc)
      if (same(xkb_->names->keys[kc].name)) return static_cast<KeyCode>(kc);
    for (int i = 0; xkb_->names->key_aliases != nullptr && i < xkb_->names->num_key_aliases; ++i)
      if (same(xkb_->names->key_aliases[i].alias)) {
        // XKB names of four characters have no terminator, so the real name is copied into a
        // terminated buffer before the recursive lookup.
        char real[XkbKeyNameLength + 1] = {};
        std::memcpy(real, xkb_->names->key_aliases[i].real, XkbKeyNameLength);
        return keycode(real);
      }
    return 0;
  }

  // The real modifiers a modifier key sets in this layout: those bound to
  // its symbol (Alt_R gives Mod1 on a US layout, ISO_Level3_Shift, AltGr,
  // gives Mod5 on a German one).
  unsigned modifiersOf(const char* name, unsigned group) const {
    const KeyCode kc = keycode(name);
    if (kc == 0 || xkb_->map == nullptr) return 0;
    // A key with no symbols has no groups and gives no modifiers; a group the key lacks falls back
    // to group 0.
    const int groups = XkbKeyNumGroups(xkb_, kc);
    if (groups == 0) return 0;
    // Level 0 is the key's unshifted symbol, the one the modifier map binds.
    const KeySym symbol = XkbKeySymEntry(xkb_, kc, 0, static_cast<int>(group) < groups ? group : 0);
    return symbol != NoSymbol ? XkbKeysymToModifiers(display_, symbol) : 0;
  }

  unsigned group() const {
    XkbStateRec state;
    // The active layout group, or 0 when the state cannot be read; a second layout switched on
    // gives 1.
    return XkbGetState(display_, XkbUseCoreKbd, &state) == Success ? state.group : 0;
  }

  // Shift, Control and Lock are fixed core modifiers, while Alt and Num Lock are looked up because
  // layouts bind them to different ModN bits.
  unsigned modifierMask(const KeyModifiers& m, unsigned group) const {
    unsigned mods = 0;
    if (m.shift) mods |= ShiftMask;
    if (m.control) mods |= ControlMask;
    if (m.capsLock) mods |= LockMask;
    if (m.leftAlt) mods |= modifiersOf("LALT", group);
    if (m.rightAlt) mods |= modifiersOf("RALT", group);
    if (m.numLock) mods |= XkbKeysymToModifiers(display_, XK_Num_Lock);
    return mods;
  }

  KeySym symbol(KeyCode kc, unsigned mods, unsigned group) const {
    unsigned consumed = 0;
    KeySym symbol = NoSymbol;
    // XkbBuildCoreState packs the modifiers and group into the single state value
    // XkbTranslateKeyCode reads; the consumed modifiers are not used.
    if (!XkbTranslateKeyCode(xkb_, kc, XkbBuildCoreState(mods, group), &consumed, &symbol)) return NoSymbol;
    return symbol;
  }

 private:
  Display* display_;
  XkbDescPtr xkb_ = nullptr;
};

// The map is kept until the window system reports a new one (a layout
// switched while the program runs, setxkbmap): SDL turns that report into a
// keymap-changed event, counted here as events are pumped.
std::atomic<unsigned> keymapChanges{0};

// Runs as an SDL event watch, which may be on the thread that adds events, hence the atomic
// counter; SDL ignores a watch's return value.
int SDLCALL countKeymapChange(void*, SDL_Event* event) {
  if (event->type == SDL_KEYMAPCHANGED) ++keymapChanges;
  return 0;
}

// Rebuilds the map when none exists, when focus moves to a window on another display, or when the
// change count has moved since the last build. The watch is registered on the first call with a
// display, and that call builds the map anyway.
const KeyboardMap* currentKeyboardMap() {
  static std::unique_ptr<KeyboardMap> cached;
  static Display* cachedDisplay = nullptr;
  static unsigned cachedChanges = 0;
  static bool watching = false;
  Display* display = focusDisplay();
  if (display == nullptr) return nullptr;
  if (!watching) {
    SDL_AddEventWatch(countKeymapChange, nullptr);
    watching = true;
  }
  const unsigned changes = keymapChanges.load();
  if (!cached || display != cachedDisplay || changes != cachedChanges) {
    cached = std::make_unique<KeyboardMap>(display);
    cachedDisplay = display;
    cachedChanges = changes;
  }
  // An invalid map stays cached, so lookups keep using the fallback until the display or the
  // keymap changes.
  return cached->valid() ? cached.get() : nullptr;
}

// Without the window system's map: the key's unshifted symbol, letters
// following Shift, keypad digits following Num Lock.
int fallbackCharacter(SDL_Scancode scancode, const KeyModifiers& m) {
  // SDL's keycode for the scancode in its current keymap; values 32..126 are the key's unshifted
  // character.
  const SDL_Keycode key = SDL_GetKeyFromScancode(scancode);
  int character = 0;
  if (key >= 32 && key <= 126) {
    character = static_cast<int>(key);
    // Only letters follow Shift here, and Caps Lock is not applied, so Shift+1 stays '1'.
    if (m.shift && character >= 'a' && character <= 'z') character -= 'a' - 'A';
  } else if (key >= SDLK_KP_1 && key <= SDLK_KP_0) {
    // SDLK_KP_1 to SDLK_KP_9 and then SDLK_KP_0 are consecutive in SDL; for example KP_3 gives '1'
    // + 2 = '3'.
    character = m.numLock ? (key == SDLK_KP_0 ? '0' : '1' + static_cast<int>(key - SDLK_KP_1)) : 0;
  } else {
    switch (key) {
      case SDLK_KP_PERIOD: character = m.numLock ? '.' : 0; break;
      // The operator keys give their character whatever Num Lock is.
      case SDLK_KP_DIVIDE: character = '/'; break;
      case SDLK_KP_MULTIPLY: character = '*'; break;
      case SDLK_KP_MINUS: character = '-'; break;
      case SDLK_KP_PLUS: character = '+'; break;
      case SDLK_KP_EQUALS: character = '='; break;
      default: break;
    }
  }
  return character;
}

}  // namespace

int keyCodeForScancode(int scancode) {
  // Scancode 0 is SDL's unknown key, and out-of-range values give 0 instead of reading outside the
  // table.
  if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return kTables.codeOfScancode[scancode];
}

int scancodeForKeyCode(int code) {
  if (code < 0 || code > 255) return 0;
  return kTables.scancodeOfCode[code];
}

int keyCodeForKeyName(const char* name) {
  // An unknown name gives SDL_SCANCODE_UNKNOWN, which keyCodeForScancode turns into 0.
  return name != nullptr ? keyCodeForScancode(SDL_GetScancodeFromName(name)) : 0;
}

int layoutCharacter(int code, const KeyModifiers& modifiers) {
  const SDL_Scancode scancode = static_cast<SDL_Scancode>(scancodeForKeyCode(code));
  const char* name = characterKeyName(code);
  // Both are needed: the scancode for the fallback and the XKB name for the map.
  if (scancode == SDL_SCANCODE_UNKNOWN || name == nullptr) return 0;
  // -1 marks that no map was consulted. Once the map answers, even 0 (no keycode, no symbol) is
  // final and the fallback is skipped.
  int character = -1;
  if (const KeyboardMap* map = currentKeyboardMap()) {
    const KeyCode kc = map->keycode(name);
    const unsigned group = map->group();
    character = kc != 0 ? characterOfSymbol(map->symbol(kc, map->modifierMask(modifiers, group), group)) : 0;
  }
  if (character < 0) character = fallbackCharacter(scancode, modifiers);
  // For example, code 35 with Control: the map gives 'h', applyControl makes it 8, and keepable
  // keeps it.
  return keepable(applyControl(character, modifiers.control));
}

// Read from SDL's modifier state, which follows the lock keys as SDL has seen them.
bool capsLockOn() { return (SDL_GetModState() & KMOD_CAPS) != 0; }
bool numLockOn() { return (SDL_GetModState() & KMOD_NUM) != 0; }

}  // namespace vxl::platform
