#!/usr/bin/env bash
# Installs what is missing on a fresh Debian/Ubuntu machine: system packages and the web dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config git python3 zip unzip
  libwebkit2gtk-4.1-dev libsoup-3.0-dev webkit2gtk-driver xvfb xauth
  gstreamer1.0-plugins-good gstreamer1.0-plugins-base gstreamer1.0-libav gstreamer1.0-x
  libsqlite3-dev libarchive-dev libzstd-dev libbz2-dev zlib1g-dev libdeflate-dev libbrotli-dev
  libsodium-dev libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libcpp-httplib-dev libqpdf-dev
  libzip-dev clang clang-tidy libclang-rt-14-dev libgtest-dev nodejs npm
  matchbox-window-manager gstreamer1.0-tools gstreamer1.0-plugins-ugly openssl
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-pulseaudio gstreamer1.0-pipewire xdotool dbus-daemon
  minisign desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  # nodejs may come from another repository with npm bundled; accept any working node/npm.
  if [[ $p == npm || $p == nodejs ]] && command -v "${p/nodejs/node}" >/dev/null 2>&1; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The web build needs Node.js 20 or newer; Debian 12 and Ubuntu 24.04 package 18. Then a current
# Node comes from the npm registry into .cache/node (the `node` package ships the binary), and every
# script puts it first on PATH (scripts/node-env.sh). Nothing is installed system-wide.
node_major() { node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0; }
source scripts/node-env.sh
if (($(node_major) < 20)); then
  echo "Node.js $(node --version 2>/dev/null || echo none) is too old for the web build; bringing Node.js 22 into .cache/node"
  mkdir -p .cache/node
  npm install --prefix .cache/node --no-audit --no-fund --no-save node@22 >/dev/null
  source scripts/node-env.sh
  if (($(node_major) < 20)); then
    echo "Node.js 20 or newer is needed for the web build (found: $(node --version 2>/dev/null || echo none))." >&2
    exit 1
  fi
fi

if [[ ! -d web/node_modules ]] || [[ web/package-lock.json -nt web/node_modules/.package-lock.json ]]; then
  (cd web && npm ci --no-audit --no-fund)
fi
