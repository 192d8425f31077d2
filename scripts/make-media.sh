#!/usr/bin/env bash
# Makes short real media for tests and the demo:  make-media.sh OUTDIR
#   OUTDIR/movie.mp4         H.264/AAC, about 20 s, 640x360, moov atom first (faststart)
#   OUTDIR/movie.ts          the same in MPEG-TS
#   OUTDIR/hls/index.m3u8    the same as an HLS rendition (+ segments)
#   OUTDIR/multitrack.mkv    audio eng + fra, subtitles eng + fra (the fra one flagged forced)
#   OUTDIR/audio.m4a         AAC sound only, about 20 s: a stream that never shows a picture
#   OUTDIR/short/            the film in 6 s, a key frame each second, under the same names
#                            (movie.mp4, movie.ts, multitrack.mkv with one sound track): the
#                            end-of-playback table plays every row to its end
# Files that already exist are kept, so running it again costs nothing. Each file is written under a
# temporary name and moved into place, so an interrupted run never leaves a half-written file behind.
set -euo pipefail

out="${1:?usage: make-media.sh OUTDIR}"
mkdir -p "$out"
command -v ffmpeg >/dev/null || { echo "make-media: ffmpeg is missing" >&2; exit 1; }

ff=(ffmpeg -hide_banner -loglevel error -nostdin -y)
tmp="$(mktemp -d "$out/.tmp.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

# A moving test pattern with a clock, and a tone, so frames and sound are never blank.
if [ ! -s "$out/movie.mp4" ]; then
  "${ff[@]}" \
    -f lavfi -i "testsrc2=size=640x360:rate=25:duration=20" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=20" \
    -map 0:v -map 1:a \
    -c:v libx264 -preset ultrafast -crf 30 -pix_fmt yuv420p -g 50 -keyint_min 50 -sc_threshold 0 \
    -c:a aac -b:a 96k -ac 2 \
    -metadata title="Orvanel test pattern" \
    -movflags +faststart "$tmp/movie.mp4"
  mv -f "$tmp/movie.mp4" "$out/movie.mp4"
fi

if [ ! -s "$out/movie.ts" ]; then
  "${ff[@]}" -i "$out/movie.mp4" -map 0 -c copy -bsf:v h264_mp4toannexb -f mpegts "$tmp/movie.ts"
  mv -f "$tmp/movie.ts" "$out/movie.ts"
fi

if [ ! -s "$out/hls/index.m3u8" ]; then
  mkdir -p "$tmp/hls"
  "${ff[@]}" -i "$out/movie.mp4" -map 0 -c copy -bsf:v h264_mp4toannexb \
    -f hls -hls_time 4 -hls_playlist_type vod -hls_segment_filename "$tmp/hls/segment%03d.ts" \
    "$tmp/hls/index.m3u8"
  rm -rf "$out/hls"
  mv -f "$tmp/hls" "$out/hls"
fi

if [ ! -s "$out/multitrack.mkv" ]; then
  cat >"$tmp/eng.srt" <<'EOF'
1
00:00:01,000 --> 00:00:04,000
Hello, this is the English subtitle.

2
00:00:05,000 --> 00:00:09,000
The test pattern keeps moving.
EOF
  cat >"$tmp/fra.srt" <<'EOF'
1
00:00:02,000 --> 00:00:05,000
[Panneau] Sortie de secours

2
00:00:06,000 --> 00:00:08,000
[Radio] Bonjour !
EOF
  "${ff[@]}" \
    -f lavfi -i "testsrc2=size=640x360:rate=25:duration=10" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=10" \
    -f lavfi -i "sine=frequency=660:sample_rate=48000:duration=10" \
    -i "$tmp/eng.srt" -i "$tmp/fra.srt" \
    -map 0:v -map 1:a -map 2:a -map 3:s -map 4:s \
    -c:v libx264 -preset ultrafast -crf 30 -pix_fmt yuv420p -g 50 \
    -c:a aac -b:a 96k -ac 2 -c:s srt \
    -metadata:s:a:0 language=eng -metadata:s:a:0 title="English" \
    -metadata:s:a:1 language=fra -metadata:s:a:1 title="Français" \
    -metadata:s:s:0 language=eng -metadata:s:s:0 title="English" \
    -metadata:s:s:1 language=fra -metadata:s:s:1 title="Français (forced)" \
    -disposition:v:0 default -disposition:a:0 default -disposition:a:1 0 \
    -disposition:s:0 0 -disposition:s:1 forced \
    "$tmp/multitrack.mkv"
  mv -f "$tmp/multitrack.mkv" "$out/multitrack.mkv"
fi

if [ ! -s "$out/audio.m4a" ]; then
  "${ff[@]}" -f lavfi -i "sine=frequency=330:sample_rate=48000:duration=20" \
    -c:a aac -b:a 96k -ac 2 -metadata title="Orvanel test tone" -movflags +faststart "$tmp/audio.m4a"
  mv -f "$tmp/audio.m4a" "$out/audio.m4a"
fi

if [ ! -s "$out/short/multitrack.mkv" ]; then
  mkdir -p "$tmp/short" "$out/short"
  "${ff[@]}" \
    -f lavfi -i "testsrc2=size=320x180:rate=25:duration=6" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=6" \
    -map 0:v -map 1:a \
    -c:v libx264 -preset ultrafast -crf 30 -pix_fmt yuv420p -g 25 -keyint_min 25 -sc_threshold 0 \
    -c:a aac -b:a 96k -ac 2 -movflags +faststart "$tmp/short/movie.mp4"
  "${ff[@]}" -i "$tmp/short/movie.mp4" -map 0 -c copy -bsf:v h264_mp4toannexb -f mpegts "$tmp/short/movie.ts"
  "${ff[@]}" -i "$tmp/short/movie.mp4" -map 0 -c copy "$tmp/short/multitrack.mkv"
  for f in movie.mp4 movie.ts multitrack.mkv; do mv -f "$tmp/short/$f" "$out/short/$f"; done
fi
