#!/usr/bin/env bash
# Installs every Debian package that the build and the tests need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config bison python3
  clang clang-format
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqlite3-dev sqlite3 libicu-dev libxerces-c-dev zlib1g-dev libssl-dev
  libcrypt-dev
  libhunspell-dev hunspell-en-us libiodbc2-dev libsqliteodbc odbc-postgresql postgresql
  nlohmann-json3-dev lua5.4
  libcairo2-dev libpango1.0-dev libfontconfig-dev fonts-dejavu-core
  libpng-dev libjpeg-dev libtiff-dev libgif-dev libgdk-pixbuf-2.0-dev
  librsvg2-dev libpoppler-glib-dev libexiv2-dev poppler-utils
  libzip-dev libboost-dev libcurl4-openssl-dev curl openssl zip unzip 7zip libxml2-utils xsltproc
  wrk
  php-cgi libfcgi-bin
  python3-zeep python3-dbfread python3-dbf
  libgtk-3-dev xvfb libxtst-dev xdotool xclip x11-utils imagemagick
  libsndfile1-dev libasound2-dev alsa-utils sound-theme-freedesktop dbus python3-dbusmock
  python3-aiosmtpd socat slapd ldap-utils libldap-dev libsasl2-dev sasl2-bin
  fontconfig hostname
  lz4
  file
  unrtf pandoc
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null; then
  $sudo apt-get update -q >/dev/null
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi
