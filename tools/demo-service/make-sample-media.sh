#!/usr/bin/env bash
# Makes the demo service's sample videos with ffmpeg: short H.264/AAC clips
# from ffmpeg's own test sources, one per name in the catalogue's "clips".
# Clips already present are kept, so later runs cost nothing.
#   make-sample-media.sh --data-dir DIR [--catalogue FILE]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data_dir=""
catalogue="$here/catalogue/catalogue.json"
while [ $# -gt 0 ]; do
  case "$1" in
    --data-dir) data_dir=$2; shift 2 ;;
    --catalogue) catalogue=$2; shift 2 ;;
    *) echo "make-sample-media: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -n "$data_dir" ] || { echo "make-sample-media: --data-dir is required" >&2; exit 2; }
command -v ffmpeg >/dev/null || { echo "make-sample-media: ffmpeg is not installed" >&2; exit 1; }
mkdir -p "$data_dir"

# kind<TAB>name for every clip the catalogue names.
clips=$(python3 - "$catalogue" <<'PY'
import json, sys
clips = json.load(open(sys.argv[1], encoding="utf-8")).get("clips", {})
for kind in ("episodes", "previews", "live", "long", "tracks", "series"):
    for name in clips.get(kind, []):
        print(f"{kind}\t{name}")
PY
)

# A live clip as the service streams it: 2 s MPEG-TS segments for the live
# playlists ("<name>-hls/seg<N>.ts") and the whole clip as one MPEG-TS file
# for the endless stream ("<name>.ts"). The clips have a key frame every 2 s.
live_streams() {
  local name=$1 hls="$data_dir/$1-hls"
  if [ ! -s "$hls/seg0.ts" ]; then
    rm -rf "$hls.part" && mkdir -p "$hls.part"
    ffmpeg -hide_banner -loglevel error -nostdin -y -i "$data_dir/$name.mp4" -c copy \
      -f hls -hls_time 2 -hls_list_size 0 -hls_segment_filename "$hls.part/seg%d.ts" \
      "$hls.part/index.m3u8"
    rm -rf "$hls" && mv "$hls.part" "$hls"
  fi
  if [ ! -s "$data_dir/$name.ts" ]; then
    ffmpeg -hide_banner -loglevel error -nostdin -y -i "$data_dir/$name.mp4" -c copy \
      -f mpegts "$data_dir/.$name.part.ts"
    mv -f "$data_dir/.$name.part.ts" "$data_dir/$name.ts"
  fi
}

sources=(testsrc2 smptebars testsrc rgbtestsrc smptehdbars yuvtestsrc)
index=0
made=0
while IFS=$'\t' read -r kind name; do
  [ -n "$name" ] || continue
  case "$name" in *[!A-Za-z0-9_-]*) echo "make-sample-media: bad clip name $name" >&2; exit 1 ;; esac
  target="$data_dir/$name.mp4"
  index=$((index + 1))
  if [ -s "$target" ]; then
    [ "$kind" = live ] && live_streams "$name"
    continue
  fi
  case "$kind" in
    previews) seconds=10; size=960x400 ;;
    live) seconds=20; size=640x360 ;;
    long) seconds=240; size=320x180 ;;
    series) seconds=180; size=640x360 ;;
    tracks) seconds=60; size=640x360 ;;
    *) seconds=15; size=640x360 ;;
  esac
  source=${sources[$(( (index - 1) % ${#sources[@]} ))]}
  frequency=$((220 + 110 * (index % 6)))
  partial="$data_dir/.$name.part.mp4"
  if [ "$kind" = tracks ]; then
    # Two audio tracks (国语, English) and one subtitle track (中文).
    subtitles="$data_dir/.$name.srt"
    printf '1\n00:00:01,000 --> 00:00:59,000\n示例字幕\n' >"$subtitles"
    ffmpeg -hide_banner -loglevel error -nostdin -y \
      -f lavfi -i "$source=size=$size:rate=25:duration=$seconds" \
      -f lavfi -i "sine=frequency=330:sample_rate=44100:duration=$seconds" \
      -f lavfi -i "sine=frequency=550:sample_rate=44100:duration=$seconds" \
      -i "$subtitles" \
      -map 0:v -map 1:a -map 2:a -map 3:s \
      -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 50 -c:a aac -b:a 96k -c:s mov_text \
      -metadata:s:a:0 language=chi -metadata:s:a:0 title=国语 \
      -metadata:s:a:1 language=eng -metadata:s:a:1 title=English \
      -metadata:s:s:0 language=chi -metadata:s:s:0 title=中文 \
      -movflags +faststart "$partial"
    rm -f "$subtitles"
    mv -f "$partial" "$target"
    made=$((made + 1))
    continue
  fi
  ffmpeg -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i "$source=size=$size:rate=25:duration=$seconds" \
    -f lavfi -i "sine=frequency=$frequency:sample_rate=44100:duration=$seconds" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 50 \
    -c:a aac -b:a 96k -shortest -movflags +faststart "$partial"
  mv -f "$partial" "$target"
  made=$((made + 1))
  [ "$kind" = live ] && live_streams "$name"
done <<<"$clips"
echo "sample media: $index clips in $data_dir ($made made now)"
