#!/usr/bin/env bash
# Runs some of the Windows tests under Wine, as the test command does, for
# work on one part: the same private prefix, display and network namespaces,
# with CTest's arguments as given, e.g.
#   scripts/wine-ctest.sh -R installer_modes --output-on-failure
#   scripts/wine-ctest.sh -L x86
# The prefix (build/dev-wineprefix) is kept between runs; delete it for a
# fresh one. Build the windows-x64 preset (and windows-x86 for -L x86) first.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export VORN_BUILD_ROOT="$root/build"
export WINEPREFIX=${WINEPREFIX:-$root/build/dev-wineprefix}
# shellcheck source=scripts/wine-session.sh
source scripts/wine-session.sh
wine_test_session_start "$root/build"
_wine_netns_exec ctest --preset windows-x64 "$@"
