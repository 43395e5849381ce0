#!/usr/bin/env bash
# Sets up, or takes down, a CUPS print queue that writes PDF files, for the printing tests.
#   cups-pdf-queue.sh start STATE_DIR   starts the scheduler if none runs, adds the queue
#                                       ZimbrelPDF as the default, PDFs go to STATE_DIR/out
#   cups-pdf-queue.sh stop STATE_DIR    removes the queue and stops what start started
# Everything start changes is recorded in STATE_DIR, so stop undoes exactly that.
set -euo pipefail

queue=ZimbrelPDF
instance=zimbrel  # cups-pdf reads /etc/cups/cups-pdf-<instance>.conf for cups-pdf:/<instance>
conf=/etc/cups/cups-pdf-$instance.conf

usage() { echo "usage: $0 start|stop STATE_DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
action=$1
state=$2
mkdir -p "$state"
state=$(cd "$state" && pwd)

scheduler_running() { lpstat -r 2>/dev/null | grep -q "is running"; }

start() {
  for tool in cupsd lpadmin lpstat lpinfo; do
    if ! command -v "$tool" >/dev/null 2>&1 && [ ! -x "/usr/sbin/$tool" ]; then
      echo "CUPS is not installed: $tool is missing (scripts/install-deps.sh test installs it)" >&2
      exit 1
    fi
  done
  if [ ! -x /usr/lib/cups/backend/cups-pdf ]; then
    echo "The cups-pdf backend is missing (package printer-driver-cups-pdf)" >&2
    exit 1
  fi
  rm -f "$state/cupsd.pid" "$state/conf-created" "$state/previous-default"

  if ! scheduler_running; then
    mkdir -p /run/cups
    # Own session and no terminal: the scheduler outlives this script and must not hold the
    # test runner's output pipes open.
    setsid /usr/sbin/cupsd -f </dev/null >"$state/cupsd.log" 2>&1 &
    echo $! >"$state/cupsd.pid"
    for _ in $(seq 1 100); do
      scheduler_running && break
      if ! kill -0 "$(cat "$state/cupsd.pid")" 2>/dev/null; then break; fi
      sleep 0.1
    done
    if ! scheduler_running; then
      echo "The CUPS scheduler did not start:" >&2
      cat "$state/cupsd.log" >&2 || true
      exit 1
    fi
  fi

  lpstat -d 2>/dev/null | sed -n 's/^system default destination: //p' >"$state/previous-default" || true

  mkdir -p "$state/out"
  chmod 0777 "$state/out"
  rm -f "$state/out"/*.pdf
  if [ ! -e "$conf" ]; then
    {
      echo "Out $state/out"
      echo "AnonDirName $state/out"
      echo "Label 0"
      echo "TitlePref 0"
      echo "Grp lp"
    } >"$conf"
    touch "$state/conf-created"
  elif ! grep -q "^Out $state/out\$" "$conf"; then
    echo "$conf exists and is not ours; not touching it" >&2
    exit 1
  fi

  ppd=$(lpinfo -m 2>/dev/null | awk '/CUPS-PDF_opt\.ppd/ {print $1; exit}')
  if [ -n "$ppd" ]; then
    lpadmin -p "$queue" -v "cups-pdf:/$instance" -E -m "$ppd"
  elif [ -r /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd ]; then
    lpadmin -p "$queue" -v "cups-pdf:/$instance" -E -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  else
    echo "No PPD for cups-pdf found (lpinfo -m lists none)" >&2
    exit 1
  fi
  lpadmin -p "$queue" -o PageSize=A4
  lpadmin -d "$queue"
  cupsenable "$queue" 2>/dev/null || true
  cupsaccept "$queue" 2>/dev/null || true
  echo "Queue $queue ready; PDFs go to $state/out"
}

stop() {
  if scheduler_running; then
    lpadmin -x "$queue" 2>/dev/null || true
    previous=$(cat "$state/previous-default" 2>/dev/null || true)
    if [ -n "$previous" ] && [ "$previous" != "$queue" ]; then lpadmin -d "$previous" 2>/dev/null || true; fi
  fi
  if [ -e "$state/conf-created" ]; then
    rm -f "$conf" "$state/conf-created"
  fi
  if [ -s "$state/cupsd.pid" ]; then
    pid=$(cat "$state/cupsd.pid")
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid"
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -f "$state/cupsd.pid"
  fi
}

case "$action" in
  start) start ;;
  stop) stop ;;
  *) usage ;;
esac
