#!/usr/bin/env bash
# Builds ZD_Word2 and runs every test, in every configuration that matters:
#
#   native   Release, warnings as errors
#   asan     AddressSanitizer + UndefinedBehaviorSanitizer, leaks are failures
#   i386     the 32-bit target (-m32), where the records' layout is checked
#   fuzz     the libFuzzer targets built with clang, each run for a short while
#            (only when fuzz/CMakeLists.txt exists)
#   windows  the 32-bit Windows DLL and programs, cross-built with mingw-w64
#            (expat and minizip built from Debian's sources by
#            scripts/windows_deps.sh), tested under Wine and installed into
#            build/windows/install
#
# On Debian 12, run as root, it first installs whatever is missing with
# apt-get; run as another user it names what to install and stops.
# Build folders are build/<configuration> in the checkout. The exit status is
# non-zero when any step fails; a summary of every step closes the output.
#
# usage: bash scripts/test.sh [CONFIGURATION...]   (default: all of them)
#   WORD2_FUZZ_SECONDS  time given to each fuzzer (default 20)
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1
jobs=$(nproc 2>/dev/null || echo 2)
fuzz_seconds=${WORD2_FUZZ_SECONDS:-20}
logs=$root/build/logs
mkdir -p "$logs"

i386_pkgconfig=/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig
have_fuzz=0
[ -f fuzz/CMakeLists.txt ] && have_fuzz=1

all_configurations=(native asan i386 fuzz windows)
configurations=("$@")
[ ${#configurations[@]} -eq 0 ] && configurations=("${all_configurations[@]}")
for c in "${configurations[@]}"; do
  case " ${all_configurations[*]} " in
    *" $c "*) ;;
    *) echo "unknown configuration $c (known: ${all_configurations[*]})" >&2; exit 2 ;;
  esac
done
selected() { case " ${configurations[*]} " in *" $1 "*) return 0 ;; esac; return 1; }

# ---- packages ----------------------------------------------------------------

native_packages=(cmake make g++ pkg-config python3 libexpat1-dev zlib1g-dev libminizip-dev
                 libgtest-dev googletest libcli11-dev nlohmann-json3-dev clang
                 cmark-gfm libcmark-gfm-dev libcmark-gfm-extensions-dev)
i386_packages=(gcc-multilib g++-multilib libexpat1-dev:i386 zlib1g-dev:i386 libminizip-dev:i386
               libcmark-gfm-dev:i386 libcmark-gfm-extensions-dev:i386)
# The cross compilers (the -posix ones come with them), zlib for the target,
# Wine to run the programs, dpkg-dev to unpack Debian's source packages.
windows_packages=(gcc-mingw-w64-i686 g++-mingw-w64-i686 libz-mingw-w64-dev wine wine32:i386 dpkg-dev)
native_arch=$(dpkg --print-architecture 2>/dev/null || echo unknown)

# Installed for the native architecture (or architecture-independent); a
# name with ":arch" must be installed for that architecture.
installed() {
  local name=${1%%:*} arch=$native_arch
  [[ $1 == *:* ]] && arch=${1#*:}
  dpkg-query -W -f='${db:Status-Status} ${Architecture}\n' "$name" 2>/dev/null |
    grep -qE "^installed ($arch|all)\$"
}

# The fuzzing runtime ships apart from clang (a recommended package).
fuzzer_runtime_package() {
  local major
  command -v clang >/dev/null || return 1
  [ -f "$(clang -print-file-name=libclang_rt.fuzzer-x86_64.a)" ] && return 1
  major=$(clang -dumpversion | cut -d. -f1)
  echo "libclang-rt-$major-dev"
}

ensure_packages() {
  local missing=() p need_i386_arch=0 runtime
  local wanted=("${native_packages[@]}")
  selected i386 && wanted+=("${i386_packages[@]}")
  selected windows && wanted+=("${windows_packages[@]}")
  for p in "${wanted[@]}"; do
    installed "$p" || missing+=("$p")
  done
  if selected i386 || selected windows; then
    dpkg --print-foreign-architectures | grep -qx i386 || need_i386_arch=1
  fi
  selected fuzz && runtime=$(fuzzer_runtime_package) && missing+=("$runtime")
  if [ ${#missing[@]} -eq 0 ] && [ $need_i386_arch -eq 0 ]; then
    echo "== packages: all present"
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "== packages missing; as root, run:" >&2
    [ $need_i386_arch -eq 1 ] && echo "   dpkg --add-architecture i386" >&2
    echo "   apt-get update && apt-get install -y ${missing[*]}" >&2
    return 1
  fi
  echo "== installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  [ $need_i386_arch -eq 1 ] && dpkg --add-architecture i386
  apt-get update </dev/null || return 1
  apt-get install -y --no-install-recommends "${missing[@]}" </dev/null || return 1
  # clang may only just have arrived: its fuzzing runtime is known only now.
  if selected fuzz && runtime=$(fuzzer_runtime_package); then
    apt-get install -y --no-install-recommends "$runtime" </dev/null || return 1
  fi
}

# ---- steps -------------------------------------------------------------------

results=()
failed=0
stage_env=() # NAME=VALUE pairs for the commands of the current configuration

elapsed() { echo "$(($(date +%s) - $1)) s"; }

# with_env COMMAND...: runs a command or function with stage_env exported.
with_env() (
  local pair
  for pair in "${stage_env[@]}"; do export "${pair?}"; done
  "$@"
)

# step NAME COMMAND...: runs one step with its output in build/logs/NAME.log,
# shown (its end) when the step fails.
step() {
  local name=$1 start status log=$logs/$1.log
  shift
  start=$(date +%s)
  echo "== $name"
  with_env "$@" >"$log" 2>&1
  status=$?
  if [ $status -eq 0 ]; then
    results+=("PASS  $name ($(elapsed "$start"))")
  else
    tail -n 200 "$log"
    echo "== $name FAILED (status $status; full log: $log)"
    results+=("FAIL  $name ($(elapsed "$start"))")
    failed=1
  fi
  return $status
}

# test_step NAME BUILD_DIR: ctest, its output shown as it runs.
test_step() {
  local name=$1 dir=$2 start status closing log=$logs/$1.log
  start=$(date +%s)
  echo "== $name"
  with_env ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 \
    2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  closing=$(grep -E 'tests passed, [0-9]+ tests? failed out of' "$log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    results+=("PASS  $name ($(elapsed "$start")): ${closing:-no tests}")
  else
    results+=("FAIL  $name ($(elapsed "$start")): ${closing:-ctest failed}")
    failed=1
  fi
}

# configuration NAME CMAKE_ARGS...: configure, build and test build/NAME.
configuration() {
  local name=$1 dir=build/$1
  shift
  step "$name-configure" cmake -S . -B "$dir" "$@" &&
    step "$name-build" cmake --build "$dir" -j "$jobs" &&
    test_step "$name-test" "$dir"
}

# The fuzzers' own runner makes the seed corpora and runs every target for
# the time given, all at once.
run_fuzzers() { # BUILD_DIR
  bash fuzz/run.sh --build-dir "$1" --time "$fuzz_seconds" --no-build
}

# ---- run ---------------------------------------------------------------------

overall=$(date +%s)
echo "ZD_Word2: building and testing $root with $jobs jobs"
if ! ensure_packages; then
  echo "FAIL: required packages are missing" >&2
  exit 2
fi

if selected native; then
  stage_env=()
  configuration native -DCMAKE_BUILD_TYPE=Release -DZD_WORD2_WERROR=ON -DZD_WORD2_BENCH=ON
fi

if selected asan; then
  stage_env=(ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1
             UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
  configuration asan -DCMAKE_BUILD_TYPE=Debug -DZD_WORD2_SANITIZE=ON -DZD_WORD2_WERROR=ON
fi

if selected i386; then
  stage_env=("PKG_CONFIG_LIBDIR=$i386_pkgconfig")
  configuration i386 -DCMAKE_BUILD_TYPE=Release -DZD_WORD2_WERROR=ON \
    -DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32
fi

if ! selected fuzz; then
  :
elif [ $have_fuzz -eq 1 ] && [ -f fuzz/run.sh ]; then
  stage_env=(CC=clang CXX=clang++)
  step fuzz-configure cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZD_WORD2_FUZZ=ON -DZD_WORD2_TESTS=OFF -DZD_WORD2_TOOLS=OFF -DZD_WORD2_BENCH=OFF &&
    step fuzz-build cmake --build build/fuzz -j "$jobs" --target word2_fuzz &&
    step fuzz-run run_fuzzers build/fuzz &&
    tail -n 12 "$logs/fuzz-run.log"
else
  results+=("SKIP  fuzz (no fuzz/CMakeLists.txt and fuzz/run.sh)")
fi

# Windows: one persistent Wine server for the prefix of the build (a program
# then starts in a fraction of the time), stopped at the end.
if selected windows; then
  windows_prefix=$root/build/windows-deps/prefix
  wine_prefix=$root/build/windows/wine-prefix
  stage_env=("PKG_CONFIG_LIBDIR=$windows_prefix/lib/pkgconfig" "ZD_WORD2_WINDOWS_PREFIX=$windows_prefix"
             "WINEPREFIX=$wine_prefix" WINEDEBUG=-all WINEARCH=win32)
  mkdir -p "$wine_prefix"
  with_env wineserver -p >/dev/null 2>&1 </dev/null
  # The first program of a server starts Wine's services, which keep the
  # output they were given: one with its output away from any pipe, so that
  # no test discovery waits on them (the prefix may be there from a run before).
  [ -d "$wine_prefix/drive_c" ] && with_env wine cmd.exe /c exit >/dev/null 2>&1 </dev/null
  step windows-deps bash scripts/windows_deps.sh "$windows_prefix" &&
    configuration windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
      -DZD_WORD2_WERROR=ON
  [ -f build/windows/bin/ZD_Word2.dll ] &&
    step windows-install cmake --install build/windows --prefix build/windows/install
  with_env wineserver -k >/dev/null 2>&1
fi

echo
echo "==================== summary ===================="
printf '%s\n' "${results[@]}"
echo "total $(elapsed "$overall"); logs in $logs"
if [ $failed -ne 0 ]; then
  echo "RESULT: FAILED"
  exit 1
fi
echo "RESULT: all passed"
