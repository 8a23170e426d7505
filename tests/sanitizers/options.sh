# The sanitizers' options of the sanitized test suite (scripts/test.sh
# --sanitize=...) and of the fuzz runs (scripts/fuzz.sh), sourced by both:
# every report is an error, and only the system libraries' own reports are
# suppressed (the .supp files of this folder). Options already in the
# environment come last and win.
sanitizer_supp="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export TSAN_OPTIONS="halt_on_error=0 exitcode=66 second_deadlock_stack=1 suppressions=$sanitizer_supp/tsan.supp ${TSAN_OPTIONS:-}"
export ASAN_OPTIONS="detect_leaks=1 abort_on_error=0 detect_stack_use_after_return=0 ${ASAN_OPTIONS:-}"
# Value cells and inline texts are packed records (their layout is the
# one written to files and passed to plug-ins): the pointers they hold sit
# at unaligned offsets, which the leak checker reads only when asked to
# (else a live value kept in a cell reads as a leak).
export LSAN_OPTIONS="suppressions=$sanitizer_supp/lsan.supp print_suppressions=0 use_unaligned=1 ${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 suppressions=$sanitizer_supp/ubsan.supp ${UBSAN_OPTIONS:-}"
unset sanitizer_supp
