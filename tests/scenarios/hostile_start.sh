#!/usr/bin/env bash
# The real executable against hostile starts: bad numbers and files on the command line,
# bad scripts, unusable profiles and log targets, a second game on one profile, a file
# size limit. Each case names what must happen; every failing case is listed at the end.
# usage: hostile_start.sh OVERRUN WORK_DIR
set -u
game="$1"; work="$2"
rm -rf "$work"; mkdir -p "$work"
failures=()
s="$work/scripts"; mkdir -p "$s"
printf 'quit\n' > "$s/quit.txt"

# refused NAME REGEX ARGS...: exits non-zero within 20 s, output matching REGEX.
refused() {
  local name="$1" regex="$2"; shift 2
  local out rc
  out=$(timeout 20 "$game" --headless --data-dir "$work/data_$name" "$@" 2>&1); rc=$?
  if [ $rc -eq 0 ] || [ $rc -ge 124 ] || ! grep -Eq -- "$regex" <<<"$out"; then
    failures+=("$name (exit $rc): $(tail -3 <<<"$out" | tr '\n' ' ' | cut -c1-300)")
  fi
}
# runs NAME REGEX ARGS...: exits 0, output matching REGEX.
runs() {
  local name="$1" regex="$2"; shift 2
  local out rc
  out=$(timeout 60 "$game" --headless --data-dir "$work/data_$name" "$@" 2>&1); rc=$?
  if [ $rc -ne 0 ] || ! grep -Eq -- "$regex" <<<"$out"; then
    failures+=("$name (exit $rc): $(tail -3 <<<"$out" | tr '\n' ' ' | cut -c1-300)")
  fi
}

# ---- numbers on the command line: refused, never wrapped
refused fps_past_int   "--fps expects a whole number from 1 to 1000, got '2147483648'" --fps 2147483648
refused fps_negative   "--fps expects a whole number" --fps -5
refused bench_past_int "--bench-wave expects a whole number from 1 to 1000" --bench-wave 4294967297
refused frames_huge    "--frames expects a whole number from 1 to 100000000" --frames 99999999999999999999
refused seed_past_64   "--seed expects a whole number from 0 to 18446744073709551615" --seed 18446744073709551616
refused seed_hex       "--seed expects a whole number" --seed 0x10
refused size_huge      "--size expects WxH from 320x240" --size 99999999999x720
refused control_bytes  "unknown option '--x\\\\x1b\[31m'" "$(printf -- '--x\033[31m')"

# ---- scripts: regular files of bounded size and lines only
mkdir -p "$s/folder"
refused script_dev_zero "/dev/zero: cannot read the script: not a regular file" --script /dev/zero
refused script_folder   "folder: cannot read the script: not a regular file" --script "$s/folder"
head -c 2000000 /dev/zero | tr '\0' '#' > "$s/big.txt"
refused script_too_big  "larger than 1048576 bytes" --script "$s/big.txt"
{ printf 'log "'; head -c 5000 /dev/zero | tr '\0' 'a'; printf '"\n'; } > "$s/long_line.txt"
refused script_long_line "long_line.txt:1: the line is longer than 4096 bytes" --script "$s/long_line.txt"
printf 'wait_seconds nan\nquit\n' > "$s/nan.txt"
refused script_nan      "nan.txt:1: expected seconds, got 'nan'" --script "$s/nan.txt" --scene Demo_Yard
printf 'time_scale inf\nquit\n' > "$s/inf.txt"
refused script_inf      "inf.txt:1: expected a time scale, got 'inf'" --script "$s/inf.txt" --scene Demo_Yard
printf 'wait_text Nothing "x" inf\nquit\n' > "$s/inf_wait.txt"
refused script_inf_wall_clock "inf_wait.txt:1: expected seconds above 0, got 'inf'" --script "$s/inf_wait.txt" --scene Demo_Yard
printf 'pace inf\nquit\n' > "$s/inf_pace.txt"
refused script_inf_pace "inf_pace.txt:1: expected a factor of 0 or more, got 'inf'" --script "$s/inf_pace.txt" --scene Demo_Yard
printf 'bogus\033]0;owned\007\n' > "$s/ctl.txt"
refused script_control_bytes "unknown command 'bogus\\\\x1b\]0;owned\\\\x07'" --script "$s/ctl.txt"
# The debug log reaches the terminal with --verbose (else it goes to <data folder>/logs).
printf 'log "ring\033[2J"\nquit\n' > "$s/log_ctl.txt"
runs script_log_control_bytes 'script: ring\\x1b\[2J' --script "$s/log_ctl.txt" --scene Demo_Yard --verbose
printf '\xef\xbb\xbflog "bom ok"\nwait_log "bom ok"\nquit\n' > "$s/bom.txt"
runs script_bom "script: bom ok" --script "$s/bom.txt" --scene Demo_Yard --verbose

# ---- the log target is checked at start
refused log_full   "cannot write the log file '/dev/full'" --log /dev/full --script "$s/quit.txt"
refused log_folder "cannot write the log file .*: it is a folder" --log "$work" --script "$s/quit.txt"

# ---- profiles that would lose progress unseen are refused, and left as they were
mkdir -p "$work/data_profile_empty"; : > "$work/data_profile_empty/prefs.sqlite"
refused profile_empty "is empty \(0 bytes\) where a profile was expected: restore it from a backup, or delete it" \
  --script "$s/quit.txt"
[ -s "$work/data_profile_empty/prefs.sqlite" ] && failures+=("profile_empty: the empty file was written")
mkdir -p "$work/data_profile_foreign"
sqlite3 "$work/data_profile_foreign/prefs.sqlite" "CREATE TABLE photos(id INTEGER); INSERT INTO photos VALUES(1);"
before=$(sha256sum < "$work/data_profile_foreign/prefs.sqlite")
refused profile_foreign "is another program's database \(photos\), not a profile: move it away" --script "$s/quit.txt"
[ "$before" = "$(sha256sum < "$work/data_profile_foreign/prefs.sqlite")" ] || failures+=("profile_foreign: file changed")
mkdir -p "$work/data_profile_readonly"
printf 'set_pref_int Player_Cash 700\nquit\n' > "$s/cash.txt"
"$game" --headless --data-dir "$work/data_profile_readonly" --script "$s/cash.txt" >/dev/null 2>&1
chmod 444 "$work/data_profile_readonly/prefs.sqlite"
as_user=()
if [ "$(id -u)" -eq 0 ]; then  # root writes anything: try as an ordinary user
  chown -R 65534:65534 "$work/data_profile_readonly"; chmod 755 "$work" "$s"; chmod 644 "$s"/*.txt
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
out=$("${as_user[@]}" "$game" --headless --data-dir "$work/data_profile_readonly" --script "$s/quit.txt" 2>&1); rc=$?
if [ $rc -eq 0 ] || ! grep -q "no progress could be saved: make it writable" <<<"$out"; then
  failures+=("profile_readonly (exit $rc): $(tail -2 <<<"$out" | tr '\n' ' ')")
fi

# ---- one game per profile; a lock left by a killed game is taken over
printf 'wait_frames 900000\nquit\n' > "$s/hold.txt"
"$game" --headless --data-dir "$work/data_shared" --script "$s/hold.txt" --scene Demo_Yard >/dev/null 2>&1 &
first=$!
for _ in $(seq 100); do [ -s "$work/data_shared/overrun.lock" ] && break; sleep 0.1; done
out=$("$game" --headless --data-dir "$work/data_shared" --script "$s/quit.txt" 2>&1); rc=$?
if [ $rc -eq 0 ] || ! grep -q "another game (process $first) is already using the profile" <<<"$out"; then
  failures+=("second_instance (exit $rc): $(tail -2 <<<"$out" | tr '\n' ' ')")
fi
kill -KILL $first; wait $first 2>/dev/null
grep -qx "$first" "$work/data_shared/overrun.lock" || failures+=("stale_lock: the killed game's lock file is gone")
out=$("$game" --headless --data-dir "$work/data_shared" --script "$s/cash.txt" 2>&1) || \
  failures+=("stale_lock: a lock left by a killed game blocked the next start: $(tail -2 <<<"$out" | tr '\n' ' ')")

# ---- past a file size limit the game goes on and tells the player once
{
  echo 'wait_frames 2'
  for i in $(seq 40); do printf 'set_pref_string Filler%d "%s"\n' "$i" "$(head -c 3000 /dev/zero | tr '\0' 'f')"; done
  echo 'wait_active SaveNotice 30'
  echo 'expect_log_count "progress cannot be saved" 1'
  echo 'quit'
} > "$s/fill.txt"
out=$(bash -c 'ulimit -f 96; exec "$@"' _ "$game" --headless --data-dir "$work/data_fsize" --script "$s/fill.txt" \
  --scene Demo_Yard --verbose 2>&1); rc=$?
n=$(grep -c "progress cannot be saved" <<<"$out")
if [ $rc -ne 0 ] || [ "$n" -ne 1 ]; then
  failures+=("file_size_limit (exit $rc, $n notices): $(tail -3 <<<"$out" | tr '\n' ' ' | cut -c1-300)")
fi

if [ ${#failures[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failures[@]}"
  exit 1
fi
echo "every hostile start handled"
