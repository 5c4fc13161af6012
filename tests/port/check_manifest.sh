#!/usr/bin/env bash
# The Android manifest is well-formed and asks for what the game needs.
set -euo pipefail
m="$1"
xmllint --noout "$m"
attr() { echo "@*[local-name()='$1']='$2'"; }
for q in \
  "boolean(/manifest/uses-feature[$(attr glEsVersion 0x00030000) and $(attr required true)])" \
  "boolean(/manifest/application/activity[$(attr name org.libsdl.app.SDLActivity) and $(attr screenOrientation sensorLandscape)])" \
  "boolean(/manifest/uses-permission[$(attr name android.permission.INTERNET)])" \
  "count(/manifest/application/activity)=1"; do
  [ "$(xmllint --xpath "$q" "$m")" = true ] || { echo "manifest: $q does not hold" >&2; exit 1; }
done
echo "manifest: ok"
