#!/usr/bin/env bash
# Runs Neovim headless with editors/nvim/vorn.lua against a server binary (neovim_check.lua holds
# the checks), in a scratch HOME and TMPDIR so that nothing of the user's set-up takes part.
#   tests/editors/neovim_test.sh SERVER
# Exits 77 (a skip for ctest) when nvim is not installed; `scripts/bootstrap test` installs it.
set -euo pipefail
server="$1"
here="$(cd "$(dirname "$0")" && pwd)"
checkout="$(cd "$here/../.." && pwd)"
if ! command -v nvim >/dev/null; then
  echo "nvim is not installed (scripts/bootstrap test installs it)"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp" "$work/docs" "$work/xdg/config" "$work/xdg/data" \
  "$work/xdg/state" "$work/xdg/cache"
status=0
env -u VORN_LIBRARY_PATH -u XDG_RUNTIME_DIR -u NVIM -u NVIM_LISTEN_ADDRESS -u VIMINIT \
  HOME="$work/home" TMPDIR="$work/tmp" \
  XDG_CONFIG_HOME="$work/xdg/config" XDG_DATA_HOME="$work/xdg/data" \
  XDG_STATE_HOME="$work/xdg/state" XDG_CACHE_HOME="$work/xdg/cache" \
  VORN_NVIM_SERVER="$server" VORN_NVIM_SETUP="$checkout/editors/nvim/vorn.lua" \
  VORN_NVIM_DOCS="$work/docs" \
  timeout -k 5 120 nvim --headless -u NONE -i NONE -n -c "luafile $here/neovim_check.lua" \
  </dev/null || status=$?
if [ "$status" -ne 0 ]; then
  [ "$status" -ne 124 ] || echo "neovim: no result within 120 s"
  # Neovim's own log of the client, when it wrote one.
  find "$work/xdg" -name 'lsp.log' -exec tail -n 40 {} \; 2>/dev/null || true
fi
exit "$status"
