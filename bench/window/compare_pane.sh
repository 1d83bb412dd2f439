#!/bin/sh
# Runs the output pane benchmark of this build and of a previous one (a build
# of the last release, or of main before a change) in one go and prints their
# figures side by side with what the command line spends on the same lines.
#
# With CHECK_PATH it also checks that folder or workbook in the window of
# both builds (bench_window_run), each run beside tabrix-check's time.
#
# usage: bench/window/compare_pane.sh PREVIOUS_BUILD_DIR [BUILD_DIR] [LINES] [CHECK_PATH]
#   PREVIOUS_BUILD_DIR  a build tree holding bin/bench_pane of the version to
#                       compare with (and bin/bench_window_run for CHECK_PATH)
#   BUILD_DIR           this version's build tree (default: build-rel)
#   LINES               report lines of the run (default: 55000)
#   CHECK_PATH          an IDS folder or workbook to check in the window
set -eu
previous=${1:?usage: compare_pane.sh PREVIOUS_BUILD_DIR [BUILD_DIR] [LINES] [CHECK_PATH]}
build=${2:-build-rel}
lines=${3:-55000}
check_path=${4:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen

"$build/bin/bench_pane" "$lines" >"$tmp/now" 2>/dev/null
"$previous/bin/bench_pane" "$lines" >"$tmp/before" 2>/dev/null

# figure FILE SECTION WHAT: the number of the line WHAT in section SECTION
# ("" for the first section, which older benchmarks print without a name).
figure() {
    awk -v section="$2" -v what="$3" '
        /^[^ ].*:$/ { current = substr($0, 1, length($0) - 1); next }
        index($0, what) && (current == section || (section == "" && current == "")) {
            for (i = 1; i <= NF; i++) if ($i ~ /^-?[0-9]+$/) { print $i; exit }
        }' "$1"
}

printf '%s report lines\n' "$lines"
printf 'command line shows them in %s ms\n\n' "$(figure "$tmp/now" "" "command line shows")"
printf '%-28s %12s %12s\n' "" "previous" "now"
for what in "all lines shown after" "longest event-loop pause" "filter over every line"; do
    printf '%-28s %9s ms %9s ms\n' "$what" "$(figure "$tmp/before" "" "$what" || true)" "$(figure "$tmp/now" "pane" "$what")"
done
printf '\nthis build only:\n'
sed -n '/^pane, /,$p' "$tmp/now"

if [ -n "$check_path" ]; then
    for side in previous now; do
        if [ "$side" = previous ]; then tree=$previous; else tree=$build; fi
        printf '\nchecking %s in the window, %s:\n' "$check_path" "$side"
        "$tree/bin/bench_window_run" "$check_path" 3 2>/dev/null
    done
fi
