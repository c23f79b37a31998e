#!/usr/bin/env bash
# The screen tour: builds the unit's core, storage, ui and the boot picture tool, starts
# them on a fresh unit root in a private network and IPC namespace, walks the front panel
# through its screens with the tests' panel driver and writes one PNG per screen and
# index.txt (each picture's name and the keys that led there) into <build>/screen-tour/.
# The pictures depend on neither the clock nor chance. QN_BUILD_DIR chooses another build
# directory than ./build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build_dir=${QN_BUILD_DIR:-build}
QN_BUILD_TARGETS="test_ui_tour core storage ui panelpic" bash scripts/build.sh "$build_dir" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
"$build_dir/tests/test_ui_tour" --gtest_filter=UiTour.Screens
echo "screen tour: $build_dir/screen-tour/ ($(wc -l <"$build_dir/screen-tour/index.txt") screens, see index.txt)"
