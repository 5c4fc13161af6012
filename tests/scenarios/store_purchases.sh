#!/usr/bin/env bash
# The shops and the test store on the real executable: cancelled and failed purchases of
# every kind of product grant nothing and say so (menu shop and in-mission shop); a
# purchase the game stopped before granting is granted exactly once at the next start;
# restore brings the offers back on a fresh profile with the same store account; an
# unreadable grant record is reported and nothing is granted blindly.
# usage: store_purchases.sh OVERRUN WORK_DIR
set -u
game="$1"; work="$2"
rm -rf "$work"; mkdir -p "$work"
failures=()

# run NAME SCRIPT_TEXT ARGS...: the game on data folder NAME runs the script and exits 0.
run() {
  local name="$1" text="$2"; shift 2
  local script="$work/$name.$RANDOM.txt" out rc
  printf '%s\n' "$text" > "$script"
  out=$(timeout 120 "$game" --headless --data-dir "$work/data_$name" --script "$script" "$@" 2>&1); rc=$?
  if [ $rc -ne 0 ]; then
    failures+=("$name (exit $rc): $(grep -E '^overrun:' <<<"$out" | tail -2 | tr '\n' ' ' | cut -c1-400)")
  fi
}

refused_answer=$(timeout 20 "$game" --headless --data-dir "$work/data_bad_option" --store-auto maybe 2>&1)
if [ $? -ne 2 ] || ! grep -q "\-\-store-auto expects buy, cancel or fail, got 'maybe'" <<<"$refused_answer"; then
  failures+=("bad --store-auto value: $refused_answer")
fi

# Nothing of any kind is granted: no grant record, balances and offers as they were.
untouched_menu='expect_pref_int Player_Cash 500
expect_pref_int Player_Gold 0
expect_pref_int Player_Gernades 10
expect_pref_int Player_Heals 5
expect_no_pref Player_IAP_RemoveAds
expect_no_pref 3IsGunUnlocked
expect_no_pref 4IsGunUnlocked
expect_no_pref IAP_GrantedPurchases'

for answer in cancel fail; do
  if [ $answer = cancel ]; then said="Purchase cancelled: nothing was charged or granted"
  else said="Purchase failed (the test store was told to fail): nothing was granted"; fi
  # ---- the menu shop: a pack of each kind, and both kinds of offer
  run "menu_$answer" "set_pref_int Mission_ID_ 3
load_scene UI_Screen
wait_active MainMenu 120
click ShopBTN
wait_active ItemsPage 10
click ItemBTN1_Gernade1
wait_text ShopMessage \"$said\"
click ShopCashTab
click CashBTN4
expect_active TestStoreDialog true
wait_text ShopMessage \"$said\"
expect_active TestStoreDialog false
click ShopGoldTab
click GoldBTN1
wait_text ShopMessage \"$said\"
click ShopOfferTab
click OfferBTN1
wait_text ShopMessage \"$said\"
click OfferBTN3
wait_text ShopMessage \"$said\"
expect_text CashTXT \"500\"
$untouched_menu
quit" --store-auto $answer

  # ---- the in-mission shop over a won mission 5 (3500 cash and 30 gold on 250 and 7)
  run "mission_$answer" "set_pref_int Mission_ID_ 5
set_pref_int Player_Cash 250
set_pref_int Player_Gold 7
load_scene Street_RunIn
wait_active SkipButton 120
wait_inactive LoadingScreen 300
click SkipButton
wait_tag Zombie 900
kill_zombies 1000 20000
wait_active MissionCompleteScreen 600
wait_seconds 3
click HeaderCashBTN
wait_frames 2
click ShopCashPack1
wait_text ShopMessage \"$said\"
click ShopGoldTab
click ShopGoldPack4
wait_text ShopMessage \"$said\"
click ShopItemsTab
click ShopFirstAid1
wait_text ShopMessage \"$said\"
click ShopOfferTab
click ShopOffer1
wait_text ShopMessage \"$said\"
click ShopOffer2
wait_text ShopMessage \"$said\"
expect_text HeaderCashText \"3750\"
expect_pref_int Player_Cash 3750
expect_pref_int Player_Gold 37
expect_no_pref Player_IAP_RemoveAds
expect_no_pref 3IsGunUnlocked
expect_no_pref IAP_GrantedPurchases
quit" --scene Demo_Yard --store-auto $answer
done

# ---- a restart between purchase and grant: the store's account holds a completed purchase
# the game never granted (it stopped in between). The next start grants it, once.
mkdir -p "$work/data_restart"
cat > "$work/data_restart/test_store.json" <<'JSON'
{"next": 2, "purchases": [{"id": "test-1", "product": "CashBTN3", "consumable": true, "finished": false}]}
JSON
for start in first second; do
  run restart "expect_pref_int Player_Cash 60000
expect_pref_string IAP_GrantedPurchases \"{\\\"test-1\\\":\\\"CashBTN3\\\"}\"
quit"
done
grep -q '"finished": true' "$work/data_restart/test_store.json" || failures+=("restart: the purchase was not finished in the store")
# Granted and recorded, but the store never heard: the start finishes it without a grant.
mkdir -p "$work/data_recorded"
run recorded "set_pref_int Player_Gold 300
set_pref_string IAP_GrantedPurchases \"{\\\"test-4\\\":\\\"GoldBTN2\\\"}\"
quit"
cat > "$work/data_recorded/test_store.json" <<'JSON'
{"next": 5, "purchases": [{"id": "test-4", "product": "GoldBTN2", "consumable": true, "finished": false}]}
JSON
run recorded "expect_pref_int Player_Gold 300
quit"
grep -q '"finished": true' "$work/data_recorded/test_store.json" || failures+=("recorded: the purchase was not finished in the store")

# ---- restore: remove-ads and a gun offer come back on a fresh profile; a used cash pack does not
run restore "set_pref_int Mission_ID_ 3
load_scene UI_Screen
wait_active MainMenu 120
click ShopBTN
wait_active ItemsPage 10
click ShopOfferTab
click OfferBTN1
wait_text ShopMessage \"Bought: Remove Ads\"
click OfferBTN3
wait_text ShopMessage \"Bought: Marksman Pack: M4A1, L96, Desert Eagle, SCAR-H, Auto Shotgun\"
click ShopCashTab
click CashBTN1
wait_text ShopMessage \"Bought: 10,000 Cash\"
expect_pref_int Player_Cash 10500
quit" --store-auto buy
rm -f "$work/data_restore/prefs.sqlite"*
run restore "expect_no_pref Player_IAP_RemoveAds
set_pref_int Mission_ID_ 3
load_scene UI_Screen
wait_active MainMenu 120
click SettingsBTN
wait_active Settings 10
click RestorePurchasesBTN
wait_text RestorePurchasesText \"Restored: Remove Ads, Marksman Pack: M4A1, L96, Desert Eagle, SCAR-H, Auto Shotgun\"
expect_pref_int Player_IAP_RemoveAds 1
expect_pref_int 4IsGunUnlocked 1
expect_pref_int 10IsGunUnlocked 1
expect_no_pref 3IsGunUnlocked
expect_pref_int Player_Cash 500
click RestorePurchasesBTN
wait_text RestorePurchasesText \"Every purchase is already here\"
quit"

# ---- an unreadable grant record: reported at start, the waiting purchase kept, not granted;
# the shop takes no new purchase.
run broken "set_pref_string IAP_GrantedPurchases \"{broken\"
quit"
cat > "$work/data_broken/test_store.json" <<'JSON'
{"next": 2, "purchases": [{"id": "test-1", "product": "OfferBTN4", "consumable": false, "finished": false}]}
JSON
run broken "expect_log \"purchase test-1 of OfferBTN4 is not granted: the record of granted purchases (IAP_GrantedPurchases) cannot be read\"
expect_no_pref Player_IAP_RemoveAds
set_pref_int Mission_ID_ 3
load_scene UI_Screen
wait_active MainMenu 120
click ShopBTN
wait_active ItemsPage 10
click ItemBTN1_Gernade1
wait_text ShopMessage \"Purchases are off: the record of granted purchases (IAP_GrantedPurchases) cannot be read. Nothing was charged\"
expect_pref_int Player_Gernades 10
expect_pref_string IAP_GrantedPurchases \"{broken\"
quit" --store-auto buy
grep -q '"finished": false' "$work/data_broken/test_store.json" || failures+=("broken: the purchase left the store")
grep -q '"next": 2' "$work/data_broken/test_store.json" || failures+=("broken: the store was asked for a new purchase")

if [ ${#failures[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failures[@]}"
  exit 1
fi
echo "store purchases: every case held"
