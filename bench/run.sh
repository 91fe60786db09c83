#!/usr/bin/env bash
# Conversion benchmark: generates large documents and two hostile ones, then
# measures, side by side, a baseline that only inflates and parses the main
# part (once and twice) and a full conversion by a host that walks every
# record. Prints the median wall-clock time of several runs, MB/s of the main
# part, the peak resident memory of each child process and the ratio of the
# conversion to the two-pass baseline, then checks the targets. The word2 tool's
# markdown and text commands are measured on the same documents against the
# host's complete conversion (the reading the tool uses). The ratios are
# taken on the median processor time (user + system) of the child processes,
# which other work on the machine disturbs less; the wall-clock ratio is shown
# beside it.
#
#   bash bench/run.sh [--build-dir DIR] [--data-dir DIR] [--runs N] [--sizes "1 10 100 300"]
#                     [--quick] [--no-build]
#
# --build-dir  where to build (Release, -DZD_WORD2_BENCH=ON); default build/bench in the checkout
# --data-dir   where the generated documents are kept between runs; default DIR/bench-data
# --runs       runs per measurement (median); default 5, and 3 for documents of 300 MB and more
# --sizes      main part sizes in MB (10^6 bytes) of the plain documents; default "1 10 100 300"
# --quick      sizes "1 10", 3 runs: a smoke run of the whole benchmark
# --no-build   use the programs already built in the build folder
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/.." && pwd)"
build="$repo/build/bench"
data=""
runs=""
sizes="1 10 100 300"
do_build=1
references=1000000
depth=200000

while [ $# -gt 0 ]; do
    case "$1" in
        --build-dir) build="$2"; shift 2 ;;
        --data-dir) data="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        --sizes) sizes="$2"; shift 2 ;;
        --quick) sizes="1 10"; runs="${runs:-3}"; shift ;;
        --no-build) do_build=0; shift ;;
        -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
        *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
data="${data:-$build/bench-data}"

if [ "$do_build" = 1 ]; then
    mkdir -p "$build"
    configure=(-DZD_WORD2_BENCH=ON)
    [ -f "$build/CMakeCache.txt" ] || configure+=(-DCMAKE_BUILD_TYPE=Release)
    { cmake -S "$repo" -B "$build" "${configure[@]}" &&
      cmake --build "$build" -j"$(nproc)" --target word2_make_docx word2_bench_baseline word2_bench_host \
          word2_bench_run word2; } >"$build/bench-build.log" 2>&1 || { tail -40 "$build/bench-build.log" >&2; exit 1; }
fi
bin="$build/bench"
for program in word2_make_docx word2_bench_baseline word2_bench_host word2_bench_run; do
    [ -x "$bin/$program" ] || { echo "run.sh: $bin/$program is missing; build with -DZD_WORD2_BENCH=ON" >&2; exit 1; }
done
tool="$build/tools/word2"
[ -x "$tool" ] || { echo "run.sh: $tool is missing; build with -DZD_WORD2_TOOLS=ON" >&2; exit 1; }
mkdir -p "$data"
captures="$(mktemp -d)"
trap 'rm -rf "$captures"' EXIT

# make NAME ARGS...: generates data/NAME.docx once, keeps its main part size in NAME.size.
make_doc() {
    local name="$1"; shift
    if [ ! -s "$data/$name.docx" ] || [ ! -s "$data/$name.size" ]; then
        rm -f "$data/$name.docx"
        "$bin/word2_make_docx" "$@" "$data/$name.docx" >"$data/$name.size"
    fi
}

echo "Generating documents in $data ..."
plain_docs=()
for mb in $sizes; do
    make_doc "plain-${mb}mb" --plain "$((mb * 1000000))"
    plain_docs+=("plain-${mb}mb")
done
make_doc "references-$references" --references "$references"
make_doc "nesting-$depth" --nesting "$depth"
make_doc "plain-as-references" --plain "$(cat "$data/references-$references.size")" --seed 7
make_doc "plain-as-nesting" --plain "$(cat "$data/nesting-$depth.size")" --seed 9

# measure NAME KIND: prints "wall cpu peak-KiB status" (medians) of that kind of run.
measure() {
    local name="$1" kind="$2" n
    local bytes; bytes="$(cat "$data/$name.size")"
    n="${runs:-$([ "$bytes" -ge 300000000 ] && echo 3 || echo 5)}"
    case "$kind" in
        base1) "$bin/word2_bench_run" "$n" "$captures/$name.$kind" "$bin/word2_bench_baseline" "$data/$name.docx" 1 ;;
        base2) "$bin/word2_bench_run" "$n" "$captures/$name.$kind" "$bin/word2_bench_baseline" "$data/$name.docx" 2 ;;
        host) "$bin/word2_bench_run" "$n" "$captures/$name.$kind" "$bin/word2_bench_host" "$data/$name.docx" exact ;;
        complete) "$bin/word2_bench_run" "$n" "$captures/$name.$kind" "$bin/word2_bench_host" "$data/$name.docx" complete ;;
        # The Markdown file and its pictures into a folder of the run (each run
        # replaces the last one's), the text to the capture or /dev/null.
        markdown) "$bin/word2_bench_run" "$n" "$captures/$name.$kind" "$tool" markdown -q -o "$captures/markdown" \
            "$data/$name.docx" ;;
        text) "$bin/word2_bench_run" "$n" "$captures/$name.$kind" "$tool" text -q "$data/$name.docx" ;;
    esac
}

declare -A time cpu rss status
run_all() {
    local name="$1" kind line t c r s
    for kind in base1 base2 host complete markdown text; do
        line="$(measure "$name" "$kind")"
        read -r t c r s <<<"$line"
        time["$name.$kind"]="$t"; cpu["$name.$kind"]="$c"; rss["$name.$kind"]="$r"; status["$name.$kind"]="$s"
    done
}

echo "Measuring (median of ${runs:-5} runs, 3 from 300 MB; child processes' peak RSS) ..."
for name in "${plain_docs[@]}" "references-$references" "plain-as-references" "nesting-$depth" "plain-as-nesting"; do
    run_all "$name"
done

fmt_row() {
    local name="$1"
    awk -v name="$name" -v bytes="$(cat "$data/$name.size")" \
        -v t1="${time[$name.base1]}" -v t2="${time[$name.base2]}" -v th="${time[$name.host]}" \
        -v c2="${cpu[$name.base2]}" -v ch="${cpu[$name.host]}" \
        -v r1="${rss[$name.base1]}" -v r2="${rss[$name.base2]}" -v rh="${rss[$name.host]}" \
        -v tc="${time[$name.complete]}" -v cc="${cpu[$name.complete]}" -v rc="${rss[$name.complete]}" \
        -v s="${status[$name.host]}" -v sc="${status[$name.complete]}" 'BEGIN {
        mb = bytes / 1e6
        printf "%-22s %7.1f  %7.3f %6.1f %5.1f  %7.3f %6.1f %5.1f  %7.3f %6.1f %5.1f  %5.2fx %5.2fx  %7.3f %6.1f %5.1f  %5.2fx %5.2fx%s\n",
            name, mb, t1, mb / t1, r1 / 1024, t2, mb / t2, r2 / 1024, th, mb / th, rh / 1024, ch / c2, th / t2,
            tc, mb / tc, rc / 1024, cc / c2, tc / t2,
            (s == 0 && sc == 0 ? "" : "  refused (exit " s ", " sc ")")
    }'
}

echo
printf "%-22s %7s  %20s  %20s  %20s  %13s  %20s  %13s\n" "" "main" "baseline, 1 pass" "baseline, 2 passes" \
    "conversion, exact" "to 2 passes" "conversion, complete" "to 2 passes"
printf "%-22s %7s  %7s %6s %5s  %7s %6s %5s  %7s %6s %5s  %6s %6s  %7s %6s %5s  %6s %6s\n" "document" "MB" "s" \
    "MB/s" "MiB" "s" "MB/s" "MiB" "s" "MB/s" "MiB" "cpu" "wall" "s" "MB/s" "MiB" "cpu" "wall"
for name in "${plain_docs[@]}" "references-$references" "plain-as-references" "nesting-$depth" "plain-as-nesting"; do
    fmt_row "$name"
done
# The tool against the host's complete conversion of the same document: what
# writing Markdown or text adds to the library's reading.
fmt_tool_row() {
    local name="$1"
    awk -v name="$name" -v bytes="$(cat "$data/$name.size")" \
        -v tc="${time[$name.complete]}" -v cc="${cpu[$name.complete]}" \
        -v tm="${time[$name.markdown]}" -v cm="${cpu[$name.markdown]}" -v rm="${rss[$name.markdown]}" \
        -v tt="${time[$name.text]}" -v ct="${cpu[$name.text]}" -v rt="${rss[$name.text]}" \
        -v sm="${status[$name.markdown]}" -v st="${status[$name.text]}" 'BEGIN {
        printf "%-22s %7.1f  %7.3f %7.3f  %7.3f %7.3f %5.1f  %5.2fx %5.2fx  %7.3f %7.3f %5.1f  %5.2fx %5.2fx%s\n",
            name, bytes / 1e6, tc, cc, tm, cm, rm / 1024, cm / cc, tm / tc, tt, ct, rt / 1024, ct / cc, tt / tc,
            (sm == 0 && st == 0 ? "" : "  failed (exit " sm ", " st ")")
    }'
}

echo
printf "%-22s %7s  %15s  %21s  %13s  %21s  %13s\n" "" "main" "complete conv." "word2 markdown" \
    "to complete" "word2 text" "to complete"
printf "%-22s %7s  %7s %7s  %7s %7s %5s  %6s %6s  %7s %7s %5s  %6s %6s\n" "document" "MB" "s" "cpu s" "s" \
    "cpu s" "MiB" "cpu" "wall" "s" "cpu s" "MiB" "cpu" "wall"
for name in "${plain_docs[@]}" "references-$references" "plain-as-references" "plain-as-nesting"; do
    fmt_tool_row "$name"
done

echo
echo "Records read by the host (same digest = same records):"
for name in "${plain_docs[@]}" "references-$references" "plain-as-references" "nesting-$depth" "plain-as-nesting"; do
    printf "  %-22s exact    %s\n" "$name" "$(head -c 400 "$captures/$name.host" | tr '\n' ' ')"
    printf "  %-22s complete %s\n" "" "$(head -c 400 "$captures/$name.complete" | tr '\n' ' ')"
done

echo
echo "Targets:"
verdicts=0
check() {  # check LABEL VALUE OP LIMIT UNIT
    local ok; ok="$(awk -v v="$2" -v l="$4" -v op="$3" 'BEGIN { print (op == "<=" ? v <= l : v < l) ? 1 : 0 }')"
    printf "  %-58s %10.2f %s %-6s %s\n" "$1" "$2" "$3" "$4$5" "$([ "$ok" = 1 ] && echo met || echo MISSED)"
    [ "$ok" = 1 ] || verdicts=$((verdicts + 1))
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.2f", k / 1024 }'; }
for mb in $sizes; do
    name="plain-${mb}mb"
    if [ "$mb" = 10 ] || [ "$mb" = 100 ]; then
        check "conversion / two-pass baseline (cpu), $name" "$(ratio "${cpu[$name.host]}" "${cpu[$name.base2]}")" "<=" 1.5 x
        check "complete conversion / two-pass baseline (cpu), $name" \
            "$(ratio "${cpu[$name.complete]}" "${cpu[$name.base2]}")" "<=" 1.3 x
    fi
    if [ "$mb" = 10 ] || [ "$mb" = 100 ]; then
        check "word2 markdown / complete conversion (cpu), $name" \
            "$(ratio "${cpu[$name.markdown]}" "${cpu[$name.complete]}")" "<=" 1.3 x
    fi
    check "peak memory of the conversion, $name" "$(mib "${rss[$name.host]}")" "<" 32 " MiB"
    check "peak memory of the complete conversion, $name" "$(mib "${rss[$name.complete]}")" "<" 32 " MiB"
done
for pair in "references-$references:plain-as-references" "nesting-$depth:plain-as-nesting"; do
    hostile="${pair%%:*}"; plain="${pair##*:}"
    check "conversion of $hostile / $plain (cpu)" "$(ratio "${cpu[$hostile.host]}" "${cpu[$plain.host]}")" "<=" 3 x
    check "peak memory of the conversion, $hostile" "$(mib "${rss[$hostile.host]}")" "<" 32 " MiB"
done
for name in "${plain_docs[@]}" "references-$references" "plain-as-references" "nesting-$depth" "plain-as-nesting"; do
    if [ "$name" = "nesting-$depth" ]; then
        # Nesting beyond the library's bound of 10,000 open elements stops the
        # main part as malformed (result 2): that refusal is what is measured.
        if [ "${status[$name.host]}" = 0 ]; then
            echo "  $name was converted, but nesting beyond the bound must be refused"; verdicts=$((verdicts + 1))
        fi
    elif [ "${status[$name.host]}" != 0 ] || [ "${status[$name.complete]}" != 0 ] ||
         [ "${status[$name.markdown]}" != 0 ] || [ "${status[$name.text]}" != 0 ]; then
        echo "  conversion of $name failed (exit ${status[$name.host]}, complete ${status[$name.complete]}," \
             "markdown ${status[$name.markdown]}, text ${status[$name.text]})"
        verdicts=$((verdicts + 1))
    fi
done
echo
[ "$verdicts" = 0 ] && echo "All targets met." || echo "$verdicts target(s) missed."
