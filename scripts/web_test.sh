#!/usr/bin/env bash
# Builds the browser build and plays it in Debian's headless Chromium (tests/web): the page
# from a local server on 127.0.0.1, WebGL2, level 1 beside the native build's picture, touches
# on the HUD and the settings, the save across reloads, a refused second tab, offline play.
# Needs the native build in build/ (scripts/build.sh) for the picture to compare with.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web_build.sh >/dev/null
if [ ! -x build/app/firecrew ]; then
  echo "firecrew web test: no native build in build/ (run scripts/build.sh first)" >&2
  exit 1
fi
exec node tests/web/browser_test.mjs --site build-web/game/app --native build/app/firecrew
