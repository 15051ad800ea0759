#!/bin/sh
# Times `renovo --check` downloading and verifying an installer of MEGABYTES from nginx on loopback,
# against curl fetching the same file, and shows renovo's peak memory.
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
"$SIGN" sign "$WORK/maker.key" "$WORK/www/renovo/scrublineu.exe"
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
  XDG_CONFIG_HOME=$WORK/config XDG_CACHE_HOME=$WORK/cache /usr/bin/time -f "renovo --check   %e s  %M KB" \
    "$RENOVO" --check Scrubline 3.1 > /dev/null
  /usr/bin/time -f "curl -o file     %e s  %M KB" curl -s -o "$WORK/curl.out" "http://127.0.0.1:$PORT/renovo/scrublineu.exe"
  i=$((i + 1))
done
