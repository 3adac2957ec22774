#!/usr/bin/env bash
# Tries the commands that write the player's files against full disks and
# kills, and checks after each what the next start finds: whole stake
# records, no rating row lost, no draw lost, regular stakes agreeing with
# their stakes, and no error said twice. Not part of the tests (it mounts
# small disks, so it runs as root); prints one line per case and a summary.
#
#   scripts/fault_trial.sh [BUILD_DIR] [KILLS]
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/test}"
kills="${2:-30}"
cli="$build/src/cli/tessara-cli"
[ -x "$cli" ] || { echo "no $cli" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "mounting small disks needs root" >&2; exit 2; }

work="$(mktemp -d /tmp/tessara-faults-XXXXXX)"
disk="$work/disk"
mkdir -p "$disk"
trap 'umount -l "$disk" 2>/dev/null; rm -rf "$work"' EXIT

base="$work/base"
mkdir -p "$base"
cp "$root/data/sample/Tessara_6x42.ldr" "$base/"
cp "$root/data/sample/Tessara_demo.lsc" "$work/demo.lsc"
c() { "$cli" --data-dir "$1" "${@:2}"; }
c "$base" config set STAKES Cost 5 > /dev/null
c "$base" config set STAKES Profits 1 > /dev/null
c "$base" config set STAKES Profit_0_Overlap 3 > /dev/null
c "$base" config set STAKES Profit_0_Profit 25 > /dev/null
c "$base" regulars add --comment "Шаг 1" --step 1 --start "1;2;3;4;5;6" > /dev/null
c "$base" regulars add --comment "Прошлый" --step -3 --from-draw > /dev/null
c "$base" regulars test --count 20 > /dev/null 2>&1
c "$base" stakes add "1;2;3;4;5;6;7" --draw 1990 --draws 3 --comment "Ручная" > /dev/null 2>&1

rows() { c "$1" ratings list 2>/dev/null | tail -n +2 | wc -l; }
draws() { c "$1" draws list 2>/dev/null | tail -n +2 | wc -l; }
base_rows=$(rows "$base")
base_draws=$(draws "$base")

cases=0
bad=0
# What the next start must find in folder $1; $2 names the case.
verify() {
    local dir="$1" name="$2" why=""
    c "$dir" stakes check > "$work/start.out" 2> "$work/start.err"
    local size
    size=$(stat -c %s "$dir/Tessara_6x42.lsk" 2>/dev/null || echo 0)
    (( size % 320 == 0 )) || why+=" torn stakes ($size bytes)"
    grep -q "устаревшей версии" "$work/start.err" && why+=" stakes called outdated"
    (( $(rows "$dir") >= base_rows )) || why+=" rating rows lost"
    (( $(draws "$dir") >= base_draws )) || why+=" draws lost"
    # Each rule's count of stakes equals its stakes in the file.
    local made listed
    made=$(c "$dir" regulars list 2>/dev/null | tail -n +2 | awk -F'\t' '{s += $5} END {print s + 0}')
    listed=$(c "$dir" stakes list 2>/dev/null | awk -F'\t' '$3 == "Регуляр" {n++} END {print n + 0}')
    (( made == listed )) || why+=" rules say $made regular stakes, the file holds $listed"
    cases=$((cases + 1))
    if [ -n "$why" ]; then
        bad=$((bad + 1))
        echo "LOST  $name:$why"
    else
        echo "ok    $name"
    fi
}

# A command on a disk with only $free bytes left; errors must be said once.
on_full_disk() {
    local free="$1" name="$2"
    shift 2
    umount -l "$disk" 2>/dev/null
    mount -t tmpfs -o size=8m tessara-faults "$disk" || exit 2
    cp -a "$base/." "$disk/"
    local left
    left=$(df -B1 --output=avail "$disk" | tail -1)
    (( left > free )) && fallocate -l $((left - free)) "$disk/.filler" 2>/dev/null
    c "$disk" --yes "$@" > "$work/cmd.out" 2> "$work/cmd.err"
    local repeats
    repeats=$(grep '^Ошибка' "$work/cmd.err" | sort | uniq -d | wc -l)
    rm -f "$disk/.filler"
    verify "$disk" "$name, $free bytes free"
    if (( repeats > 0 )); then
        bad=$((bad + 1))
        echo "FLOOD $name: an error said more than once"
    fi
}

for free in 0 8192 65536; do
    on_full_disk "$free" "stakes add" stakes add "3;9;15;22;30;41" --draw 2001 --draws 5
    on_full_disk "$free" "regulars test" regulars test --count 50
    on_full_disk "$free" "regulars stake" regulars stake 1
    on_full_disk "$free" "scenario run" scenario run "$work/demo.lsc"
    on_full_disk "$free" "scenario test" scenario test "$work/demo.lsc" --count 3
    on_full_disk "$free" "draws add" draws add "1;2;3;4;5;6;0" --no-date
done

# Kills at random moments of the commands that write several files.
killed() {
    local name="$1"
    shift
    local dir="$work/kill"
    rm -rf "$dir"
    cp -a "$base" "$dir"
    "$cli" --data-dir "$dir" --yes "$@" > /dev/null 2>&1 &
    local pid=$!
    sleep "0.$((RANDOM % 1000))"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    verify "$dir" "$name killed"
}
for ((i = 0; i < kills; ++i)); do
    killed "regulars test" regulars test --count 200
    killed "regulars stake" regulars stake 2
    killed "scenario test" scenario test "$work/demo.lsc" --count 2
done

echo "cases: $cases, with a loss or a flood: $bad"
(( bad == 0 ))
