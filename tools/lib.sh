# SPDX-License-Identifier: GPL-3.0-or-later
# Shell functions that dev and the scripts in tools/ and corvane/ share.
# Sourced, not run: . "$root/tools/lib.sh"

# install_missing PACKAGE...: installs those of the Debian packages that
# are not installed yet, through sudo unless run as root.
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
      || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  printf '%s: installing %s\n' "$(basename "$0")" "${missing[*]}" >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# start_xvfb NUMBER SIZE [LOG]: starts a virtual X server at 96 dots per
# inch with one screen of SIZE (such as 1024x768x24) on display :NUMBER,
# or, with NUMBER empty, on a free display that the server picks itself.
# Its messages go to LOG (default: nowhere). Sets xvfb_pid and exports
# DISPLAY; fails when the server is not up within ten seconds. stop_xvfb
# ends it.
xvfb_pid=
start_xvfb() {
  local number=$1 size=$2 log=${3:-/dev/null} chosen k
  chosen=$(mktemp)
  if [ -n "$number" ]; then
    echo "$number" >"$chosen"
    Xvfb ":$number" -screen 0 "$size" -dpi 96 -nolisten tcp >>"$log" 2>&1 &
  else
    Xvfb -displayfd 3 -screen 0 "$size" -dpi 96 -nolisten tcp \
      3>"$chosen" >>"$log" 2>&1 &
  fi
  xvfb_pid=$!
  for k in $(seq 100); do
    if [ -s "$chosen" ] && [ -e "/tmp/.X11-unix/X$(cat "$chosen")" ]; then
      export DISPLAY=":$(cat "$chosen")"
      rm -f "$chosen"
      return 0
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$chosen"
  printf '%s: Xvfb did not start\n' "$(basename "$0")" >&2
  return 1
}

stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  fi
}
