#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need; with
# --run, only those the application needs to be built and run (the sample's
# command). Idempotent and quiet when everything is already there.
set -euo pipefail

# What the application needs to be built and to run: the tools of the
# build, the libraries it links and the files it reads at run time.
run_packages=(
  build-essential cmake ninja-build ccache pkg-config bison python3
  libsqlite3-dev libicu-dev libxerces-c-dev zlib1g-dev libssl-dev libcrypt-dev
  libhunspell-dev hunspell-en-us libiodbc2-dev nlohmann-json3-dev
  libcairo2-dev libpango1.0-dev libfontconfig-dev fontconfig fonts-dejavu-core
  libpng-dev libjpeg-dev libtiff-dev libgif-dev libgdk-pixbuf-2.0-dev
  librsvg2-dev libpoppler-glib-dev libexiv2-dev
  libzip-dev libboost-dev libcurl4-openssl-dev libgtk-3-dev
  libsndfile1-dev libasound2-dev libldap-dev libsasl2-dev sound-theme-freedesktop
  libxbyak-dev
  openssl ca-certificates
)

# What the tests and benchmarks add: the test frameworks, and the servers,
# drivers, clients and tools that the tests start or read results with.
test_packages=(
  mold clang clang-format
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  sqlite3 libsqliteodbc odbc-postgresql postgresql lua5.4
  poppler-utils curl zip unzip 7zip libxml2-utils xsltproc hunspell
  wrk
  php-cgi libfcgi-bin
  python3-zeep python3-dbfread python3-dbf
  xvfb libxtst-dev xdotool xclip x11-utils imagemagick
  alsa-utils dbus python3-dbusmock
  python3-aiosmtpd socat slapd ldap-utils sasl2-bin strace
  hostname procps lz4 file binutils
  exiv2 librsvg2-bin
  fonts-dejavu-extra
  unrtf pandoc python3-docx
  gnumeric
)

case "${1:-}" in
  --run) packages=("${run_packages[@]}") ;;
  "") packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [--run]" >&2; exit 2 ;;
esac

# A TLS library whose files differ from Debian's package (a machine may
# ship one built without some ciphers, such as the DHE key exchanges that
# the TLS tests use) is put back to the package's own files. Only the test
# command does this.
if [ "${1:-}" != "--run" ] && dpkg-query -W libssl3 >/dev/null 2>&1 &&
   dpkg -V libssl3 2>/dev/null | grep -q 'libssl\.so'; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  # The newest package when there is one, else the installed one again.
  $sudo apt-get update -q >/dev/null || true
  $sudo apt-get install -y -q --no-install-recommends libssl3 openssl libssl-dev >/dev/null
  if dpkg -V libssl3 2>/dev/null | grep -q 'libssl\.so'; then
    $sudo apt-get install -y -q --no-install-recommends --reinstall libssl3 >/dev/null
  fi
fi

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
