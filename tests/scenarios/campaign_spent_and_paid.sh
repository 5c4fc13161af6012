#!/usr/bin/env bash
# After the bot's campaign of missions 0 to 9 from a fresh profile (its result lines in LOG):
# every reward is in the stored profile less what the bot says it paid in the gun screen,
# gold untouched (it never spends gold), and the gun it carried is one it bought there, with
# that gun unlocked in the profile.
# usage: campaign_spent_and_paid.sh OVERRUN DATA_DIR LOG
set -u
exe="$1"; dir="$2"; log="$3"
total=$(grep -E '^total: ' "$log") || { echo "no total line in $log"; exit 1; }
spent=$(sed -E 's/.* spent_cash=([0-9]+).*/\1/' <<<"$total")
[ "$spent" -gt 0 ] || { echo "the bot spent nothing: $total"; exit 1; }
gun=$(grep -E '^mission 9: won ' "$log" | tail -1 | sed -nE 's/.* gun=([0-9]+).*/\1/p')
[ -n "$gun" ] || gun=$(sed -nE 's/^menus: visit after_mission=8 gun=([0-9]+).*/\1/p' "$log")
script="$dir/../campaign_check_$(basename "$dir").txt"
{
  # 500 to start with, 31000 in the rewards of missions 0 to 9.
  echo "expect_pref_int Player_Cash $((31500 - spent))"
  echo "expect_pref_int Player_Gold 265"
  if [ -n "$gun" ]; then
    echo "expect_pref_int EquippedWeaponID $gun"
    echo "expect_pref_int ${gun}IsGunUnlocked 1"
  fi
  echo "quit"
} > "$script"
# The bot's carried gun is not one of the three the tutorial hands out (slots 0-2).
if [ -n "$gun" ] && [ "$gun" -le 2 ]; then echo "the bot carried gun $gun into mission 9: it bought none"; exit 1; fi
"$exe" --headless --data-dir "$dir" --script "$script"
