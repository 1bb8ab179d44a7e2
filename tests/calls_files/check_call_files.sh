#!/usr/bin/env bash
# check_call_files.sh RUN_WINE PROGRAM OUTPUT [ARGS]: runs the call file tests under Wine
# with OUTPUT as their file folder, then reads every file they left with outside readers.
set -uo pipefail
run_wine="$1"; program="$2"; out="$3"; shift 3
rm -rf "$out"
mkdir -p "$out"
CALL_FILES_OUTPUT="$out" "$run_wine" "$program" "$@" || exit $?
command -v xmllint >/dev/null || { echo "xmllint is missing (scripts/setup installs libxml2-utils)" >&2; exit 1; }
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
exec "$python" "$(dirname "${BASH_SOURCE[0]}")/check_call_files.py" "$out"
