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
  libzip-dev libboost-dev libcurl4-openssl-dev libgtk-3-dev libwebkit2gtk-4.1-dev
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
  wrk nginx-light
  php-cgi libfcgi-bin
  python3-zeep python3-dbfread python3-dbf
  xvfb libxtst-dev libx11-dev xdotool xclip x11-utils imagemagick
  alsa-utils dbus python3-dbusmock
  python3-aiosmtpd socat slapd ldap-utils sasl2-bin strace
  hostname procps lz4 file binutils gdb linux-perf valgrind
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

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# apt-get, its output dropped, waiting while another install holds the
# package manager's locks (two test commands started at once on one
# machine): apt itself waits for dpkg's lock, and a run that still finds a
# lock taken (the package lists', which apt does not wait for) is tried
# again, for OVAK_APT_LOCK_WAIT seconds at most (10 minutes by default).
# Any other failure stops at once, with apt's own lines.
apt_get() {
  local deadline=$((SECONDS + ${OVAK_APT_LOCK_WAIT:-600})) said="" errors
  while :; do
    if errors=$($sudo apt-get -o DPkg::Lock::Timeout=60 "$@" 2>&1 >/dev/null); then
      [ -z "$errors" ] || printf '%s\n' "$errors" >&2
      return 0
    fi
    if ! grep -qiE 'could not get lock|unable to acquire the dpkg frontend lock|unable to lock' <<<"$errors" ||
       [ "$SECONDS" -ge "$deadline" ]; then
      printf '%s\n' "$errors" >&2
      return 1
    fi
    if [ -z "$said" ]; then
      echo "install-deps: waiting for the package manager's lock (another install holds it)" >&2
      said=1
    fi
    sleep 5
  done
}

# A TLS library whose files differ from Debian's package (a machine may
# ship one built without some ciphers, such as the DHE key exchanges that
# the TLS tests use) is put back to the package's own files. Only the test
# command does this.
if [ "${1:-}" != "--run" ] && dpkg-query -W libssl3 >/dev/null 2>&1 &&
   dpkg -V libssl3 2>/dev/null | grep -q 'libssl\.so'; then
  # The newest package when there is one, else the installed one again.
  apt_get update -q || true
  apt_get install -y -q --no-install-recommends libssl3 openssl libssl-dev
  if dpkg -V libssl3 2>/dev/null | grep -q 'libssl\.so'; then
    apt_get install -y -q --no-install-recommends --reinstall libssl3
  fi
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! apt_get install -y -q --no-install-recommends "${missing[@]}"; then
  apt_get update -q
  apt_get install -y -q --no-install-recommends "${missing[@]}"
fi
