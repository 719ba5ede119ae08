#!/usr/bin/env bash
# Writes screenshots into docs/screenshots, drawn offscreen (no display needed): the main menu in
# every language, the logo, the agreement, the world and level selections, the language, options
# and credits panels, the intro, a level of each world, the pause, fail and success menus and the
# rotate-device prompt; and a level's banner, hint and pause menu on a tall, a 4:3 and a very
# wide screen.
# Each run starts from a fresh data folder, so no save or setting of the player's own is read or
# changed.
#   tools/screenshots.sh [path/to/quarterturn]    (default: build/quarterturn)
#   SCREENSHOT_SIZE=1280x720 tools/screenshots.sh  (default size 960x540)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="${1:-$root/build/quarterturn}"
out="$root/docs/screenshots"
size="${SCREENSHOT_SIZE:-960x540}"

if [[ ! -x "$game" ]]; then
  echo "screenshots: no program at $game; build it first or pass its path" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# shot NAME LANGUAGE ARGS...: one picture from a fresh data folder holding only the language
# (SHOT_SIZE=WxH: at that size instead).
shot() {
  local name="$1" language="$2"
  shift 2
  local data="$work/$name"
  mkdir -p "$data"
  printf '{"LanguageID": "%s"}\n' "$language" >"$data/settings.json"
  "$game" --content "$root/content" --data-dir "$data" --size "${SHOT_SIZE:-$size}" --screenshot "$out/$name.png" "$@"
  echo "wrote docs/screenshots/$name.png"
}

# The menu opens on the agreement: agree, then wait for the main menu to fade in.
menu="$work/menu.txt"
printf '@240 key return   # agree\nwait 180\n' >"$menu"

# The enumeration names the settings store ("Franch" is the stored name of French).
for language in English Chinese TChinese Franch Italian German Spanish Russian Polish Portuguese Korean Japanese; do
  lower="$(tr '[:upper:]' '[:lower:]' <<<"$language")"
  [[ "$lower" == franch ]] && lower=french
  shot "menu-$lower" "$language" --input "$menu" --frames 420
done

# The other menu screens, in English, reached with the keys from the main menu.
script() {
  local file="$work/$1.txt"
  shift
  printf '%s\n' "@240 key return   # agree" "wait 150" "$@" "wait 150" >"$file"
  echo "$file"
}
shot agreement English --frames 230
shot logo English --scene 0 --frames 80
shot intro English --scene 2 --frames 200
shot worlds English --input "$(script worlds 'key return')" --frames 900
shot levels English --input "$(script levels 'key return' 'wait 150' 'key return')" --frames 900
shot language English --input "$(script language 'key down' 'wait 10' 'key down' 'wait 10' 'key return')" --frames 900
shot options English --input "$(script options 'key down' 'wait 10' 'key down' 'wait 10' 'key down' 'wait 10' 'key return')" --frames 900
shot credits English --input "$(script credits 'key down' 'wait 10' 'key down' 'wait 10' 'key down' 'wait 10' 'key down' 'wait 10' 'key return')" --frames 900
# The level editor: Create, then New; a few bricks painted with the cursor keys.
shot editor-list English --input "$(script editor-list 'key down' 'wait 10' 'key return')" --frames 900
shot editor English --input "$(script editor 'key down' 'wait 10' 'key return' 'wait 120' 'key return' 'wait 60' 'key return' 'wait 10' 'key up' 'wait 5' 'key right' 'wait 5' 'key return' 'wait 5' 'key right' 'wait 5' 'key return')" --frames 1000

# A level of each world a moment after it starts (the first is the tutorial with its hint).
for level in 1 3 18 35 52 70 86; do
  shot "level-$level" English --level "$level" --frames 90
done

# The in-level menus: pause in the tutorial; fail on the spikes of level 5 (a jump from the floor
# does not clear them); success in level 2, walked through with all three stars.
printf '%s\n' "@60 key escape" "wait 90" >"$work/pause.txt"
shot pause English --level 1 --input "$work/pause.txt" --frames 200
printf '%s\n' "@20 hold right 200" "@50 key space" "@60 key space" "wait 250" >"$work/fail.txt"
shot fail English --level 5 --input "$work/fail.txt" --frames 400
# The rotate-device prompt: Replay from the fail menu with the device held on its side.
printf '%s\n' "@20 hold right 200" "@50 key space" "@60 key space" "@300 accel 1 0" "@310 key return" "wait 100" >"$work/rotate.txt"
shot rotate-prompt English --level 5 --input "$work/rotate.txt" --frames 420
printf '%s\n' "@10 hold right 30" "@60 hold left 150" "@240 tilt left" "@330 hold left 200" "wait 200" >"$work/success.txt"
shot success English --level 2 --input "$work/success.txt" --frames 800

# Other screen shapes (tall, 4:3, very wide): the level banner of 4-7 a moment after it starts,
# the tutorial's first hint and the pause menu.
for shape in portrait:720x1280 4x3:960x720 21x9:2520x1080; do
  SHOT_SIZE="${shape#*:}" shot "shape-${shape%%:*}-banner" English --level 52 --frames 60
  SHOT_SIZE="${shape#*:}" shot "shape-${shape%%:*}-hint" English --level 1 --frames 90
  SHOT_SIZE="${shape#*:}" shot "shape-${shape%%:*}-pause" English --level 1 --input "$work/pause.txt" --frames 200
done

# The level selection after some play, from one data folder kept across runs: level 2 won with
# every star and a death in level 5.
progress="$work/progress"
mkdir -p "$progress"
printf '{"LanguageID": "English"}\n' >"$progress/settings.json"
"$game" --content "$root/content" --data-dir "$progress" --headless --level 2 --input "$work/success.txt" --frames 800 >/dev/null
"$game" --content "$root/content" --data-dir "$progress" --headless --level 5 --input "$work/fail.txt" --frames 400 >/dev/null
printf '%s\n' "@60 key return" "wait 150" "key return" "wait 150" "key return" "wait 150" >"$work/progress.txt"
"$game" --content "$root/content" --data-dir "$progress" --size "$size" --screenshot "$out/levels-progress.png" \
  --input "$work/progress.txt" --frames 700
echo "wrote docs/screenshots/levels-progress.png"
