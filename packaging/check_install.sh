#!/usr/bin/env bash
# Checks what `cmake --install` makes of a build folder: every file a desktop and a player need is
# there and validates, the installed size keeps to its budget, the binary holds no folder of the
# build machine, and it plays a level headless from an unrelated folder, drawing the same picture as
# the build folder's binary and keeping the player's data in the player's own folder.
# Usage: packaging/check_install.sh BUILD_DIR [--move-build]
#   --move-build  renames BUILD_DIR while the installed game runs (and back afterwards), so nothing
#                 of the build can be reached
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: check_install.sh BUILD_DIR [--move-build]}" && pwd)"
move_build=0
[ "${2:-}" = "--move-build" ] && move_build=1
budget=$((20 * 1000 * 1000))  # bytes: stripped binary, assets and pictures

work="$(mktemp -d)"
moved=""
cleanup() {
  if [ -n "$moved" ] && [ -d "$moved" ]; then mv "$moved" "$build"; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "check_install: $*" >&2
  exit 1
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
app_id=com.zembravo.Zembravo
bin="$prefix/bin/zembravo"
[ -x "$prefix/games/zembravo" ] && bin="$prefix/games/zembravo"
data="$prefix/share/zembravo"

# The files.
for f in "$bin" "$data/settings/game.toml" "$data/scenes/level_1.toml" "$data/scenes/parts/truck.toml" \
  "$data/shaders/lit.frag" "$data/models/barrier_post.model" "$data/pictures/Stars_3.png" \
  "$data/pictures/BotonLevel17.png" "$prefix/share/applications/$app_id.desktop" \
  "$prefix/share/metainfo/$app_id.metainfo.xml" "$prefix/share/man/man6/zembravo.6.gz" \
  "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg"; do
  [ -f "$f" ] || fail "missing ${f#"$prefix"/}"
done
for size in 16 22 24 32 48 64 128 256 512; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ -f "$icon" ] || fail "missing the ${size}x${size} icon"
  file -b "$icon" | grep -q "PNG image data, $size x $size," || fail "the ${size}x${size} icon is $(file -b "$icon")"
done
[ ! -e "$(dirname "$bin")/zembravo-build-tree.txt" ] || fail "the build folder's marker was installed"
stray="$(find "$data" -name '*.md' -o -name 'CMakeLists.txt' -o -name '*.svg*')"
[ -z "$stray" ] || fail "sources installed with the assets: $stray"

# They validate.
desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 || {
  cat "$work/appstream.log" >&2
  fail "the AppStream metadata does not validate"
}
man_warnings="$(zcat "$prefix/share/man/man6/zembravo.6.gz" | groff -man -Tutf8 -ww -z 2>&1)"
[ -z "$man_warnings" ] || fail "the man page: $man_warnings"
# Every option --help lists has its entry in the man page (written there as \-\-name).
man_source="$(zcat "$prefix/share/man/man6/zembravo.6.gz")"
for flag in $("$bin" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -qF -- "${flag//-/\\-}" <<<"$man_source" || fail "the man page does not describe $flag"
done
grep -q "^Exec=zembravo$" "$prefix/share/applications/$app_id.desktop" || fail "the desktop entry does not start zembravo"

# The version the game prints is the newest release the metadata lists.
version="$("$bin" --version)"
newest="$(grep -o '<release version="[^"]*"' "$prefix/share/metainfo/$app_id.metainfo.xml" | head -1 | cut -d'"' -f2)"
[ "$version" = "zembravo $newest" ] || fail "--version says '$version', the metadata's newest release is $newest"

# No folder of the build machine inside the binary, stripped or not (debug info included).
for folder in "$root" "$build"; do
  for b in "$bin" "$build/app/zembravo"; do
    if strings -a "$b" | grep -qF "$folder"; then fail "${b#"$work"/} names $folder"; fi
  done
done

# The size budget.
size=$(( $(stat -c %s "$bin") + $(du -sb "$data" | cut -f1) ))
echo "check_install: installed size $size bytes (binary $(stat -c %s "$bin"), assets and pictures $(du -sb "$data" | cut -f1)); budget $budget"
[ "$size" -le "$budget" ] || fail "installed size $size bytes is over the budget of $budget"

# It plays. The build folder's binary draws the reference picture first; then the installed one
# runs from an empty folder with a fresh home and nothing that points back to the build.
shot=(--headless --scene level_1 --size 640x360 --frames 40 --at-frame 40)
run_offscreen() { env -u DISPLAY -u ZB_ASSET_DIR -u XDG_DATA_HOME SDL_VIDEODRIVER=offscreen "$@"; }
mkdir -p "$work/ref-data" "$work/home" "$work/cwd"
run_offscreen "$build/app/zembravo" "${shot[@]}" --screenshot "$work/ref.png" --data-dir "$work/ref-data" \
  2>"$work/ref.log" || { cat "$work/ref.log" >&2; fail "the build folder's binary did not draw level 1"; }
if [ "$move_build" = 1 ]; then
  moved="$build.moved-$$"
  mv "$build" "$moved"
fi
(find "$prefix" -type f | sort) >"$work/before"
(cd "$work/cwd" && HOME="$work/home" run_offscreen "$bin" "${shot[@]}" --screenshot "$work/installed.png") \
  2>"$work/installed.log" || { cat "$work/installed.log" >&2; fail "the installed binary did not play level 1"; }
grep -q "^scene: level_1$" "$work/installed.log" || fail "the installed binary did not load level 1"
cmp -s "$work/ref.png" "$work/installed.png" || fail "the installed game draws level 1 differently from the build's"
[ -f "$work/home/.local/share/zembravo/prefs.db" ] || fail "no player data in ~/.local/share/zembravo"
(find "$prefix" -type f | sort) >"$work/after"
cmp -s "$work/before" "$work/after" || fail "the game wrote into its install folder: $(comm -13 "$work/before" "$work/after")"
[ -z "$(ls -A "$work/cwd")" ] || fail "the game wrote into the folder it started in: $(ls -A "$work/cwd")"

# Where there is a display, the desktop entry's command, run as a menu runs it (from the player's
# home, found on PATH), opens the game's window.
if [ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null; then
  exec_line="$(sed -n 's/^Exec=//p' "$prefix/share/applications/$app_id.desktop")"
  (cd "$work/home" && HOME="$work/home" PATH="$(dirname "$bin"):$PATH" exec env -u ZB_ASSET_DIR $exec_line) \
    >"$work/menu.log" 2>&1 &
  game=$!
  window=""
  for _ in $(seq 100); do  # 20 s at most, less when the game has already ended
    kill -0 "$game" 2>/dev/null || break
    window="$(xdotool search --onlyvisible --pid "$game" --name '^Zembravo$' 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && break
    sleep 0.2
  done
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  [ -n "$window" ] || { cat "$work/menu.log" >&2; fail "the desktop entry's '$exec_line' opened no window"; }
fi
echo "check_install: ok ($version from $(basename "$build"))"
