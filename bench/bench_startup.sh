#!/usr/bin/env bash
# Time from process start to the home page loaded (and revealed), under a virtual display.
# Not a test: it prints figures and never fails on a time.
#   bench/bench_startup.sh [build-dir] [runs]
set -euo pipefail
build="${1:-$(dirname "$0")/../build}"
runs="${2:-10}"
probe="$build/bin/plenk_startup_probe"
if [ ! -x "$probe" ]; then
  echo "build plenk_startup_probe first (cmake --build $build --target plenk_startup_probe)" >&2
  exit 1
fi

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

inner="$home/measure.sh"
cat > "$inner" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
probe="$1"; runs="$2"
for i in $(seq 1 "$runs"); do
  start=$(date +%s%N)
  out=$("$probe" 2>/dev/null)
  loaded=$(sed -n 's/^loaded //p' <<<"$out")
  revealed=$(sed -n 's/^revealed //p' <<<"$out")
  echo "$(( (loaded - start) / 1000000 )) $(( ${revealed:-$loaded} - start ))" |
    awk '{ printf "run %d %d\n", $1, $2 / 1000000 }'
done
INNER
chmod +x "$inner"

# The first run also creates the data folder; it is reported apart as the cold start.
results=$(HOME="$home" XDG_DATA_HOME= XDG_CACHE_HOME= XDG_CONFIG_HOME= \
  xvfb-run -a -s "-screen 0 1400x1000x24" dbus-run-session -- "$inner" "$probe" "$runs" 2>/dev/null |
  sed -n 's/^run //p')

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
minmax() { sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { if (NR) printf "%d-%d", lo, hi }'; }

echo "start-up to home page, $runs runs (first run cold), milliseconds:"
head -n 1 <<<"$results" | awk '{ printf "  cold: loaded %d, revealed %d\n", $1, $2 }'
warm=$(tail -n +2 <<<"$results")
if [ -n "$warm" ]; then
  echo "  warm median: loaded $(cut -d' ' -f1 <<<"$warm" | median), revealed $(cut -d' ' -f2 <<<"$warm" | median)" \
       "(range loaded $(cut -d' ' -f1 <<<"$warm" | minmax), revealed $(cut -d' ' -f2 <<<"$warm" | minmax))"
fi
