#!/bin/sh
# Makes the README's moving pictures: one short clip of each kind of level, played by the
# built-in player from a fresh start (so the gesture hints show), drawn headless frame by frame
# and turned into a GIF with ffmpeg (Debian's `ffmpeg` package). From the repository's root:
#   docs/make-clips.sh [path/to/stablehand]
# The game runs on a 10 frames-per-second clock; each clip keeps at most 100 of its frames, evenly
# spread over the whole level, and plays them at 10 a second, so a level lasts 10 s at most.
set -eu

program=${1:-build/release/app/stablehand}
out=docs/clips
fps=10
keep=100
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

command -v ffmpeg >/dev/null || { echo "make-clips: ffmpeg is needed (apt-get install ffmpeg)" >&2; exit 2; }
[ -x "$program" ] || { echo "make-clips: no program at $program (build the release preset)" >&2; exit 2; }
mkdir -p "$out"

# name:completed levels before it (so which entry of the level list it plays); the three play
# side by side.
stages="hoof:0 shoe:1 wash:2"
for stage in $stages; do
    name=${stage%%:*}
    mkdir -p "$work/$name/data" "$work/$name/frames"
    printf '{"CurrentLevelCount": %s}\n' "${stage#*:}" > "$work/$name/data/prefs.json"
    "$program" --headless --quiet --seed 7 --fps "$fps" --autoplay 1 \
        --data-dir "$work/$name/data" --frame-dir "$work/$name/frames" &
done
wait

for stage in $stages; do
    name=${stage%%:*}
    frames=$(ls "$work/$name/frames" | wc -l)
    step=$(( (frames + keep - 1) / keep ))
    # Every step-th frame, at a third of the size, on a palette of the clip's own colours.
    ffmpeg -loglevel error -y -framerate "$fps" -i "$work/$name/frames/frame_%05d.png" \
        -vf "select='not(mod(n\,$step))',setpts=N/$fps/TB,scale=240:-2:flags=lanczos,split[a][b];[a]palettegen=max_colors=96:stats_mode=diff[p];[b][p]paletteuse=dither=bayer:bayer_scale=4:diff_mode=rectangle" \
        -r "$fps" -loop 0 "$out/$name.gif"
    echo "make-clips: $out/$name.gif (every ${step}th of $frames frames)"
done
