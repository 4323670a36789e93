#!/usr/bin/env bash
# Makes the Debian packages from a build folder, unpacks them into a
# scratch root as dpkg would install them, and checks what a user gets:
# files owned by root in their places, dependencies for every library the
# binaries load, no run path, valid desktop entry and metainfo, clean
# manual pages, and both programs, run from PATH in that root, giving the
# results their tests expect.
#
#   check_packages.sh CPACK BUILD_DIR SCRATCH VERSION EXPECTED_OUTPUT
set -euo pipefail

cpack=$1 build=$2 scratch=$3 version=$4 expected=$5
failures=0
fail() {
  printf 'package check: %s\n' "$*" >&2
  failures=$((failures + 1))
}

for tool in dpkg-deb dpkg-shlibdeps readelf desktop-file-validate \
  appstreamcli groff; do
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
for package in talvor corvane; do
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
done

PATH="$root/usr/bin:$PATH"
for program in talvor corvane; do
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
  entry="$root/usr/share/applications/$id.desktop"
  if [ ! -f "$entry" ]; then
    fail "no desktop entry ${entry#"$root"} for the metainfo's id"
  else
    desktop-file-validate "$entry" >&2 || fail "the desktop entry is invalid"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -f "$root/usr/share/icons/hicolor/32x32/apps/$icon.png" ] ||
      fail "no icon '$icon' in the hicolor theme"
  fi
  appstreamcli validate-tree --no-net "$root" >&2 ||
    fail "appstreamcli finds fault with the metainfo"
fi

[ "$failures" -eq 0 ] || exit 1
echo "package check: talvor and corvane $version-1 install and run"
