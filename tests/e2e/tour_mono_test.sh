#!/usr/bin/env bash
# The editor tour (tour.sh) under TERM=xterm-256color in monochrome; its failure names the
# phase of the tour that broke.
exec bash "$(cd "$(dirname "$0")" && pwd)/tour.sh" xterm-256color mono
