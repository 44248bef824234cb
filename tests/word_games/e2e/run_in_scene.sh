#!/usr/bin/env bash
# The app, started in a named scene: tests/e2e/run_with_devserver.sh runs this in place of the app.
#   LUMORA_APP=PATH LUMORA_FIRST_SCENE=NAME run_in_scene.sh [app options...]
set -euo pipefail
exec "$LUMORA_APP" --scene "$LUMORA_FIRST_SCENE" "$@"
