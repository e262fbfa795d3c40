#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# `setup.sh clang` also installs clang and its sanitizer and fuzzer runtimes.
set -euo pipefail
packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libbullet-dev libsqlite3-dev nlohmann-json3-dev libglm-dev libstb-dev
          fonts-dejavu-core libcli11-dev
          libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libepoxy-dev
          xvfb xauth python3 librsvg2-bin rapidjson-dev)
for extra in "$@"; do
  case "$extra" in
    clang) packages+=(clang-14 clang libclang-rt-14-dev) ;;
    *) echo "setup.sh: unknown extra '$extra'" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
