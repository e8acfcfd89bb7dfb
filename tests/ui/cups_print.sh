#!/usr/bin/env bash
# Runs a test program against a CUPS server of its own with Debian's PDF
# printer, as a user's system prints: cupsd as root, its filters as lp, the
# cups-pdf backend turning the job into a PDF file. Everything the server
# keeps lives in a temporary folder (its own ServerRoot, spool, logs and a
# socket instead of a port); only cups-pdf reads its settings from /etc/cups,
# so this run's file there has a name of its own and is removed at the end.
# The program learns the queue from VIRAMO_CUPS_PRINTER and where the PDFs
# land from VIRAMO_CUPS_OUT; CUPS_SERVER points it at the socket.
#
# Usage: cups_print.sh PROGRAM [ARGS...]. Exit 77 (skipped) with one line
# saying why when CUPS cannot run here; otherwise the program's status. In CI
# (CI=true), where scripts/setup.sh has installed CUPS, not running is a failure.
set -u
program=("$@")

skip() {
  if [[ ${CI:-} == true ]]; then
    echo "FAIL: printing through CUPS cannot run in CI: $*"
    exit 1
  fi
  echo "SKIP: printing through CUPS: $*"
  exit 77
}

[[ $(id -u) -eq 0 ]] || skip "cupsd and the cups-pdf backend run as root; this user is not root"
for tool in cupsd lpadmin lpstat; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (Debian: cups-daemon cups-client)"
done
backend=/usr/lib/cups/backend/cups-pdf
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[[ -x $backend && -r $ppd ]] || skip "cups-pdf is not installed (Debian: printer-driver-cups-pdf)"
[[ -d /etc/cups && -w /etc/cups ]] || skip "/etc/cups, where cups-pdf reads its settings, cannot be written"
getent passwd lp >/dev/null || skip "there is no user lp for the filters"

work=$(mktemp -d /tmp/viramo-cups.XXXXXX)
# The filters run as lp: they pass through the folder to the spool and temporary files.
chmod 755 "$work"
mkdir -p "$work/root/ppd" "$work/spool" "$work/tmp" "$work/cache" "$work/state" "$work/log" "$work/out" \
  "$work/pdf-spool"
chmod 1777 "$work/tmp"
queue=ViramoPDF
name="viramo-test-$$"
settings="/etc/cups/cups-pdf-$name.conf"
pid=""
finish() {
  if [[ -n $pid ]]; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -f "$settings"
  rm -rf "$work"
}
trap finish EXIT

cat >"$work/cups-files.conf" <<EOF
ServerRoot $work/root
RequestRoot $work/spool
TempDir $work/tmp
CacheDir $work/cache
StateDir $work/state
ServerBin /usr/lib/cups
DataDir /usr/share/cups
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
Printcap $work/printcap
User lp
Group lp
SystemGroup root
FileDevice No
EOF
# Only the socket: nothing listens on the network.
cat >"$work/cupsd.conf" <<EOF
Listen $work/cups.sock
LogLevel info
WebInterface No
Browsing No
DefaultShared No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$settings" <<EOF
Out $work/out
AnonDirName $work/out
Spool $work/pdf-spool
Log $work/log
LogType 3
Grp root
EOF

cupsd -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
pid=$!
export CUPS_SERVER="$work/cups.sock"
for ((i = 0; i < 100; ++i)); do
  lpstat -r >/dev/null 2>&1 && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if ! lpstat -r >/dev/null 2>&1; then
  skip "cupsd did not start: $(tail -n 3 "$work/log/cupsd.out" "$work/log/error_log" 2>/dev/null | tr '\n' ' ')"
fi
# A server that has just started may still turn a first request away.
added=0
for ((i = 0; i < 20; ++i)); do
  lpadmin -p "$queue" -E -v "cups-pdf:/$name" -P "$ppd" 2>"$work/log/lpadmin.out" && { added=1; break; }
  sleep 0.25
done
if ((!added)); then
  echo "FAIL: the PDF printer could not be added: $(cat "$work/log/lpadmin.out")"
  exit 1
fi
echo "CUPS at $CUPS_SERVER, queue $queue printing into $work/out"

VIRAMO_CUPS_PRINTER="$queue" VIRAMO_CUPS_OUT="$work/out" "${program[@]}"
status=$?
if ((status != 0)); then
  echo "-- the server's log:"
  tail -n 40 "$work/log/error_log"
  for log in "$work/log"/cups-pdf-*; do
    [[ -e $log ]] && { echo "-- $log:"; tail -n 40 "$log"; }
  done
fi
exit "$status"
