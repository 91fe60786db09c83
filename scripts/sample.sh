#!/usr/bin/env bash
# Builds ZD_Word2 with its word2 tool and converts the bundled sample
# document to Markdown: prints the Markdown and where the pictures went.
#
# On Debian 12, run as root, it first installs whatever is missing with
# apt-get (the same check as scripts/test.sh, for the packages the library
# and the tool need); run as another user it names what to install and stops.
#
# usage: bash scripts/sample.sh [DOCUMENT.docx]    (default: examples/sample.docx)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
document=${1:-examples/sample.docx}
build=$root/build/sample
output=$root/build/sample-output

packages=(cmake make g++ pkg-config libexpat1-dev zlib1g-dev libminizip-dev libcli11-dev nlohmann-json3-dev)
native_arch=$(dpkg --print-architecture 2>/dev/null || echo unknown)

installed() {
  dpkg-query -W -f='${db:Status-Status} ${Architecture}\n' "$1" 2>/dev/null |
    grep -qE "^installed ($native_arch|all)\$"
}

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "packages missing; as root, run:" >&2
    echo "   apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 2
  fi
  echo "== installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update </dev/null
  apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
fi

echo "== building in ${build#"$root"/}"
mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZD_WORD2_TESTS=OFF >"$build.log" 2>&1 ||
  { cat "$build.log"; exit 1; }
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target word2 >>"$build.log" 2>&1 ||
  { tail -n 50 "$build.log"; exit 1; }

name=$(basename "$document")
name=${name%.*}
rm -rf "${output:?}/$name" "$output/$name.md"
echo "== word2 markdown $document -o ${output#"$root"/}"
"$build/tools/word2" markdown --quiet "$document" -o "$output"
echo
cat "$output/$name.md"
echo
echo "== Markdown: ${output#"$root"/}/$name.md"
if [ -d "$output/$name" ]; then
  echo "== images (linked from the Markdown, relative to it):"
  (cd "$output" && find "$name" -type f ! -name '.word2-pictures' | sort | sed 's/^/   /')
else
  echo "== the document has no images"
fi
