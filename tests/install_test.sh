#!/usr/bin/env bash
# Installs the built library into a temporary prefix, checks what was
# installed, builds examples/host.c against it twice (through pkg-config and
# through find_package) and runs both hosts on a small generated package.
# For Windows the layout is the DLL's (bin/ZD_Word2.dll, the MinGW and MSVC
# import libraries and the .def file in lib/), a third host is linked with
# the MSVC import library, and the hosts run under the emulator (Wine) with
# the DLL beside them.
#
# usage: install_test.sh BUILD_DIR SOURCE_DIR LIBDIR INCLUDEDIR C_COMPILER C_FLAGS
#                        [SYSTEM_NAME EMULATOR TOOLCHAIN_FILE]
# PKG_CONFIG_LIBDIR, when set, is kept (a cross or 32-bit build's .pc files);
# CMAKE names the cmake to use (default: the one on PATH).
set -euo pipefail

build=$1 source=$2 libdir=$3 includedir=$4 cc=$5 cflags=$6
system=${7:-Linux} emulator=${8:-} toolchain=${9:-}
windows=0
[ "$system" = Windows ] && windows=1
cmake=${CMAKE:-cmake}
work=$(mktemp -d "${TMPDIR:-/tmp}/word2-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }

# ---- install -----------------------------------------------------------------
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }

lib=$prefix/$libdir
check "header installed" test -f "$prefix/$includedir/ZD_Word2.h"
if [ $windows -eq 1 ]; then
  for f in bin/ZD_Word2.dll "$libdir/libZD_Word2.dll.a" "$libdir/ZD_Word2.lib" "$libdir/ZD_Word2.def"; do
    check "installed $f" test -f "$prefix/$f"
  done
  check "the .def file names the two entry points" \
    test "$(grep -Ev '^[[:space:]]*(;|$)' "$lib/ZD_Word2.def" | tr -s ' \r' ' ' | tr '\n' ' ')" = \
    "LIBRARY ZD_Word2.dll EXPORTS  CreateWord2Service  FreeWord2Service "
  if [ -f "$build/bin/word2.exe" ]; then check "installed bin/word2.exe" test -f "$prefix/bin/word2.exe"; fi
else
  check "real library file" test -f "$lib/libZD_Word2.so.1.4.0" -a ! -L "$lib/libZD_Word2.so.1.4.0"
  check "SONAME link" test "$(readlink "$lib/libZD_Word2.so.1")" = libZD_Word2.so.1.4.0
  check "development link" test "$(readlink "$lib/libZD_Word2.so")" = libZD_Word2.so.1
fi
for f in ZD_Word2Config.cmake ZD_Word2ConfigVersion.cmake ZD_Word2Targets.cmake; do
  check "CMake package file $f" test -f "$lib/cmake/ZD_Word2/$f"
done
check "pkg-config file" test -f "$lib/pkgconfig/ZD_Word2.pc"

# ---- pkg-config --------------------------------------------------------------
export PKG_CONFIG_PATH=$lib/pkgconfig
check "pkg-config version" test "$(pkg-config --modversion ZD_Word2)" = 1.4.0
requires=$(pkg-config --print-requires-private ZD_Word2 | tr '\n' ' ')
for module in expat zlib minizip; do
  case " $requires " in *" $module "*) ;; *) fail "Requires.private lacks $module: $requires" ;; esac
done
exe=
link_extra=(-Wl,-rpath,"$lib")
if [ $windows -eq 1 ]; then exe=.exe link_extra=(-lshell32); fi
# shellcheck disable=SC2046,SC2086 # flags are word lists
if ! "$cc" $cflags -std=c99 -Wall -Wextra -pedantic -Werror $(pkg-config --cflags ZD_Word2) \
     "$source/examples/host.c" -o "$work/host-pkg-config$exe" $(pkg-config --libs ZD_Word2) \
     "${link_extra[@]}" 2>"$work/pkg-config.log"; then
  cat "$work/pkg-config.log" >&2
  fail "host built through pkg-config"
fi
# The import library an MSVC host links, made by dlltool from the .def file.
if [ $windows -eq 1 ] && ! "$cc" $cflags -std=c99 -Wall -Wextra -pedantic -Werror -I"$prefix/$includedir" \
     "$source/examples/host.c" -o "$work/host-msvc-lib.exe" "$lib/ZD_Word2.lib" -lshell32 2>"$work/msvc-lib.log"; then
  cat "$work/msvc-lib.log" >&2
  fail "host linked with ZD_Word2.lib"
fi

# ---- find_package ------------------------------------------------------------
if ! { "$cmake" -S "$source/examples" -B "$work/host-cmake" -DCMAKE_BUILD_TYPE=Release \
         -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$cflags" \
         ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain"} \
         -DCMAKE_COMPILE_WARNING_AS_ERROR=ON &&
       "$cmake" --build "$work/host-cmake"; } >"$work/cmake.log" 2>&1; then
  cat "$work/cmake.log" >&2
  fail "host built through find_package"
fi

# ---- a package to read -------------------------------------------------------
python3 - "$work/tiny.docx" <<'PY'
import sys, zipfile
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" ' \
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
PNG = b'\x89PNG\r\n\x1a\nnot really an image'
drawing = ('<w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0" '
           'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing">'
           '<wp:extent cx="914400" cy="457200"/><wp:docPr id="1" name="Picture 1"/>'
           '<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">'
           '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">'
           '<pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">'
           '<pic:nvPicPr><pic:cNvPr id="0" name="image1.png"/></pic:nvPicPr>'
           '<pic:blipFill><a:blip r:embed="rId9"/></pic:blipFill></pic:pic>'
           '</a:graphicData></a:graphic></wp:inline></w:drawing>')
parts = {
    '[Content_Types].xml':
        '<?xml version="1.0" encoding="UTF-8"?><Types '
        'xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Default Extension="png" ContentType="image/png"/></Types>',
    '_rels/.rels':
        '<?xml version="1.0" encoding="UTF-8"?><Relationships '
        'xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="' + R + 'officeDocument" Target="word/document.xml"/>'
        '</Relationships>',
    'word/_rels/document.xml.rels':
        '<?xml version="1.0" encoding="UTF-8"?><Relationships '
        'xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="' + R + 'styles" Target="styles.xml"/>'
        '<Relationship Id="rId9" Type="' + R + 'image" Target="media/image1.png"/>'
        '<Relationship Id="rId7" Type="' + R + 'hyperlink" Target="https://example.org/" TargetMode="External"/>'
        '</Relationships>',
    'word/styles.xml':
        '<?xml version="1.0" encoding="UTF-8"?><w:styles ' + W + '>'
        '<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/></w:style>'
        '</w:styles>',
    'word/document.xml':
        '<?xml version="1.0" encoding="UTF-8"?><w:document ' + W + '><w:body>'
        '<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr>'
        '<w:r><w:t xml:space="preserve">Hello, </w:t></w:r><w:r><w:t>world</w:t></w:r></w:p>'
        '<w:p><w:r><w:t xml:space="preserve">see </w:t></w:r>'
        '<w:hyperlink r:id="rId7"><w:r><w:t>the link</w:t></w:r></w:hyperlink></w:p>'
        '<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>'
        '<w:p><w:r>' + drawing + '</w:r></w:p>'
        '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>'
        '</w:body></w:document>',
}
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text)
    z.writestr('word/media/image1.png', PNG)
PY

# A host as its system starts it: under the emulator with the DLL beside it,
# or with the library folder on the search path.
start_host() { # binary arguments...
  local host=$1
  shift
  if [ $windows -eq 1 ]; then
    cp "$prefix/bin/ZD_Word2.dll" "$(dirname "$host")/"
    $emulator "$host" "$@" | tr -d '\r'
    return "${PIPESTATUS[0]}"
  fi
  LD_LIBRARY_PATH=$lib "$host" "$@"
}

run_host() { # name binary
  local name=$1 host=$2 out=$work/out-$1
  [ -f "$host" ] || return 0 # its build already failed
  mkdir -p "$out"
  local status=0
  start_host "$host" -o "$out" "$work/tiny.docx" >"$work/$name.out" 2>"$work/$name.err" || status=$?
  cat >"$work/$name.expected" <<EXPECTED
document word/document.xml
1 paragraph (heading 1): Hello, world
2 paragraph: see the link
3 table: 1 rows
4 paragraph: [picture $out/tiny/word/media/image1.png]
5 other
end word/document.xml, 5 blocks
result 0
EXPECTED
  check "$name host exit status ($status)" test "$status" = 0
  if ! diff -u "$work/$name.expected" "$work/$name.out" >&2; then
    cat "$work/$name.err" >&2
    fail "$name host output"
  fi
  check "$name host extracted the image" cmp -s "$out/tiny/word/media/image1.png" \
    <(python3 -c 'import sys; sys.stdout.buffer.write(b"\x89PNG\r\n\x1a\nnot really an image")')
  # A package that cannot be opened: the host returns Convert's result.
  status=0
  start_host "$host" -o "$out" "$work/missing.docx" >/dev/null 2>&1 || status=$?
  check "$name host returns Convert's result for a missing package ($status)" test "$status" = 4
}
run_host pkg-config "$work/host-pkg-config$exe"
run_host cmake "$work/host-cmake/host$exe"
if [ $windows -eq 1 ]; then run_host msvc-lib "$work/host-msvc-lib.exe"; fi

if [ "$failures" -ne 0 ]; then
  echo "install test: $failures failure(s)" >&2
  exit 1
fi
echo "install test: installed, built through pkg-config and find_package, hosts ran"
