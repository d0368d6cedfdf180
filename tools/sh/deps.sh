# Sourced by test.sh and demo.sh: installs the Debian packages the build needs when missing.
link_install_deps() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}" >&2
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >&2
  fi
}

# A Japanese locale, so that the toolkit's standard dialogs (the file chooser) speak Japanese.
link_japanese_locale() {
  if locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    return 0
  fi
  link_install_deps locales
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "generating the locale ja_JP.UTF-8" >&2
  $sudo localedef -i ja_JP -c -f UTF-8 ja_JP.UTF-8 >&2
}

LINK_BUILD_PACKAGES=(g++ cmake make pkg-config libgtest-dev googletest libsqlite3-dev sqlite3
  libxml2-utils libbenchmark-dev libwxgtk3.2-dev xvfb openbox fonts-ipafont-gothic libxtst-dev
  clang libclang-rt-dev python3 x11-utils)
