#!/bin/sh
# Runs a test program against a private, unlocked gnome-keyring on its own D-Bus session, with
# HOME and the XDG folders in a temporary folder, so the user's own keyring is never touched.
# Usage: run-with-keyring.sh PROGRAM [ARGS...]
set -u

if [ -z "${QUILLFEN_KEYRING_HOME:-}" ]; then
    root=$(mktemp -d "${TMPDIR:-/tmp}/quillfen-keyring.XXXXXX") || exit 1
    trap 'rm -rf "$root"' EXIT INT TERM
    export QUILLFEN_KEYRING_HOME="$root"
    export HOME="$root/home" XDG_RUNTIME_DIR="$root/run" XDG_DATA_HOME="$root/data"
    export XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache"
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
    chmod 700 "$XDG_RUNTIME_DIR"
    # Environment set before the bus starts reaches every service the bus activates as well.
    dbus-run-session -- "$0" "$@"
    exit $?
fi

# Inside the private session: unlocking with a password creates the "login" collection and makes
# it the default, without any prompt.
printf '%s' 'quillfen-test' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null &
daemon=$!

owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true
}

tries=0
until owned; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$daemon" 2>/dev/null; then
        echo "run-with-keyring.sh: gnome-keyring-daemon did not take org.freedesktop.secrets" >&2
        kill "$daemon" 2>/dev/null
        exit 1
    fi
    sleep 0.1
done

QUILLFEN_PRIVATE_KEYRING=1 "$@"
status=$?
kill "$daemon" 2>/dev/null
wait "$daemon" 2>/dev/null
exit "$status"
