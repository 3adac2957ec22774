#!/bin/bash
# Makes the starter set of systems shipped in data/systems: "3 if 3",
# "3 if 6", "4 if 4", "4 if 6" and "5 if 5" on 7 to 20 numbers where they
# stay under 500 lines, and the three constructions. Every file is checked
# by the generator before it is written; a test checks them again.
# A file already there is replaced only by a smaller system, so running the
# script again (with more time) can only improve the set.
#   scripts/make_systems.sh [tessara-cli] [seconds per case] [first count of numbers]
set -euo pipefail
cd "$(dirname "$0")/.."
cli=${1:-build/release/src/cli/tessara-cli}
seconds=${2:-20}
first=${3:-7}
out=data/systems
mkdir -p "$out"

# The Schönheim bound of "t if t": a case whose bound is 500 or more is skipped.
bound() {
  local v=$1 t=$2 b=1 i
  for ((i = t - 1; i >= 0; i--)); do b=$(( ((v - i) * b + (6 - i) - 1) / (6 - i) )); done
  echo "$b"
}

make_one() {
  local v=$1 t=$2 m=$3
  local name
  name=$(printf '6-%02d-%d_%d.dat' "$v" "$t" $((2000000000 + v * 100 + t * 10 + m)))
  if [ "$t" = "$m" ] && [ "$(bound "$v" "$t")" -ge 500 ]; then return; fi
  local tmp
  tmp=$(mktemp)
  if ! "$cli" systems make --numbers "$v" --guarantee "$t" --if "$m" --seconds "$seconds" --seed 1 \
      --out "$tmp" > "$tmp.log"; then
    rm -f "$tmp" "$tmp.log"
    return
  fi
  local lines
  lines=$(grep -c . "$tmp")
  local old=999999
  if [ -f "$out/$name" ]; then old=$(grep -c . "$out/$name"); fi
  if [ "$lines" -lt 500 ] && [ "$lines" -lt "$old" ]; then
    mv "$tmp" "$out/$name"
    chmod 644 "$out/$name"
    echo "$v $t $m $lines"
  else
    rm -f "$tmp"
  fi
  rm -f "$tmp.log"
}

for v in $(seq "$first" 20); do
  for tm in "3 3" "3 6" "4 4" "4 6" "5 5"; do
    make_one "$v" $tm
  done
done
make_one 31 2 2
make_one 12 5 5
make_one 22 3 3
