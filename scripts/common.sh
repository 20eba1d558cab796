# What the test scripts share; sourced, never run.
#
# Under CI (CI=true) a class of tests that cannot run fails the run, naming what is missing;
# outside CI it is skipped with one line, so a developer without a server still runs the rest.

# True when the run is CI's: CI set to "true" in any case, or "1" (.ci/run sets it itself).
gw_under_ci() {
  case "${CI:-}" in
    [Tt][Rr][Uu][Ee] | 1) return 0 ;;
    *) return 1 ;;
  esac
}

# gw_missing <who> <what is missing> <what is skipped for it>
# Under CI: says that the run fails for want of it, and returns 1. Outside CI: says what is
# skipped, and returns 0.
gw_missing() {
  local who=$1 what=$2 skipped=$3
  if gw_under_ci; then
    echo "$who: FAILED: CI cannot run $skipped without $what" >&2
    return 1
  fi
  echo "$who: $what; $skipped will be skipped"
  return 0
}

# The CMake arguments that put every compile of a build through ccache, when it is installed.
# The test programs compile from precompiled headers, which ccache caches only when told that
# the sources do not depend on the time macros or on definitions the header could change, and
# not to refuse headers written seconds before (a fresh build writes its precompiled headers
# just before the sources that read them). The setting goes with the launcher, so a build
# started by hand hits the cache as the scripts' builds do.
gw_launcher_args() {
  if command -v ccache >/dev/null 2>&1; then
    local launcher="env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache"
    echo "-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher -DCMAKE_C_COMPILER_LAUNCHER=$launcher"
  fi
}

# gw_configure <build folder> <log> <cmake arguments...>
# Configures a build folder, through ccache when it is installed. A folder configured before
# with the same arguments is left as it is (the build itself re-runs CMake when a CMakeLists.txt
# changed); one configured with others (a script that changed its flags, ccache installed since)
# is configured again, keeping what it built that the new flags do not change.
gw_configure() {
  local build=$1 log=$2
  shift 2
  local launcher args
  launcher=$(gw_launcher_args)
  args="$launcher $*"
  if [ -f "$build/build.ninja" ] && [ "$(cat "$build/gw-configure-args" 2>/dev/null)" = "$args" ]; then
    return 0
  fi
  mkdir -p "$build"
  # shellcheck disable=SC2086
  if ! cmake -S "$GW_TOP" -B "$build" -G Ninja $launcher "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$build/build.ninja" "$build/gw-configure-args"
    return 1
  fi
  printf '%s' "$args" >"$build/gw-configure-args"
}

# Seconds since the epoch, for the phase times the run prints.
gw_now() {
  date +%s
}

# gw_phase <name> <start seconds>: one line with the phase's wall time.
gw_phase() {
  local name=$1 start=$2 end
  end=$(gw_now)
  printf 'gw: phase %-22s %4d min %02d s\n' "$name" $(((end - start) / 60)) $(((end - start) % 60))
}
