#!/usr/bin/env bash
# Placeholder until the media generator lands: makes the output folder only.
set -euo pipefail
mkdir -p "$1"
