#!/usr/bin/env bash
# Runs a command on a virtual X server of its own (see xvfb.sh): with_xvfb.sh CMD [ARGS...]
set -euo pipefail
work=$(mktemp -d)
# shellcheck source=tests/support/xvfb.sh
. "$(dirname "$0")/xvfb.sh"
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb "$work"
"$@"
