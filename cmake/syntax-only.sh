#!/bin/sh
# The compiler launcher of a syntax check build (-DOVAK_SYNTAX_CHECK=ON):
# each unit is parsed and checked, templates instantiated, but no code is
# made (-fsyntax-only); an empty object stands in its place so that the
# build tool sees the unit done, and the dependency file is written as
# usual. A precompiled header is made whole: the units read it.
out=""
prev=""
for arg in "$@"; do
  [ "$prev" = "-o" ] && out=$arg
  prev=$arg
done
case "$out" in
  *.pch | *.gch) exec "$@" ;;
esac
"$@" -fsyntax-only || exit $?
[ -z "$out" ] || : >"$out"
