#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian packages from a build folder, unpacks them into a
# scratch root as dpkg would install them, and checks what a user gets:
# files owned by root in their places, dependencies for every library the
# binaries load, no run path, the licence and the changelog, nothing that
# lintian finds fault with, valid desktop entry and metainfo, the icon in
# every size, clean manual pages, and the programs, run from PATH in that
# root, giving the results their tests expect.
#
#   check_packages.sh CPACK BUILD_DIR SCRATCH VERSION EXPECTED_OUTPUT \
#     PLACEHOLDER_MAINTAINER PACKAGES
#
# PACKAGES is the CMake list of the packages built, such as
# "talvor;corvane;beaconbench".
set -euo pipefail

cpack=$1 build=$2 scratch=$3 version=$4 expected=$5 placeholder=$6
packages=${7//;/ }
failures=0
fail() {
  printf 'package check: %s\n' "$*" >&2
  failures=$((failures + 1))
}

for tool in dpkg-deb dpkg-shlibdeps dpkg-parsechangelog readelf \
  desktop-file-validate appstreamcli groff lintian; do
  command -v "$tool" >/dev/null || {
    fail "$tool is missing (./dev setup installs it)"
    exit 1
  }
done

rm -rf "$scratch"
mkdir -p "$scratch/debs" "$scratch/root" "$scratch/run"
root="$scratch/root"
if ! (cd "$build" && "$cpack" -G DEB -B "$scratch/debs") \
  >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  fail "cpack failed"
  exit 1
fi

arch=$(dpkg --print-architecture)
for package in $packages; do
  deb="$scratch/debs/${package}_${version}-1_$arch.deb"
  if [ ! -f "$deb" ]; then
    fail "no $(basename "$deb"); cpack made: $(ls "$scratch/debs")"
    exit 1
  fi
  dpkg-deb -x "$deb" "$root"

  # Installed files belong to root and only root may change them.
  bad=$(dpkg-deb -c "$deb" | awk '$2 != "root/root" ||
    $1 !~ /^(drwxr-xr-x|-rwxr-xr-x|-rw-r--r--)$/')
  [ -z "$bad" ] || fail "$package: owner or mode not root's 755/644:"$'\n'"$bad"

  # Every library a binary needs comes from a package the .deb depends on,
  # so that apt installs it.
  depends=" $(dpkg-deb -f "$deb" Depends | sed 's/([^)]*)//g; s/[,|]/ /g') "
  for file in $(dpkg-deb -c "$deb" | awk '/^-/ {print substr($6, 2)}'); do
    readelf -h "$root$file" >/dev/null 2>&1 || continue
    for library in $(readelf -d "$root$file" |
      sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
      owners=$(dpkg -S "*/$library" 2>/dev/null |
        sed 's/: .*//; s/:[^ ,]*//g; s/,/ /g' | tr ' ' '\n' | sort -u)
      found=0
      for owner in $owners; do
        [[ $depends == *" $owner "* ]] && found=1
      done
      [ "$found" -eq 1 ] || fail "$package: $file needs $library, from" \
        "${owners:-no package}, but the package depends on:$depends"
    done
    if readelf -d "$root$file" | grep -Eq '\((RPATH|RUNPATH)\)'; then
      fail "$package: $file has a run path:" \
        "$(readelf -d "$root$file" | grep -E 'RPATH|RUNPATH')"
    fi
  done

  page="$root/usr/share/man/man1/$package.1.gz"
  if [ ! -f "$page" ]; then
    fail "$package: no manual page ${page#"$root"}"
  elif ! warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1) ||
    [ -n "$warnings" ]; then
    fail "$package: ${page#"$root"} does not format cleanly: $warnings"
  fi

  # The licence, in Debian's machine-readable copyright format.
  copyright="$root/usr/share/doc/$package/copyright"
  if [ ! -f "$copyright" ]; then
    fail "$package: no ${copyright#"$root"}"
  else
    format=https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
    [ "$(head -n 1 "$copyright")" = "Format: $format" ] ||
      fail "$package: ${copyright#"$root"} is not in the copyright format:" \
        "$(head -n 1 "$copyright")"
    grep -qx 'License: GPL-3.0-or-later' "$copyright" ||
      fail "$package: ${copyright#"$root"} names no GPL-3.0-or-later"
  fi

  # The changelog, whose first entry is this package at this version.
  changelog="$root/usr/share/doc/$package/changelog.Debian.gz"
  if [ ! -f "$changelog" ]; then
    fail "$package: no ${changelog#"$root"}"
  else
    zcat "$changelog" >"$scratch/changelog" || true
    entry=$(dpkg-parsechangelog -l "$scratch/changelog" -S Source 2>&1)" "$(
      dpkg-parsechangelog -l "$scratch/changelog" -S Version 2>&1) || true
    [ "$entry" = "$package $version-1" ] ||
      fail "$package: the changelog's first entry is '$entry'," \
        "not '$package $version-1'"
  fi

  # A package to hand out names the one who answers for it.
  maintainer=$(dpkg-deb -f "$deb" Maintainer)
  [ "$maintainer" != "$placeholder" ] ||
    printf 'package check: warning: %s: the maintainer is the placeholder %s;%s\n' \
      "$package" "\"$maintainer\"" \
      ' set it with -DPACKAGE_MAINTAINER="Name <email>"' >&2
done

# lintian, Debian's own check of a package, finds no fault; a tag that is
# right for this project is overridden in the package with its reason.
if ! lint=$(lintian --allow-root "$scratch"/debs/*.deb 2>&1) ||
  [ -n "$lint" ]; then
  fail "lintian finds fault with the packages:"$'\n'"$lint"
fi

PATH="$root/usr/bin:$PATH"
for program in $packages; do
  if [ "$(command -v "$program")" != "$root/usr/bin/$program" ]; then
    fail "$program is not in the package's usr/bin"
    exit 1
  fi
done

# talvor in a folder of its own, with no terminal.
(cd "$scratch/run" && talvor PI4 TEST </dev/null >report.txt 2>&1) ||
  fail "talvor PI4 TEST exited with status $?"
if ! cmp -s "$scratch/run/PI4SYMBS.INC" <("$expected" talvor-pi4-test); then
  fail "talvor PI4 TEST wrote a PI4SYMBS.INC other than expected:" \
    "$(od -c "$scratch/run/PI4SYMBS.INC" 2>&1 | head -5)"
fi

status=0
corvane --print --fref 300 </dev/null >"$scratch/listing" 2>"$scratch/err" ||
  status=$?
[ "$status" -eq 0 ] || fail "corvane --print --fref 300 exited with status" \
  "$status: $(cat "$scratch/err")"
cmp -s "$scratch/listing" <("$expected" corvane-fref-300) ||
  fail "corvane --print --fref 300 listed:"$'\n'"$(cat -A "$scratch/listing")"
[ "$(corvane --version)" = "corvane $version" ] ||
  fail "corvane --version says '$(corvane --version)', the package $version"

# The window module is found beside the installed binary: with a display
# platform that does not exist, Qt, which only the module loads, fails,
# and the module says there is no display.
window=$(ulimit -c 0; QT_QPA_PLATFORM=corvane-no-such-platform corvane \
  </dev/null 2>&1 || true)
[[ $window == "corvane: cannot open a window (no display)"* ]] ||
  fail "corvane did not reach Qt from the installed module: $window"

# beaconbench's sound: PI4's 146 symbols of 1/6 s, 16-bit mono at 12000
# samples per second, 44 bytes of WAV header before them; and its check.
if [[ " $packages " == *" beaconbench "* ]]; then
  (cd "$scratch/run" && beaconbench sound --no-sequence DL0ABC \
    </dev/null >sound.txt 2>&1) ||
    fail "beaconbench sound --no-sequence DL0ABC exited with status $?:" \
      "$(cat "$scratch/run/sound.txt")"
  header=$(od -An -c -N16 "$scratch/run/beacon.wav" 2>/dev/null | tr -d ' ')
  size=$(stat -c %s "$scratch/run/beacon.wav" 2>/dev/null || echo none)
  [[ $header == RIFF*WAVEfmt ]] && [ "$size" = $((44 + 2 * 146 * 2000)) ] ||
    fail "beaconbench wrote no 24 1/3 s WAV file: $size bytes, '$header'"
  [ "$(beaconbench --version)" = "beaconbench $version" ] ||
    fail "beaconbench --version says '$(beaconbench --version)'," \
      "the package $version"
  # The check decodes it with the FFTW the package depends on.
  decoded=$(cd "$scratch/run" && beaconbench check beacon.wav 2>&1) ||
    fail "beaconbench check beacon.wav exited with status $?: $decoded"
  # Its first line is the decode; the measurements follow.
  [[ ${decoded%%$'\n'*} == *" 0.00  1153.3  PI4  DL0ABC" ]] ||
    fail "beaconbench check beacon.wav says '$decoded'"
fi

# The desktop entry, its icon and the metainfo that names them.
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
if [ ${#metainfo[@]} -ne 1 ] || [ ! -f "${metainfo[0]}" ]; then
  fail "want one metainfo file, found: ${metainfo[*]}"
else
  id=$(basename "${metainfo[0]}" .metainfo.xml)
  grep -q "<id>$id</id>" "${metainfo[0]}" ||
    fail "the metainfo's id is not its file name $id"
  grep -q "<release version=\"$version\"" "${metainfo[0]}" ||
    fail "the metainfo has no release $version"
  grep -q '<project_license>GPL-3.0-or-later</project_license>' \
    "${metainfo[0]}" || fail "the metainfo does not give the licence"
  grep -q '<metadata_license>' "${metainfo[0]}" ||
    fail "the metainfo does not give its own licence"
  entry="$root/usr/share/applications/$id.desktop"
  if [ ! -f "$entry" ]; then
    fail "no desktop entry ${entry#"$root"} for the metainfo's id"
  else
    desktop-file-validate "$entry" >&2 || fail "the desktop entry is invalid"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    # The icon in every size of the hicolor theme, each PNG as large as its
    # folder says (width and height are bytes 16 to 23 of a PNG).
    icons="$root/usr/share/icons/hicolor"
    [ -f "$icons/scalable/apps/$icon.svg" ] ||
      fail "no scalable icon '$icon' in the hicolor theme"
    for size in 16 24 32 48 64 128 256; do
      png="$icons/${size}x$size/apps/$icon.png"
      if [ ! -f "$png" ]; then
        fail "no $size px icon '$icon' in the hicolor theme"
        continue
      fi
      signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
      read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$png")
      [ "$signature" = 89504e470d0a1a0a ] &&
        [ $(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4)) -eq "$size" ] &&
        [ $(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4)) -eq "$size" ] ||
        fail "${png#"$root"} is not a $size x $size PNG: $(file -b "$png")"
    done
  fi
  appstreamcli validate-tree --no-net "$root" >&2 ||
    fail "appstreamcli finds fault with the metainfo"
fi

[ "$failures" -eq 0 ] || exit 1
echo "package check: ${packages// /, } $version-1 install and run"
