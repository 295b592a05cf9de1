#!/usr/bin/env bash
# Screenshots that show the game's look: the home screen, the level select, a level in play, the
# pause menu and a won level, and every level and free drive from its start and from above, each
# at the phone and tablet sizes 800x480, 1280x720, 1917x1079, 2400x1080, 2560x1600, 1024x768 and
# 2732x2048 (or the --size given).
#   tools/screenshots.sh [--game BIN] [--out DIR] [--size WxH]... [--screens | --levels]
#                        [--level SCENE]...
# Writes DIR/<name>-<W>x<H>.png (default DIR: out/screenshots; default BIN: build/app/zembravo);
# --screens takes only the screens, --levels only the level views: <scene>-start and <scene>-top,
# the chase and top-down views a moment after the start, and <scene>-cab, the cab view, of the
# first level named; every level and free drive, or only each --level SCENE given.
# Every run is headless with fixed 1/60 s frames and a store of its own, so the same build makes
# the same pictures, and a change in look shows as a change in them.
#
# The level in play is level 1 a little after the start, the throttle held and the wheel turned.
# The pause menu is a scripted tap on the pause button, found where the level's overlay dump
# says it is drawn. The won result is a variant of level 1 made only for the picture, in a
# folder of this run: the same scene with the truck standing in the goal, so the level is won on
# its first physics step, whatever course the level asks the player to drive.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="$here/build/app/zembravo"
out="$here/out/screenshots"
sizes=()
screens=1
levels=1
level_scenes=()
while [ $# -gt 0 ]; do
  case "$1" in
    --game) game="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --size) sizes+=("$2"); shift 2 ;;
    --screens) levels=0; shift ;;
    --levels) screens=0; shift ;;
    --level) level_scenes+=("$2"); shift 2 ;;
    *) sed -n '2,10p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
[ ${#sizes[@]} -gt 0 ] || sizes=(800x480 1280x720 1917x1079 2400x1080 2560x1600 1024x768 2732x2048)
if [ ! -x "$game" ]; then
  echo "screenshots: no game binary at $game (build it, or pass --game)" >&2
  exit 2
fi
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A little driving: throttle from frame 20, the wheel turning left from frame 110.
printf '20 key down Up\n110 key down Left\n' > "$work/drive.txt"

assets="$here/assets"
# variant DIR FILE: DIR becomes the shipped assets, linked entry by entry, but for FILE (a path
# under assets) and the folders leading to it, which are real so that FILE can be written anew.
variant() {
  local dir="$1" file="$2" from="$assets" to="$1" part entry
  mkdir -p "$dir"
  while :; do
    part="${file%%/*}"
    for entry in "$from"/*; do
      [ "$(basename "$entry")" = "$part" ] || ln -s "$entry" "$to/$(basename "$entry")"
    done
    [ "$part" != "$file" ] || break
    from="$from/$part"; to="$to/$part"; file="${file#*/}"
    mkdir -p "$to"
  done
}

# The won variant: the shipped assets, but level 1 with the truck's wrapper moved to the goal's
# place on the ground and turned its way.
variant "$work/assets" scenes/level_1.toml
awk '
  function endBlock() {
    if (goal && !parented) { gp = pos; gr = rot }
    goal = 0; parented = 0; pos = ""; rot = ""
  }
  # First reading: where the root object named WinPoint (the goal, or the goal part wrapper) is.
  FNR == NR {
    if ($0 ~ /^\[\[/) endBlock()
    if ($0 ~ /^name = "WinPoint"$/) goal = 1
    if ($0 ~ /^parent = /) parented = 1
    if ($0 ~ /^position = /) pos = $0
    if ($0 ~ /^rotation = /) rot = $0
    next
  }
  # Second reading: the same scene, the truck wrapper placed there.
  FNR == 1 {
    endBlock()
    if (gp == "") { print "screenshots: level 1 has no WinPoint at its root" > "/dev/stderr"; exit 1 }
    split(gp, v, /[][,]/)
    place = sprintf("position = [%s, 0, %s]", v[2], v[4])
  }
  /^\[\[/ { truck = 0 }
  /^include = "parts\/truck"$/ { truck = 1; print; print place; if (gr != "") print gr; next }
  truck && (/^position = / || /^rotation = /) { next }
  { print }
' "$assets/scenes/level_1.toml" "$assets/scenes/level_1.toml" > "$work/assets/scenes/level_1.toml"

# run NAME SIZE SCENE FRAME [more game options]: one picture at FRAME; the overlay dump of that
# frame is kept in $work/NAME.overlays.
run() {
  local name="$1" size="$2" scene="$3" frame="$4"
  shift 4
  local png="$out/$name-$size.png"
  rm -f "$png"
  "$game" --headless --size "$size" --scene "$scene" --frames "$frame" --at-frame "$frame" \
    --screenshot "$png" --dump-overlays --data-dir "$work/store-$name-$size" "$@" \
    > "$work/$name.overlays" 2> "$work/$name.log" || {
    echo "screenshots: $name at $size failed:" >&2
    cat "$work/$name.log" >&2
    exit 1
  }
  echo "$png"
}

# The views from above and from the cab: the shared camera part starting in that mode.
for mode in topdown cab; do
  variant "$work/$mode" scenes/parts/game_camera.toml
  sed "s/^mode = .*/mode = \"$mode\"/" "$assets/scenes/parts/game_camera.toml" \
    > "$work/$mode/scenes/parts/game_camera.toml"
done
if [ ${#level_scenes[@]} -eq 0 ]; then
  for scene in "$assets"/scenes/level_*.toml "$assets"/scenes/free.toml; do
    level_scenes+=("$(basename "$scene" .toml)")
  done
fi

for size in "${sizes[@]}"; do
  if [ "$levels" = 1 ]; then
    for scene in "${level_scenes[@]}"; do
      run "$scene-start" "$size" "$scene" 45
      run "$scene-top" "$size" "$scene" 45 --assets "$work/topdown"
    done
    run "${level_scenes[0]}-cab" "$size" "${level_scenes[0]}" 45 --assets "$work/cab"
  fi
  [ "$screens" = 1 ] || continue
  run home "$size" anasayfaa 45
  run level_select "$size" main_menu 45

  run level "$size" level_1 150 --input "$work/drive.txt"
  if grep -q '^UI/Results/Box ' "$work/level.overlays"; then
    echo "screenshots: level 1 had already ended when the level picture was taken at $size" >&2
    exit 1
  fi

  # The pause button's centre, from where the level draws it.
  "$game" --headless --size "$size" --scene level_1 --frames 60 --dump-overlays --at-frame 60 \
    --data-dir "$work/store-find-$size" > "$work/find.overlays" 2> /dev/null
  read -r px py < <(awk '$1 == "UI/Pause" { printf "%d %d\n", $2 + $4 / 2, $3 + $5 / 2 }' "$work/find.overlays") || true
  if [ -z "${px:-}" ]; then
    echo "screenshots: level 1 shows no UI/Pause button at $size" >&2
    exit 1
  fi
  printf '60 down 0 %s %s\n62 up 0 %s %s\n' "$px" "$py" "$px" "$py" > "$work/pause.txt"
  run pause "$size" level_1 70 --input "$work/pause.txt"

  run won "$size" level_1 45 --assets "$work/assets"
  if ! grep -q '^UI/Results/Next ' "$work/won.overlays"; then
    echo "screenshots: level 1 with the truck in its goal did not show a won result at $size:" \
      "$(grep ResultLabel "$work/won.overlays" || echo 'no result at all')" >&2
    exit 1
  fi
done
