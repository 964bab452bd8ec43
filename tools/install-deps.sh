#!/usr/bin/env bash
# Installs every package the build, the tests and the screenshots need, from the
# distribution's archive. Installs only what is missing; safe to run again.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ clang clang-format pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  librtmidi-dev libasound2-dev libjack-jackd2-dev jackd2
  libfluidsynth-dev fluidsynth timgm6mb-soundfont liblo-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick x11-utils
  python3
  libsndfile1-dev appstream desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to enable real-time priority; answer no without a prompt.
echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo_cmd[@]}" debconf-set-selections 2>/dev/null || true
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
