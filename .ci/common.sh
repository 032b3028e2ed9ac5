# Shared by the CI scripts, which source it from the repository's top.

# Installs those of the Debian packages named that are not installed yet.
install_packages() {
  local need=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || need+=("$pkg")
  done
  if [ ${#need[@]} -gt 0 ]; then
    echo "installing: ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q "${need[@]}"
  fi
}

# Fails when a file the README links to is not in directory $1, where a
# package has put the README beside what it ships; $2 names the package.
check_readme_links() {
  local directory=$1 package=$2 link
  grep -o '](\([^)#:]*\))' README.md | sed 's/^](//; s/)$//' | sort -u | while read -r link; do
    [ -e "$directory/$link" ] || { echo "$package: README.md links to $link, which is not in it" >&2; exit 1; }
  done
}

# Runs a CI script that is there; one that is there without its run bit
# fails the whole run instead of being passed over.
run_script() {
  local script=$1
  [ -e "$script" ] || return 0
  if [ ! -x "$script" ]; then
    echo "$script is not executable (git update-index --chmod=+x $script)" >&2
    exit 1
  fi
  "$script"
}
