# Shared by run.sh and test.sh: install the missing Debian packages, configure and build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/quorvex-ccache}"
# Clones in other folders (CI) share the cache.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
# Without this the compiler cache stores nothing made with a precompiled header (cmake/pch/).
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"

qx_install_packages() {
  local wanted missing=()
  wanted=$(grep -v '^\s*#' "$ROOT/scripts/packages.txt" | awk 'NF{print $1}')
  for p in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# qx_build <build dir> [cmake options...]; QX_TARGET, when set, builds only that target.
qx_build() {
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    # clang for every build: with the shared precompiled headers it builds this tree in about half GCC's time.
    # A tree keeps the compiler it was first made with.
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "$@"
  else
    cmake "$dir" "$@" >/dev/null
  fi
  if [ -n "${QX_TARGET:-}" ]; then
    cmake --build "$dir" -j "$(nproc)" --target "$QX_TARGET"
  else
    cmake --build "$dir" -j "$(nproc)"
  fi
}

# qx_phase <name> <command...>: runs the command and prints how long it took, as "phase: <name> <s> s";
# scripts/ci_time.sh collects these lines into the table of a CI run.
qx_phase() {
  local name="$1" t0=$SECONDS; shift
  "$@"
  echo "phase: $name $((SECONDS - t0)) s"
}
