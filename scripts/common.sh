# Shared by the scripts: project root and build folders.
TOLVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TOLVANE_BUILD="${TOLVANE_BUILD:-$TOLVANE_ROOT/build}"
case "$TOLVANE_BUILD" in /*) ;; *) TOLVANE_BUILD="$PWD/$TOLVANE_BUILD" ;; esac
TOLVANE_WIN_BUILD="$TOLVANE_BUILD/win"
TOLVANE_NATIVE_BUILD="$TOLVANE_BUILD/native"
TOLVANE_JOBS="${TOLVANE_JOBS:-$(nproc)}"
