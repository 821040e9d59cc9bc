#!/usr/bin/env bash
# One brief, seeded run of a fuzz target over its seed corpus and its regression inputs, starting from a
# clean work folder so that every run tries the same inputs. A crash or a broken property fails the run.
# The regression inputs are first run once each, whole: the seeded run cuts every input it reads at
# MAX_LEN, and some faults need a longer one.
#   run_brief.sh BINARY FUZZ_SOURCE_DIR NAME SECONDS MAX_LEN WORK_DIR
set -euo pipefail
binary="$1" source_dir="$2" name="$3" seconds="$4" max_len="$5" work="$6"

rm -rf "$work"
mkdir -p "$work/found" "$work/artifacts"
corpora=("$source_dir/corpus/$name")
regressions="$source_dir/regressions/$name"
if [ -d "$regressions" ]; then
    "$binary" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/artifacts/" "$regressions"/*
    corpora+=("$regressions")
fi
options=(-seed=1 -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048
         -print_final_stats=1 -artifact_prefix="$work/artifacts/")
[ -f "$source_dir/dictionaries/$name.dict" ] && options+=(-dict="$source_dir/dictionaries/$name.dict")

exec "$binary" "${options[@]}" "$work/found" "${corpora[@]}"
