#!/usr/bin/env bash
# at-scale.sh WINE_RUN PROGRAM DPI LOCALE... -- ARGUMENTS...
# in-each-language.sh's runs with Windows at another scale (LogPixels, 96 DPI being 100 %). Wine takes the scale as its
# session boots, the dialogs' fonts by it: the value goes into the prefix (made anew as VELMORA_FRESH_PREFIX says) and
# the server ends, so that the runs' session boots with it.
set -uo pipefail
wine_run=$1 program=$2 dpi=$3
shift 3
here=${BASH_SOURCE[0]%/*}
if ! "$wine_run" reg.exe add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null; then
  echo "at-scale: LogPixels $dpi could not be written" >&2
  exit 1
fi
"${wine_run%/*}/wine-stop" --server "${VELMORA_WINEPREFIX:?at-scale: VELMORA_WINEPREFIX names the prefix}"
export VELMORA_FRESH_PREFIX=0
exec "$here/in-each-language.sh" "$wine_run" "$program" "$@"
