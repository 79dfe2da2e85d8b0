#!/bin/sh
# Our stand-in for the bank's plug-in installer: installs every package of the plug-in folder.
#   install-plugins.sh <folder> [<extension>]      (extension defaults to .deb)
# The client runs it with the plug-in folder and extension of its settings. Installing needs
# root: as another user the packages are installed through pkexec, which asks for a password.
set -eu

if [ $# -lt 1 ] || [ -z "$1" ]; then
  echo "usage: $0 <folder> [<extension>]" >&2
  exit 2
fi
folder=${1%/}
extension=${2:-.deb}

set --
for package in "$folder"/*"$extension"; do
  [ -f "$package" ] && set -- "$@" "$package"
done
if [ $# -eq 0 ]; then
  echo "install-plugins: no packages in $folder"
  exit 0
fi

# apt-get takes local packages by path (they begin with "/" or "./") and resolves their dependencies.
case $1 in
  /*) ;;
  *) echo "install-plugins: the folder must be absolute" >&2; exit 2 ;;
esac
if [ "$(id -u)" -eq 0 ]; then
  exec apt-get install -y "$@"
fi
exec pkexec apt-get install -y "$@"
