#!/bin/sh
# The long form of the kill test: the headless game is killed (SIGKILL) at
# random moments of its saves KILLS times (default 200); after every kill the
# settings store, the screenshot and the tree dump it writes must each be its
# old or its new version, whole. Then the level editor is killed KILLS / 2
# times while it writes level files, each of which must stay whole.
# Last, KILLS / 5 classic games played at one move a second are killed at
# random moments of play; each store must hold every state of its game
# older than two seconds (tests/desktop/kill_test.cpp; the test suite runs
# the same tests with 20, 10 and 4 kills). Prints the figures of the run.
# Usage: scripts/kill_test.sh [KILLS=200] [BUILD=build]
set -e
cd "$(dirname "$0")/.."
KILLS="${1:-200}"
BUILD="${2:-build}"
cmake --build "$BUILD" -j"${JOBS:-4}" --target tarvolin test_desktop
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TARVOLIN_KILLS="$KILLS" \
    "$BUILD/bin/test_desktop" --gtest_filter='KillTest*.*'
