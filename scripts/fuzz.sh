#!/usr/bin/env bash
# Runs one fuzz target for as long as asked, on all cores but one, keeping what it finds:
#   scripts/fuzz.sh TARGET [SECONDS]     (TARGET as in backend/fuzz/TARGET_fuzz.cpp; SECONDS default 600)
#   scripts/fuzz.sh --list
# New inputs collect in build/fuzz/found/TARGET, crashes in build/fuzz/artifacts/TARGET, the workers'
# logs in build/fuzz/logs/TARGET. A crash input belongs in backend/fuzz/regressions/TARGET/ from then on,
# so that the test command keeps failing on it until the fault is fixed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

fuzz_dir="$root/backend/fuzz"
if [ $# -lt 1 ] || [ "$1" = "--list" ]; then
    for source in "$fuzz_dir"/*_fuzz.cpp; do basename "$source" _fuzz.cpp; done
    [ $# -ge 1 ]
    exit
fi
target="$1" seconds="${2:-600}"
[ -f "$fuzz_dir/${target}_fuzz.cpp" ] || { echo "no fuzz target $target (see --list)" >&2; exit 2; }

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${target}_fuzz"

max_len=$(sed -n "s/^nivolet_fuzz_target(${target} \([0-9]*\))$/\1/p" "$fuzz_dir/CMakeLists.txt")
out="$root/build/fuzz"
mkdir -p "$out/found/$target" "$out/artifacts/$target" "$out/logs/$target"
corpora=("$fuzz_dir/corpus/$target")
[ -d "$fuzz_dir/regressions/$target" ] && corpora+=("$fuzz_dir/regressions/$target")
workers=$(( $(nproc) > 1 ? $(nproc) - 1 : 1 ))
options=(-max_total_time="$seconds" -max_len="${max_len:-4096}" -timeout=10 -rss_limit_mb=2048
         -print_final_stats=1 -artifact_prefix="$out/artifacts/$target/" -jobs="$workers" -workers="$workers")
[ -f "$fuzz_dir/dictionaries/$target.dict" ] && options+=(-dict="$fuzz_dir/dictionaries/$target.dict")

cd "$out/logs/$target"
"$out/backend/fuzz/${target}_fuzz" "${options[@]}" "$out/found/$target" "${corpora[@]}"
