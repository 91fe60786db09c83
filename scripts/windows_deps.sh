#!/usr/bin/env bash
# Builds expat and minizip for 32-bit Windows (i686-w64-mingw32) from Debian's
# own source packages, as static libraries with pkg-config files, into
# build/windows-deps/prefix; zlib comes from libz-mingw-w64-dev (its static
# libz.a only, so that the DLL imports no zlib1.dll). The sources are fetched
# with `apt-get source` through a private source list and private package
# lists under build/windows-deps/apt: the machine's apt configuration is never
# touched. A finished prefix is reused as long as it exists.
#
# usage: bash scripts/windows_deps.sh [PREFIX]     prints the prefix when done
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$root/build/windows-deps
prefix=${1:-$work/prefix}
stamp=$prefix/.complete
jobs=$(nproc 2>/dev/null || echo 2)
cc=i686-w64-mingw32-gcc-posix
ar=i686-w64-mingw32-ar
toolchain=$root/cmake/mingw-i686.cmake

if [ -f "$stamp" ]; then
  echo "$prefix"
  exit 0
fi
rm -rf "$prefix" "$work/src"
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include/minizip" "$work/src" \
         "$work/apt/lists/partial" "$work/apt/cache/archives/partial"

# ---- sources -----------------------------------------------------------------
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
cat >"$work/apt/sources.list" <<LIST
deb-src http://deb.debian.org/debian $codename main
deb-src http://deb.debian.org/debian $codename-updates main
deb-src http://deb.debian.org/debian-security $codename-security main
LIST
apt_options=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
             -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
             -o APT::Sandbox::User=root -o Debug::NoLocking=1)
apt-get "${apt_options[@]}" -qq update </dev/null

# The newest version of the source package whose files can be fetched (a
# mirror may not carry every security update's files).
fetch_source() { # PACKAGE
  local version
  for version in $(apt-cache "${apt_options[@]}" showsrc "$1" | sed -n 's/^Version: //p' | sort -rV | uniq); do
    if (cd "$work/src" && apt-get "${apt_options[@]}" -qq source "$1=$version" </dev/null >/dev/null 2>&1); then
      echo "== $1 $version" >&2
      return 0
    fi
  done
  echo "cannot fetch the source package $1" >&2
  return 1
}
fetch_source expat
fetch_source minizip

# ---- expat -------------------------------------------------------------------
expat=$(find "$work/src" -maxdepth 3 -type f -name expat_config.h.cmake -printf '%h\n' | head -n 1)
# The security patches test "#if XML_DTD == 1": the defines must carry a value.
sed -i -e 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' -e 's/^#cmakedefine XML_NS$/#cmakedefine XML_NS 1/' \
  "$expat/expat_config.h.cmake"
cmake -S "$expat" -B "$work/expat-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
  -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=ON >/dev/null
cmake --build "$work/expat-build" -j "$jobs" >/dev/null
cmake --install "$work/expat-build" >/dev/null
# A static expat must be declared so to its users (no dllimport).
sed -i 's/^Cflags: \(.*\)$/Cflags: \1 -DXML_STATIC/' "$prefix/lib/pkgconfig/expat.pc"

# ---- zlib --------------------------------------------------------------------
# Only the static archive, alone in its folder: beside libz.dll.a the import
# library would be found first.
ln -sf /usr/i686-w64-mingw32/lib/libz.a "$prefix/lib/libz.a"
cat >"$prefix/lib/pkgconfig/zlib.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=/usr/i686-w64-mingw32/include

Name: zlib
Description: zlib compression library (static, for i686-w64-mingw32)
Version: $(sed -n 's/^Version: //p' /usr/i686-w64-mingw32/lib/pkgconfig/zlib.pc)
Libs: -L\${libdir} -lz
Cflags:
PC

# ---- minizip -----------------------------------------------------------------
# Debian's source has no build for Windows; its C files compile as they are.
minizip=$(find "$work/src" -maxdepth 3 -type f -name iowin32.c -printf '%h\n' | head -n 1)
objects=()
for name in ioapi unzip zip mztools iowin32; do
  "$cc" -O2 -Wno-incompatible-pointer-types -c "$minizip/$name.c" -o "$work/src/minizip-$name.o"
  objects+=("$work/src/minizip-$name.o")
done
"$ar" rcs "$prefix/lib/libminizip.a" "${objects[@]}"
cp "$minizip"/{ioapi,unzip,zip,mztools,iowin32,crypt}.h "$prefix/include/minizip/"
cat >"$prefix/lib/pkgconfig/minizip.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: minizip
Description: ZIP reading and writing of zlib's contrib, with its Windows file layer
Version: $(sed -n 's/^Version: \([0-9.]*\).*/\1/p' "$work/src"/minizip_*.dsc 2>/dev/null | head -n 1)
Requires: zlib
Libs: -L\${libdir} -lminizip
Cflags: -I\${includedir} -I\${includedir}/minizip
PC

touch "$stamp"
echo "$prefix"
