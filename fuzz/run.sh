#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# when needed, makes their seed corpora, and runs every target for a bounded time,
# all at once. Exits non-zero when a target finds a crash, a leak or a timeout;
# the inputs that did it are kept under BUILD/fuzz-artifacts/.
#
#   bash fuzz/run.sh [--time SECONDS] [--build-dir DIR] [--targets "package document ..."]
#                    [--serial] [--no-build]
#
# --time       seconds per target (default 20, or $FUZZ_TIME)
# --build-dir  the clang build folder (default build/fuzz in the checkout)
# --targets    any of: package document styles numbering relationships notes (default all)
# --serial     one target after the other instead of all at once
# --no-build   use the programs already built
# Reproduce a finding:  BUILD/fuzz/word2_fuzz_TARGET BUILD/fuzz-artifacts/TARGET-crash-...
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/.." && pwd)"
build="$repo/build/fuzz"
seconds="${FUZZ_TIME:-20}"
targets="package document styles numbering relationships notes"
serial=0
do_build=1

while [ $# -gt 0 ]; do
    case "$1" in
        --time) seconds="$2"; shift 2 ;;
        --build-dir) build="$2"; shift 2 ;;
        --targets) targets="$2"; shift 2 ;;
        --serial) serial=1; shift ;;
        --no-build) do_build=0; shift ;;
        -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
        *) echo "fuzz/run.sh: unknown option $1" >&2; exit 2 ;;
    esac
done

if [ "$do_build" = 1 ]; then
    mkdir -p "$build"
    if [ ! -f "$build/CMakeCache.txt" ]; then
        command -v clang++ >/dev/null || { echo "fuzz/run.sh: clang++ is needed (clang, libclang-rt-dev)" >&2; exit 1; }
        CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZD_WORD2_FUZZ=ON \
            -DZD_WORD2_TESTS=OFF -DZD_WORD2_TOOLS=OFF >"$build/configure.log" 2>&1 \
            || { cat "$build/configure.log" >&2; exit 1; }
    fi
    cmake --build "$build" -j"$(nproc)" --target word2_fuzz >"$build/build.log" 2>&1 \
        || { tail -40 "$build/build.log" >&2; exit 1; }
fi
bin="$build/fuzz"

# Seeds: generated and hand-written fixtures, plus the real documents of the shared corpus when present.
seeds="$build/fuzz-seeds"
rm -rf "$seeds"
shopt -s nullglob
corpus_docs=("$repo"/../shared/corpus/*/*.docx)
"$bin/word2_fuzz_seeds" "$seeds" "${corpus_docs[@]}"

artifacts="$build/fuzz-artifacts"
logs="$build/fuzz-logs"
mkdir -p "$artifacts" "$logs"

run_target() {
    local t="$1" work="$build/fuzz-corpus/$1"
    mkdir -p "$work"
    "$bin/word2_fuzz_$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -dict="$here/xml.dict" \
        -artifact_prefix="$artifacts/$t-" -print_final_stats=1 "$work" "$seeds/$t" >"$logs/$t.log" 2>&1
}

echo "Fuzzing for ${seconds}s each: $targets"
declare -A pids
failed=0
for t in $targets; do
    [ -x "$bin/word2_fuzz_$t" ] || { echo "fuzz/run.sh: no target $t" >&2; exit 2; }
    if [ "$serial" = 1 ]; then
        run_target "$t" || failed=1
        pids[$t]=""
    else
        run_target "$t" & pids[$t]=$!
    fi
done
for t in $targets; do
    status=0
    if [ -n "${pids[$t]}" ]; then wait "${pids[$t]}" || status=$?; fi
    summary="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$logs/$t.log" | tail -1 || true)"
    execs="$(grep -E '^stat::number_of_executed_units' "$logs/$t.log" | awk '{print $2}' || true)"
    if [ "$status" != 0 ] || grep -qE '^==[0-9]+==ERROR|^SUMMARY: |runtime error' "$logs/$t.log"; then
        failed=1
        echo "  $t: FAILED (exit $status); log $logs/$t.log"
        grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$logs/$t.log" | head -10 | sed 's/^/      /'
    else
        echo "  $t: ok, ${execs:-?} inputs ${summary:+(${summary#*DONE})}"
    fi
done
[ "$failed" = 0 ] && echo "Fuzzing found nothing." || { echo "Fuzzing found problems; inputs in $artifacts"; exit 1; }
