#!/bin/sh
# Times `renovo --check` downloading and verifying an installer of MEGABYTES from nginx on loopback,
# against curl fetching the same file, and shows renovo's peak memory. Goal: the median renovo run at
# most 1.5 times the median curl run, and a peak of at most 64 MB whatever the size.
#
#   bench/renovo_download_bench.sh [BUILD_DIR] [MEGABYTES] [RUNS]     defaults: build 200 3
set -eu

BUILD=${1:-build}
MB=${2:-200}
RUNS=${3:-3}
RENOVO=$BUILD/bin/renovo
SIGN=$BUILD/bin/renovo-sign
for tool in "$RENOVO" "$SIGN" nginx curl /usr/bin/time python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "renovo_download_bench: $tool is missing" >&2; exit 1; }
done

WORK=$(mktemp -d)
NGINX_PID=
cleanup() { [ -n "$NGINX_PID" ] && kill "$NGINX_PID" 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT INT TERM

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$WORK/www/renovo" "$WORK/tmp" "$WORK/config/winreg"
cat > "$WORK/nginx.conf" <<CONF
daemon off; master_process off; worker_processes 1;
pid $WORK/nginx.pid; error_log $WORK/error.log;
events { worker_connections 64; }
http {
  access_log off; sendfile on;
  client_body_temp_path $WORK/tmp/b; proxy_temp_path $WORK/tmp/p; fastcgi_temp_path $WORK/tmp/f;
  uwsgi_temp_path $WORK/tmp/u; scgi_temp_path $WORK/tmp/s;
  server { listen 127.0.0.1:$PORT; root $WORK/www; }
}
CONF
nginx -e "$WORK/error.log" -c "$WORK/nginx.conf" &
NGINX_PID=$!

head -c "${MB}M" /dev/urandom > "$WORK/www/renovo/scrublineu.exe"
printf '311' > "$WORK/www/renovo/scrubline.nfo"
KEY=$("$SIGN" keygen "$WORK/maker.key")
"$SIGN" sign "$WORK/maker.key" "$WORK/www/renovo/scrublineu.exe" Scrubline 3.11
cat > "$WORK/config/winreg/HKEY_LOCAL_MACHINE.reg" <<REG
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\\Software\\Velloran Software\\Renovo]
"Server"="http://127.0.0.1:$PORT"
"Public Key"="$KEY"
REG
sleep 0.5

echo "installer: $MB MB, $RUNS runs each (seconds, peak KB)"
i=0
while [ "$i" -lt "$RUNS" ]; do
  rm -rf "$WORK/cache"
  XDG_CONFIG_HOME=$WORK/config XDG_CACHE_HOME=$WORK/cache /usr/bin/time -a -o "$WORK/times" \
    -f "renovo %e %U %S %M" "$RENOVO" --check Scrubline 3.1 > /dev/null
  /usr/bin/time -a -o "$WORK/times" -f "curl %e %U %S %M" \
    curl -s -o "$WORK/curl.out" "http://127.0.0.1:$PORT/renovo/scrublineu.exe"
  i=$((i + 1))
done
# The best run of each, since other work on the machine only ever adds time, and the median, since the
# loopback transfer alone varies by a factor of two from run to run.
awk '
  function median(name,   n, i, j, t, v) {
    n = count[name]
    for (i = 1; i <= n; i++) v[i] = times[name, i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { printf "%-18s %6.2f s  %5.2f user %5.2f sys  %7d KB\n", ($1 == "renovo" ? "renovo --check" : "curl -o file"), $2, $3, $4, $5
    times[$1, ++count[$1]] = $2
    if (!($1 in best) || $2 < best[$1]) best[$1] = $2
    if ($5 > peak[$1]) peak[$1] = $5 }
  END {
    printf "best: renovo %.2f s, curl %.2f s, ratio %.2f; median: renovo %.2f s, curl %.2f s, ratio %.2f (goal at most 1.5)\n", \
           best["renovo"], best["curl"], best["renovo"] / best["curl"], \
           median("renovo"), median("curl"), median("renovo") / median("curl")
    printf "renovo peak %.1f MB (goal at most 64)\n", peak["renovo"] / 1024
  }' "$WORK/times"
