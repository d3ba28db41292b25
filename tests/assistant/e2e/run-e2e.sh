#!/bin/sh
# Runs the SDK client tests against the built executable.
# Usage: run-e2e.sh <source folder> <work folder> <quillfen executable> <version>
# Exits 77 (reported as skipped) when node or npm is missing or the npm registry is out of reach.
set -u
source_dir=$1
work_dir=$2
binary=$3
version=$4
skip=77

if ! command -v node >/dev/null 2>&1; then
  echo "SDK client test skipped: the node command is missing (scripts/install-deps installs it)"
  exit $skip
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "SDK client test skipped: the npm command is missing (scripts/install-deps installs it)"
  exit $skip
fi

# A copy in the build tree, so that the source tree stays clean.
mkdir -p "$work_dir" || exit 1
# Two runs of one build tree share this folder: one at a time copies and installs, and a file
# that is already the same is left alone, so that neither changes what the other's client reads.
exec 9>"$work_dir/.install.lock" || exit 1
flock 9 || exit 1
for file in "$source_dir/package.json" "$source_dir/package-lock.json" "$source_dir"/*.test.mjs; do
  cmp -s "$file" "$work_dir/$(basename "$file")" || cp "$file" "$work_dir/" || exit 1
done
cd "$work_dir" || exit 1
# Installed once per lockfile.
if ! cmp -s package-lock.json node_modules/.installed-lock 2>/dev/null; then
  if ! npm ci --no-audit --no-fund --loglevel=error >npm-ci.log 2>&1; then
    if grep -Eq 'ENOTFOUND|EAI_AGAIN|ECONNREFUSED|ECONNRESET|ETIMEDOUT|ENETUNREACH|EHOSTUNREACH|network' npm-ci.log; then
      echo "SDK client test skipped: npm ci cannot reach the npm registry: $(grep -Em1 'ENOTFOUND|EAI_AGAIN|ECONNREFUSED|ECONNRESET|ETIMEDOUT|ENETUNREACH|EHOSTUNREACH|network' npm-ci.log)"
      exit $skip
    fi
    echo "npm ci failed in $work_dir:"
    cat npm-ci.log
    exit 1
  fi
  cp package-lock.json node_modules/.installed-lock
fi
flock -u 9
exec 9>&-

QUILLFEN_BINARY=$binary QUILLFEN_VERSION=$version exec node --test
