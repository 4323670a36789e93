# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=sh
# What avr_test.sh and jt4_avr_test.sh share, sourced by both: a scratch
# folder in $work, fail(), which marks the run failed and goes on, and
# check_size. Each script sets avr_size, with_elf, without_elf,
# flash_limit and ram_limit first.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# Berkeley format: text data bss; flash holds text and data, RAM data and
# bss.
flash() { "$avr_size" "$1" | awk 'NR == 2 {print $1 + $2}'; }
ram() { "$avr_size" "$1" | awk 'NR == 2 {print $2 + $3}'; }

# check_size MODE: the encoder's flash and RAM against the limits. Flash
# and static RAM are those WITH.elf takes beyond WITHOUT.elf; the stack is
# the most that MODE_encode or MODE_pack_symbols used, from the last line
# the controller wrote to $work/avr.txt.
check_size() {
  mode=$1
  flash_bytes=$(($(flash "$with_elf") - $(flash "$without_elf")))
  static_ram=$(($(ram "$with_elf") - $(ram "$without_elf")))
  stack_line=$(tail -n 1 "$work/avr.txt")
  encode_stack=$(echo "$stack_line" |
    sed -n "s/^stack ${mode}_encode \([0-9]*\) .*/\1/p")
  pack_stack=$(echo "$stack_line" |
    sed -n "s/.* ${mode}_pack_symbols \([0-9]*\)\$/\1/p")
  if [ -z "$encode_stack" ] || [ -z "$pack_stack" ]; then
    fail "no stack figures from the controller: '$stack_line'"
    exit 1
  fi
  ram_bytes=$((static_ram + (encode_stack > pack_stack ? encode_stack : pack_stack)))
  echo "flash: $flash_bytes bytes (at most $flash_limit)"
  echo "RAM: $static_ram bytes static, stack $encode_stack bytes in" \
    "${mode}_encode and $pack_stack in ${mode}_pack_symbols:" \
    "$ram_bytes bytes (at most $ram_limit)"
  [ "$flash_bytes" -gt 0 ] || fail "no flash measured"
  [ "$flash_bytes" -le "$flash_limit" ] || fail "flash above $flash_limit bytes"
  [ "$ram_bytes" -le "$ram_limit" ] || fail "RAM above $ram_limit bytes"
}
