#!/usr/bin/env bash
# The screen tour: builds the unit's core, storage, ui and the boot picture tool, starts
# them on fresh unit roots in private network and IPC namespaces (one unit for each part
# of the tour, the last on the analog board), walks the front panel through every window
# of the desktop and its pages with the tests' panel driver and writes one PNG per screen
# and index.txt (each picture's name, the keys that led there and the window it shows)
# into <build>/screen-tour/. The pictures depend on the clock nowhere; only the screen
# saver's meters stand where they happen to have moved. QN_BUILD_DIR chooses another build
# directory than ./build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build_dir=${QN_BUILD_DIR:-build}
QN_BUILD_TARGETS="test_ui_tour core storage ui panelpic" bash scripts/build.sh "$build_dir" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
rm -rf "$build_dir/screen-tour"
"$build_dir/tests/test_ui_tour" --gtest_filter='UiTour.*'
echo "screen tour: $build_dir/screen-tour/ ($(wc -l <"$build_dir/screen-tour/index.txt") screens, see index.txt)"
