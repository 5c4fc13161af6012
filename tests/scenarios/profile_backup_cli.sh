#!/bin/sh
# --export-profile and --import-profile: a backup made, the profile changed, a restore
# declined and then taken, the replaced profile kept as a backup that restores too; bad
# files (damaged, foreign, newer, absent) refused with their message and nothing changed.
# usage: profile_backup_cli.sh OVERRUN DATA_DIR DAMAGED_BACKUP
set -u
game=$1
dir=$2
damaged=$3
rm -rf "$dir" && mkdir -p "$dir" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

script() { printf '%s\n' "$@" > "$dir/script.txt"; }
run_script() { "$game" --headless --verbose --scene Demo_Yard --data-dir "$dir/game" --script "$dir/script.txt" > "$dir/out.txt" 2>&1; }
# The profile's cash, as the game lists it.
cash() {
    script "dump_prefs" "quit"
    run_script || fail "dump_prefs run failed: $(cat "$dir/out.txt")"
    grep -o 'prefs: Player_Cash int [0-9]*' "$dir/out.txt" | grep -o '[0-9]*$'
}

script "set_pref_int Player_Cash 3000" "set_pref_int Mission_ID_ 4" "quit"
run_script || fail "set-up run failed: $(cat "$dir/out.txt")"
[ "$(cash)" = 3000 ] || fail "set-up: cash is $(cash)"

"$game" --data-dir "$dir/game" --export-profile "$dir/mine.backup" || fail "export failed"
head -1 "$dir/mine.backup" | grep -qx 'overrun-profile-backup' || fail "export: not a backup"
ls "$dir" | grep -q tmp && fail "export left a temp file"

script "set_pref_int Player_Cash 9000" "quit"
run_script || fail "change run failed"

# Declined (and no answer at all): nothing changes.
echo n | "$game" --data-dir "$dir/game" --import-profile "$dir/mine.backup" > "$dir/out.txt" 2>&1 && fail "a declined import exits 0"
grep -q 'Cash 9000 -> 3000' "$dir/out.txt" || fail "import does not show what it replaces: $(cat "$dir/out.txt")"
"$game" --data-dir "$dir/game" --import-profile "$dir/mine.backup" < /dev/null > /dev/null 2>&1 && fail "an unanswered import exits 0"
[ "$(cash)" = 9000 ] || fail "a declined import changed the cash to $(cash)"

# Bad files: one message each, nothing changed.
printf 'Player_Cash=1\n' > "$dir/foreign.backup"
sed 's/^version 1$/version 7/' "$dir/mine.backup" > "$dir/newer.backup"
head -c 40 "$dir/mine.backup" > "$dir/short.backup"
for bad in "$damaged:damaged" "$dir/foreign.backup:not an Overrun profile backup" \
           "$dir/newer.backup:newer version of the game" "$dir/short.backup:cut short" "$dir/absent.backup:no backup"; do
    file=${bad%%:*}
    says=${bad#*:}
    echo y | "$game" --data-dir "$dir/game" --import-profile "$file" > "$dir/out.txt" 2>&1 && fail "$file was taken"
    grep -q "backup refused: .*$says.* Nothing was changed." "$dir/out.txt" || fail "$file: $(cat "$dir/out.txt")"
done
[ "$(cash)" = 9000 ] || fail "a refused import changed the cash to $(cash)"

# Taken: the old values are back, and the replaced profile is kept and restores in turn.
echo y | "$game" --data-dir "$dir/game" --import-profile "$dir/mine.backup" > "$dir/out.txt" 2>&1 || fail "import failed: $(cat "$dir/out.txt")"
[ "$(cash)" = 3000 ] || fail "after the import the cash is $(cash)"
[ -f "$dir/game/profile-replaced.backup" ] || fail "the replaced profile was not kept"
echo y | "$game" --data-dir "$dir/game" --import-profile "$dir/game/profile-replaced.backup" > /dev/null 2>&1 || fail "the kept profile does not restore"
[ "$(cash)" = 9000 ] || fail "after restoring the kept profile the cash is $(cash)"

# Both at once, or no file name: refused before anything runs.
"$game" --export-profile a --import-profile b > /dev/null 2>&1; [ $? -eq 2 ] || fail "both options were taken"
"$game" --export-profile "" > /dev/null 2>&1; [ $? -eq 2 ] || fail "an empty file name was taken"
echo "profile backup command line: ok"
