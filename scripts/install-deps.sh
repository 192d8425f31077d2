#!/usr/bin/env bash
# Installs, with apt-get, every Debian 12 package the project needs that is not there yet.
# Safe to run again: it does nothing when all are present.
set -euo pipefail

packages=(
  # toolchain
  cmake ninja-build g++ ccache mold pkg-config clang-format git curl
  # the coroutine rule's checker
  python3
  # Qt 6 and its QML runtime modules
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-svg-dev qt6-httpserver-dev qt6-5compat-dev qt6-image-formats-plugins
  qt6-l10n-tools qt6-tools-dev qt6-tools-dev-tools libqt6opengl6-dev libgl-dev
  qt6-translations-l10n
  qml6-module-qtquick qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtquick-controls
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-templates
  qml6-module-qtqml-workerscript qml6-module-qt5compat-graphicaleffects
  qml6-module-qtquick-shapes qml6-module-qtquick-dialogs qml6-module-qttest
  # libraries
  qcoro-qt6-dev libmpv-dev libsqlite3-dev rapidjson-dev qtkeychain-qt6-dev libsecret-1-0
  libsodium-dev libqrencode-dev
  # media, fonts, a display for GUI tests and the demo
  ffmpeg openssl mpv fzf fonts-inter fonts-material-design-icons-iconfont
  # a private session bus for the desktop-service tests
  dbus-daemon
  xvfb xauth libgl1-mesa-dri libegl-mesa0 mesa-utils xdotool x11-utils libxcb1-dev
  # a window manager that the window tests of maximised windows start for themselves
  openbox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
