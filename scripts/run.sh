#!/usr/bin/env bash
# Sets up, builds and launches the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/bin/corvane-plenk
