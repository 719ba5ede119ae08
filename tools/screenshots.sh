#!/usr/bin/env bash
# Writes screenshots of the main menu in every language and of a few levels into docs/screenshots,
# drawn offscreen (no display needed). Each run starts from a fresh data folder, so no save or
# setting of the player's own is read or changed.
#   tools/screenshots.sh [path/to/quarterturn]    (default: build/quarterturn)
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

# shot NAME LANGUAGE ARGS...: one picture from a fresh data folder holding only the language.
shot() {
  local name="$1" language="$2"
  shift 2
  local data="$work/$name"
  mkdir -p "$data"
  printf '{"LanguageID": "%s"}\n' "$language" >"$data/settings.json"
  "$game" --content "$root/content" --data-dir "$data" --size "$size" --screenshot "$out/$name.png" "$@"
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

# A few levels a moment after they start: the tutorial with its hint, and levels of later worlds.
for level in 1 3 18 35 52 70 86; do
  shot "level-$level" English --level "$level" --frames 90
done
