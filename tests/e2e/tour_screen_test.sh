#!/usr/bin/env bash
# The editor tour (tour.sh) under TERM=screen-256color in colour; its failure names the
# phase of the tour that broke.
exec bash "$(cd "$(dirname "$0")" && pwd)/tour.sh" screen-256color colour
