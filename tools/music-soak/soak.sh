#!/usr/bin/env bash
# The music soak run: the player plays a playlist of 500 entries (an 11,025 Hz mono Ogg, a damaged Ogg and a
# missing file among them) for five minutes with the sound effects off, its sound written to a WAV file by ALSA's
# file plugin; its threads and handles are sampled from outside, and the sound and the log are summed up.
#   tools/music-soak/soak.sh [build folder] [seconds]      (needs sox and oggenc; a built player)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
seconds=${2:-300}
player="$build/Velmora 3D/Velmora 3D Screensaver.exe"
out="$build/music-soak"
rm -rf "$out"
mkdir -p "$out/home" "$out/music"

# The tracks: a low-rate mono Ogg, a damaged one, a WAV (the DirectShow back end) and eight 44.1 kHz stereo Oggs
# of 12 s, each a tone of its own so that the sound file tells them apart.
cd "$out/music"
sox -n -r 11025 -c 1 -b 16 -e signed-integer low.wav synth 10 sine 330 vol 0.5
oggenc -Q -q 2 -o low.ogg low.wav
sox -n -r 44100 -c 2 -b 16 -e signed-integer song.wav synth 6 sine 550 vol 0.5
for i in 1 2 3 4 5 6 7 8; do
  sox -n -r 44100 -c 2 -b 16 -e signed-integer "s$i.wav" synth 12 sine $((200 + 100 * i)) vol 0.5
  oggenc -Q -q 2 -o "song0$i.ogg" "s$i.wav"
  rm "s$i.wav"
done
head -c 400 song01.ogg > damaged.ogg
head -c 20000 /dev/urandom >> damaged.ogg
rm low.wav
music=$(winepath -w "$out/music" 2>/dev/null || echo "Z:${out//\//\\}\\music")
cd "$here"

python3 - "$out/playlist.reg" "$music" <<'PY'
import sys
path, music = sys.argv[1], sys.argv[2]
entries = [music + "\\low.ogg", music + "\\damaged.ogg", music + "\\missing.ogg", music + "\\song.wav"]
entries += [music + "\\song0%d.ogg" % (1 + i % 8) for i in range(500 - len(entries))]
data = ("\n".join(entries) + "\n").encode("utf-16-le") + b"\0\0"
hexed = ",".join("%02x" % b for b in data)
with open(path, "w", encoding="utf-16") as f:
    f.write("Windows Registry Editor Version 5.00\r\n\r\n")
    f.write("[HKEY_LOCAL_MACHINE\\Software\\Quorlin\\Velmora 3D Screensaver]\r\n")
    f.write('"UsePlaylist"="2: 1"\r\n"DisableSound"="2: 1"\r\n"MusicVolumePercentage"="2: 100"\r\n')
    f.write('"PlayList"=hex(1):' + hexed + "\r\n")
PY

export WINEPREFIX="$build/wine/soak-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export HOME="$out/home"
printf 'pcm.!default { type file; slave.pcm "null"; file "%s"; format "wav" }\n' "$out/heard.wav" > "$HOME/.asoundrc"

fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp +extension GLX 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r display < "$fifo"; rm -f "$fifo"
export DISPLAY=":$display"
trap 'wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/.ready" ]; then
  wineboot -i </dev/null >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
  wine reg add 'HKLM\Software\Quorlin' /v DisableAnalytics /t REG_SZ /d 1 /f </dev/null >/dev/null 2>&1
  touch "$WINEPREFIX/.ready"
fi
wine regedit /S "$(winepath -w "$out/playlist.reg")" </dev/null >/dev/null 2>&1
log="$WINEPREFIX/drive_c/windows/system32/Velmora.log"
rm -f "$log"

x86_64-w64-mingw32-g++ -O2 -static -o "$out/ProcessCounts.exe" "$here/tools/music-soak/ProcessCounts.cpp"
cd "$(dirname "$player")"
start=$(date +%s)
wine "$player" </dev/null >/dev/null 2>&1 &
pid=$!
wine "$out/ProcessCounts.exe" "Velmora 3D Screensaver.exe" 10 > "$out/counts.txt" 2>/dev/null &
# Wine answers no handle count for another process: the host side's threads and open descriptors stand in for it.
sleep 5
host=$(pgrep -f "$player" | head -1 || true)
(while [ -n "$host" ] && kill -0 "$host" 2>/dev/null; do
  echo "$(($(date +%s) - start)) s: host threads $(ls /proc/$host/task | wc -l) descriptors $(ls /proc/$host/fd | wc -l)" \
    "resident $(awk '/VmRSS/{print $2}' /proc/$host/status) KB"
  sleep 10
done > "$out/host.txt") &
sleep "$((seconds - 5))"
cp "$log" "$out/player.log" 2>/dev/null || true
wineserver -k 2>/dev/null || true
wait $pid 2>/dev/null || true
cd "$here"

echo "== Windows threads (every 10 s)"
cat "$out/counts.txt"
echo "== host threads, descriptors and memory (every 10 s)"
cat "$out/host.txt"
echo "== the sound: one line per 10 s, loudest-second RMS and the seconds of silence"
python3 "$here/tools/music-soak/heard.py" "$out/heard.wav"
echo "== the log: lines that occur more than twice"
sed 's/^[0-9:. ]*//' "$out/player.log" | sort | uniq -c | sort -rn | awk '$1 > 2' | head -20
echo "== the log: $(wc -l < "$out/player.log") lines; the music's lines"
grep -n -i 'ogg\|bass\|FAILED\|music\|playlist' "$out/player.log" | head -40
