#!/usr/bin/env bash
# out_of_tree_test.sh SOURCE_DIR BUILD_DIR
# Installs BUILD_DIR into a temporary prefix, takes the program and its
# CMakeLists.txt from the README's "Your own program" section, builds it with
# find_package(Vexlang) and with pkg-config, and runs both builds: each must
# open its window, draw the green box and end with exit code 0 on Escape.
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
prefix="$work/prefix"
[[ -f "$prefix/include/vxl/core.h" ]] || fail "headers not installed"
[[ -x "$prefix/bin/vxlpack" ]] || fail "vxlpack not installed"

# The first cpp and cmake blocks of the README section, as a user copies them.
game="$work/game"
mkdir -p "$game"
awk -v dir="$game" '
  /^## / { on = ($0 == "## Your own program") }
  on && /^```cpp$/ && !cpp { file = "game.cpp"; cpp = 1; next }
  on && /^```cmake$/ && !cmake { file = "CMakeLists.txt"; cmake = 1; next }
  /^```/ { file = ""; next }
  file != "" { print > (dir "/" file) }
' "$source_dir/README.md"
[[ -s "$game/game.cpp" && -s "$game/CMakeLists.txt" ]] || fail "no program in the README"

# vexlang_append_pack from the installed package, with the installed builder.
echo "carried inside" >"$game/note.txt"
echo 'vexlang_append_pack(game FILES note.txt)' >>"$game/CMakeLists.txt"

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$game" -B "$game/build" "${generator[@]}" -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "configuring with find_package(Vexlang)"; }
cmake --build "$game/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "building with CMake"; }
"$prefix/bin/vxlpack" list "$game/build/game" | grep -q 'note.txt' || fail "the pack was not appended"

pc_dir=$(dirname "$(find "$prefix" -name vexlang.pc | head -n1)")
flags=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs vexlang) || fail "pkg-config vexlang"
# shellcheck disable=SC2086
c++ -std=c++20 "$game/game.cpp" $flags -o "$work/game_pc" || fail "building with pkg-config"

# Runs one build: window up, the mean green of the window, Escape, exit code.
run_game() {
  local program=$1 pid window="" status=0
  TMPDIR="$work" "$program" >"$work/run.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 200); do
    window=$(xdotool search --name '^My game' 2>/dev/null | head -n1 || true)
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  [[ -n "$window" ]] || { kill "$pid"; cat "$work/run.log"; fail "$program opened no window"; }
  sleep 0.5
  # The box starts at (150, 110), 20 x 20: its middle pixel.
  local pixel
  pixel=$(import -window "$window" -crop 1x1+160+120 +repage -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)
  xdotool windowfocus "$window"
  sleep 0.2
  xdotool keydown Escape; sleep 0.3; xdotool keyup Escape
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill "$pid" 2>/dev/null && fail "$program did not end on Escape"
  wait "$pid" || status=$?
  [[ $status -eq 0 ]] || fail "$program ended with exit code $status"
  [[ "$pixel" == "0 255 0" ]] || fail "$program drew no green box (pixel $pixel)"
  echo "$program: green box drawn, exit code 0"
}
run_game "$game/build/game"
run_game "$work/game_pc"
