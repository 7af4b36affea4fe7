# Sourced by the build scripts once $root is set. Uses the compiler cache
# where it is installed (setup.sh installs it); nothing depends on it, so a
# first run on a fresh machine only fills it. It lives where ccache keeps it
# by default, in the user's cache folder, so a second run and other clones on
# the same machine compile only what changed. VS_NO_CCACHE=1 turns it off.
vs_launcher=()
if [[ -z "${VS_NO_CCACHE:-}" ]] && command -v ccache >/dev/null; then
  vs_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths are hashed relative to the tree, so clones in other folders hit too.
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  # Without these ccache cannot cache a file compiled against a precompiled header.
  export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
fi
