#!/bin/bash
# Replays every fuzz target in $SAN/bin on its seed files from a fixed seed,
# $JOBS targets side by side, each into its own log; a target that fails
# prints its log and fails the run. Called by `make fuzz-check`, which sets:
#   SAN, JOBS, FUZZ_RUNS, FUZZ_SLOW (names), FUZZ_SLOW_RUNS, FUZZ_CHECK_SKIP
#   (names), FUZZ_TIMEOUT, FUZZ_RSS_MB and the sanitizer options.
set -uo pipefail

replay() {
    local f=$1 name=${1##*/fuzz_} runs=$FUZZ_RUNS
    case " $FUZZ_SLOW " in *" $name "*) runs=$FUZZ_SLOW_RUNS ;; esac
    local check=$SAN/check/$name log=$SAN/check/$name.log
    rm -rf "$check" && mkdir -p "$check"
    if "$f" -seed=1 -runs="$runs" -timeout="$FUZZ_TIMEOUT" -rss_limit_mb="$FUZZ_RSS_MB" \
        -artifact_prefix="$SAN/" "$check" "$SAN/seeds/$name" > "$log" 2>&1; then
        echo "== fuzz_$name: $runs inputs, $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log")"
    else
        cat "$log"
        echo "== fuzz_$name: FAILED (log in $log)"
        return 1
    fi
}
export -f replay

targets=()
for f in "$SAN"/bin/fuzz_*; do
    [ -x "$f" ] || continue
    name=${f##*/fuzz_}
    case " $FUZZ_CHECK_SKIP " in *" $name "*) echo "== fuzz_$name skipped"; continue ;; esac
    targets+=("$f")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $SAN/bin" >&2; exit 1; }
printf '%s\n' "${targets[@]}" | xargs -P "$JOBS" -I{} bash -c 'replay "$@"' _ {}
