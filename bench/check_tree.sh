#!/usr/bin/env bash
# Times tarvelhelp-check on a generated help tree: a top menu, two levels of
# nested menus and info pages of 30 lines each, every page linked once.
# Prints the page count and the best of three wall-clock times.
# Usage: bench/check_tree.sh CHECKER [PAGES]   (PAGES defaults to 5000; bench/run runs it)
set -euo pipefail

checker=${1:?usage: $0 CHECKER [PAGES]}
# The tree is built in a directory of its own, so a relative path must be
# made absolute first; a bare name is looked for in PATH.
if [[ $checker == */* ]]; then
  checker=$(cd "$(dirname "$checker")" && pwd)/$(basename "$checker")
fi
pages=${2:-5000}
per_menu=20  # entries per menu: a contents page holds at most 20 display lines
if ((pages < 4 || pages > 8000)); then  # three levels of 20-entry menus
  echo "check_tree: PAGES must be 4 to 8000" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/help"
cd "$work"

body=""
for i in $(seq 1 30); do
  body+="Line $i of a generated page, long enough to be a fair sample of text."$'\n'
done

# Info pages p1..pN, then menus m1..mM of 20 of them each, then upper menus
# u1..uK of 20 menus each, then "contents" over the upper menus.
# The menus count as pages too, so settle the split in a few rounds.
info_pages=$((pages - 2))
for round in 1 2 3 4; do
  menus=$(( (info_pages + per_menu - 1) / per_menu ))
  uppers=$(( (menus + per_menu - 1) / per_menu ))
  info_pages=$((pages - 2 - menus - uppers))
done
menus=$(( (info_pages + per_menu - 1) / per_menu ))
uppers=$(( (menus + per_menu - 1) / per_menu ))

write_menu() {  # write_menu FILE FIRST LAST PREFIX
  {
    echo "C:1 0"
    for ((k = $2; k <= $3; k++)); do
      echo "D:Entry $k"
      echo "L:$4$k"
    done
  } > "$1"
}

for ((i = 1; i <= info_pages; i++)); do
  printf 'Page %d\n%s' "$i" "$body" > "help/p$i.ifo"
done
for ((m = 1; m <= menus; m++)); do
  last=$((m * per_menu)); ((last > info_pages)) && last=$info_pages
  write_menu "help/m$m.cts" $(((m - 1) * per_menu + 1)) $last p
done
for ((u = 1; u <= uppers; u++)); do
  last=$((u * per_menu)); ((last > menus)) && last=$menus
  write_menu "help/u$u.cts" $(((u - 1) * per_menu + 1)) $last m
done
write_menu help/contents.cts 1 $uppers u
printf 'Using help\nThe keys.\n' > help/usehelp.ifo

total=$(find help -name '*.ifo' -o -name '*.cts' | wc -l)
best=""
for run in 1 2 3; do
  start=$(date +%s%N)
  report=$("$checker" help)
  end=$(date +%s%N)
  if [ -n "$report" ]; then
    echo "check_tree: the generated tree is not clean:" >&2
    echo "$report" | head -5 >&2
    exit 1
  fi
  ms=$(( (end - start) / 1000000 ))
  if [ -z "$best" ] || ((ms < best)); then best=$ms; fi
done
echo "tarvelhelp-check: $total pages ($info_pages info, $((menus + uppers + 1)) contents) in $best ms (best of 3)"
