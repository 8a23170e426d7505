#!/usr/bin/env bash
# How many objects of a build include a header (directly or not): the
# objects that a touch of it rebuilds.
#   scripts/header-reach.sh BUILD_DIR HEADER...
set -euo pipefail
if [ $# -lt 2 ] || [ ! -f "$1/build.ninja" ]; then
  echo "usage: scripts/header-reach.sh BUILD_DIR HEADER... (BUILD_DIR: a built Ninja tree)" >&2
  exit 2
fi
build=$1; shift
deps=$(ninja -C "$build" -t deps)
total=$(grep -c '^[^ ].*: #deps' <<<"$deps")
for h in "$@"; do
  n=$(awk -v h="/$h" '/^[^ ].*: #deps/{obj=$1; next} index($0, h) && $0 ~ (h "$") {print obj}' <<<"$deps" | sort -u | wc -l)
  echo "$h: $n of $total objects"
done
