# Sourced by the scripts: what each job needs from Debian, and how to get it.

library_packages='g++ cmake libhwy-dev zlib1g-dev libstb-dev'
test_packages="$library_packages make ninja-build pkgconf libgtest-dev libgmock-dev"
opencl_packages='ocl-icd-opencl-dev pocl-opencl-icd'
clang_packages='clang libclang-rt-dev llvm'
tool_packages='libbenchmark-dev libopencv-dev libopencv-contrib-dev opencv-data libyuv-dev
               libdlib-dev libeigen3-dev libopenblas-dev libcli11-dev ffmpeg'
windows_packages='libz-mingw-w64-dev opencl-c-headers wine wine64'

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs those of the packages that are missing; on another system, names them.
need() {
  if ! command -v apt-get >/dev/null; then
    echo "This is not Debian. Install your system's equivalents of:" "$@" >&2
    return
  fi
  local package missing=()
  for package; do
    dpkg-query -W -f '${db:Status-Status}\n' "$package" 2>/dev/null | grep -qx installed ||
      missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0

  echo "Installing ${missing[*]}"
  for package in "${missing[@]}"; do
    case $package in *:*) as_root dpkg --add-architecture "${package#*:}" ;; esac
  done
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Configures and builds a preset; further arguments go to the build.
build() {
  local preset=$1
  shift
  cmake --preset "$preset" --log-level=WARNING >/dev/null
  cmake --build --preset "$preset" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "$@"
}
